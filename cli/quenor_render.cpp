// quenor-render: renders presets (or a harmonic design's test tone) to WAV or raw PCM files
// without a window, for batch use in asset pipelines. The sound is made exactly as the window
// makes it: the preset is loaded with the same loader, which runs the same Make.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "notify/notifications.h"
#include "output/conversion.h"
#include "patch/preset_file.h"
#include "patch/synth.h"
#include "patch/test_tone.h"
#include "soundfiles/file_io.h"

namespace quenor {
namespace {

constexpr const char* USAGE =
    "usage: quenor-render [--rate 11025|22050|44100] [--channels 1|2] [--bits 8|16] [--pcm] [-q]"
    " PRESET.SYN [OUTPUT]\n"
    "       quenor-render [options] --out-dir DIR PRESET.SYN...\n"
    "       quenor-render [options] --harmonics L1,L2,...,L16 OUTPUT\n"
    "\n"
    "Renders a preset as the window's Make does and writes the sound as WAV, or its sample data\n"
    "alone with --pcm or an OUTPUT ending in .pcm. OUTPUT defaults to the preset's name with\n"
    ".wav (.pcm with --pcm). --harmonics writes the one-second test tone of sixteen harmonic\n"
    "levels (0 ... 99). The preset's own output settings are ignored.\n"
    "\n"
    "  --rate HZ        output rate (default 22050)\n"
    "  --channels N     1 mono, 2 stereo (default 2)\n"
    "  --bits N         8 or 16 bits a sample (default 8)\n"
    "  --pcm            raw sample data, no header\n"
    "  --out-dir DIR    one file per preset in DIR\n"
    "  -q               no progress bar\n"
    "  --help, --version\n";

// Boxes become "Caption: text" lines on standard error; progress a bar when that is a terminal.
class TerminalSink final : public NotificationSink {
 public:
  explicit TerminalSink(bool showProgress) : showProgress_(showProgress) {}

  void statusShown(const std::string& text) override {
    if (barShown_) endBar();
    caption_ = text;
  }
  void progressShown(int percent, int blocks, bool) override {
    if (!showProgress_) return;
    std::string bar(static_cast<std::size_t>(blocks), '#');
    bar.resize(PROGRESS_BLOCKS, '.');
    std::fprintf(stderr, "\r%-22s [%s] %3d%%", caption_.c_str(), bar.c_str(), percent);
    std::fflush(stderr);
    barShown_ = true;
  }
  int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                 const void* owner) override {
    if (barShown_) endBar();
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return NotificationSink::messageBox(caption, text, flags, owner);
  }

 private:
  // The bar line is wiped, so a finished run leaves only its messages on the terminal.
  void endBar() {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    barShown_ = false;
  }
  bool showProgress_;
  bool barShown_ = false;
  std::string caption_;
};

struct Options {
  int16_t outputRate = rate::HZ_22050;
  bool stereo = true;
  bool sixteenBit = false;
  bool pcm = false;
  bool quiet = false;
  std::string outDir;
  std::optional<std::string> harmonics;
  std::vector<std::string> args;
};

[[noreturn]] void usageError(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "quenor-render: %s\n", message.c_str());
  std::fputs(USAGE, stderr);
  std::exit(2);
}

std::string replaceExtension(const std::string& path, const char* ext) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? path.substr(0, dot) : path) + ext;
}

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Options parse(int argc, char** argv) {
  Options o;
  auto value = [&](int& i) -> std::string {
    if (i + 1 >= argc) usageError(std::string(argv[i]) + " needs a value");
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(USAGE, stdout);
      std::exit(0);
    } else if (a == "--version") {
      std::printf("Quenor v%u.%u\n", static_cast<unsigned>(VERSION_MAJOR),
                  static_cast<unsigned>(VERSION_MINOR));
      std::exit(0);
    } else if (a == "--rate") {
      const std::string v = value(i);
      if (v == "11025")
        o.outputRate = rate::HZ_11025;
      else if (v == "22050")
        o.outputRate = rate::HZ_22050;
      else if (v == "44100")
        o.outputRate = rate::HZ_44100;
      else
        usageError("--rate takes 11025, 22050 or 44100");
    } else if (a == "--channels") {
      const std::string v = value(i);
      if (v != "1" && v != "2") usageError("--channels takes 1 or 2");
      o.stereo = v == "2";
    } else if (a == "--bits") {
      const std::string v = value(i);
      if (v != "8" && v != "16") usageError("--bits takes 8 or 16");
      o.sixteenBit = v == "16";
    } else if (a == "--pcm") {
      o.pcm = true;
    } else if (a == "-q" || a == "--quiet") {
      o.quiet = true;
    } else if (a == "--out-dir") {
      o.outDir = value(i);
      if (o.outDir.empty()) usageError("--out-dir needs a folder");
    } else if (a == "--harmonics") {
      o.harmonics = value(i);
    } else if (a == "--") {
      for (++i; i < argc; ++i) o.args.push_back(argv[i]);
    } else if (a.size() > 1 && a[0] == '-') {
      usageError("unknown option " + a);
    } else {
      o.args.push_back(a);
    }
  }
  if (o.harmonics) {
    if (!o.outDir.empty()) usageError("--harmonics writes one OUTPUT, not --out-dir");
    if (o.args.size() != 1) usageError("--harmonics needs exactly one OUTPUT");
  } else if (!o.outDir.empty()) {
    if (o.args.empty()) usageError("no preset given");
  } else if (o.args.empty() || o.args.size() > 2) {
    usageError(o.args.empty() ? "no preset given" : "too many arguments");
  }
  return o;
}

std::array<int16_t, 16> parseHarmonics(const std::string& text) {
  std::array<int16_t, 16> levels{};
  std::size_t n = 0, start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    const long v = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || n >= levels.size())
      usageError("--harmonics takes sixteen whole numbers separated by commas");
    // The designer's sliders hold 0 ... 99.
    levels[n++] = static_cast<int16_t>(v < 0 ? 0 : (v > 99 ? 99 : v));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (n != levels.size()) usageError("--harmonics takes sixteen whole numbers separated by commas");
  return levels;
}

int run(int argc, char** argv) {
  const Options o = parse(argc, argv);
  TerminalSink sink(!o.quiet && isatty(STDERR_FILENO));
  installSink(&sink);
  auto buffer = std::make_unique<SampleBuffer>();

  if (o.harmonics) {
    const auto levels = parseHarmonics(*o.harmonics);
    Renderer renderer(buffer->bytes(), SAMPLE_BUFFER_FRAMES);
    if (!makeTestSound(renderer, levels, o.outputRate, o.stereo, o.sixteenBit)) {
      std::fprintf(stderr, "Error: all sixteen harmonic levels are 0; no sound to write\n");
      return 1;
    }
    const std::string& out = o.args[0];
    return writeOutputFile(renderer, out, o.pcm || endsWithIgnoringCase(out, ".pcm")) ? 0 : 1;
  }

  const bool many = !o.outDir.empty();
  const std::size_t presets = many ? o.args.size() : 1;
  int status = 0;
  for (std::size_t i = 0; i < presets; ++i) {
    const std::string& preset = o.args[i];
    std::string out;
    if (many)
      out = o.outDir + "/" + replaceExtension(baseName(preset), o.pcm ? ".pcm" : ".wav");
    else
      out = o.args.size() == 2 ? o.args[1] : replaceExtension(preset, o.pcm ? ".pcm" : ".wav");

    resetNotificationState();
    Synth synth(buffer->bytes());
    synth.patch.outputRate = o.outputRate;
    synth.patch.stereo = o.stereo ? 1 : 0;
    synth.patch.sixteenBit = o.sixteenBit ? 1 : 0;
    if (!synth.loadPreset(preset) ||
        !writeOutputFile(synth.renderer, out, o.pcm || endsWithIgnoringCase(out, ".pcm")))
      status = 1;
  }
  return status;
}

}  // namespace
}  // namespace quenor

int main(int argc, char** argv) { return quenor::run(argc, argv); }
