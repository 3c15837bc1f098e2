// quenor-render: renders presets (or a harmonic design's test tone) to WAV or raw PCM files
// without a window, for batch use in asset pipelines. The sound is made exactly as the window
// makes it: the preset is loaded with the same loader, which runs the same Make.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/text.h"
#include "notify/notifications.h"
#include "output/conversion.h"
#include "output/playback.h"
#include "patch/preset_file.h"
#include "patch/randomize.h"
#include "patch/synth.h"
#include "patch/test_tone.h"
#include "soundfiles/file_io.h"
#include "soundfiles/file_paths.h"

namespace quenor {
namespace {

constexpr const char* USAGE =
    "usage: quenor-render [--rate 11025|22050|44100] [--channels 1|2] [--bits 8|16] [--pcm]"
    " [-q] [--play] PRESET.SYN [OUTPUT]\n"
    "       quenor-render [options] --out-dir DIR PRESET.SYN...\n"
    "       quenor-render [options] --harmonics L1,L2,...,L16 OUTPUT\n"
    "       quenor-render [options] --random KIND --seed N [--count K] --out-dir DIR\n"
    "\n"
    "Renders a preset as the window's Make does and writes the sound as WAV, or its sample data\n"
    "alone with --pcm or an OUTPUT ending in .pcm. OUTPUT defaults to the preset's name with\n"
    ".wav (.pcm with --pcm); OUTPUT - writes the sound to standard output. --harmonics writes\n"
    "the one-second test tone of sixteen harmonic levels (whole numbers 0 ... 99). The preset's\n"
    "own output settings are ignored. Options take their value as --rate 44100 or --rate=44100.\n"
    "\n"
    "--random draws K new presets of a kind of sound, as the window's Randomize does, and writes\n"
    "each with its sound to DIR/KIND-S.syn and DIR/KIND-S.wav (.pcm with --pcm), S = N, N + 1,\n"
    "... N + K - 1. The preset named S is drawn from seed S alone, so the same seed gives the\n"
    "same files on every machine and a run can be split: --seed 5 --count 4 writes the files of\n"
    "--seed 5 --count 2 and --seed 7 --count 2. A draw that is near-silent or audible for less\n"
    "than 30 ms is drawn again, judged in the output format: with other --rate, --channels or\n"
    "--bits a seed may keep another draw. KIND: coin, laser, explosion, jump, powerup (or\n"
    "power-up), hit, blip, any. N: 0 ... 18446744073709551615 (S counts on from 0 after that);\n"
    "K: 1 ... 10000 (default 1). --random works in one process: --jobs is ignored.\n"
    "\n"
    "  --rate HZ        output rate (default 22050)\n"
    "  --channels N     1 mono, 2 stereo (default 2)\n"
    "  --bits N         8 or 16 bits a sample (default 8)\n"
    "  --pcm            raw sample data, no header\n"
    "  --out-dir DIR    one file per preset in DIR (made when missing); every message line\n"
    "                   starts with its preset's path\n"
    "  --jobs N         with --out-dir: render in N worker processes (default: one a core);\n"
    "                   the files and messages are those of --jobs 1, without progress bars\n"
    "  --random KIND    draws the presets (see above); needs --seed and --out-dir\n"
    "  --seed N         the first draw's seed\n"
    "  --count K        how many presets --random draws (default 1)\n"
    "  -q, --quiet      no progress bar\n"
    "  --play           plays the sound after writing it; with one PRESET.SYN and no OUTPUT\n"
    "                   it is only played, nothing is written\n"
    "  -h, --help       this text\n"
    "  --version        the program's version\n"
    "\n"
    "Exit status: 0 when every sound was written as its preset means it; 1 when a preset could\n"
    "not be loaded, a file not written, or a sound is not what its preset means (a sound file\n"
    "it names could not be used, or an oscillator set to File names neither a .WAV nor an .OSC\n"
    "file; the file is written all the same), or a drawn sound stayed near-silent or short\n"
    "through every draw (it is written all the same); 2 for a usage error.\n";

constexpr const char* STANDARD_OUTPUT = "-";

// The process's sample buffer, made on first use and never freed: the exit takes its pages back
// with the rest of the process, where freeing it first unmaps it with a TLB flush on every core
// the process ran on (a fifth of a one-sound run's processor time on a virtual machine).
SampleBuffer& processBuffer() {
  static SampleBuffer* const buffer = new SampleBuffer;
  return *buffer;
}

// Boxes become "Caption: text" lines on standard error; progress a bar when that is a terminal.
// In a batch every line starts with the preset's path, so a log says which preset it concerns.
class TerminalSink final : public NotificationSink {
 public:
  explicit TerminalSink(bool showProgress) : showProgress_(showProgress) {}

  // Starts the messages of one sound: prefix (empty, or the preset's path and ": ") goes before
  // each line; errorShown() then tells whether an "Error" box came since.
  void beginSound(std::string prefix) {
    prefix_ = std::move(prefix);
    errorShown_ = false;
  }
  bool errorShown() const { return errorShown_; }

  // Lines go into *into instead of standard error (nullptr: back to standard error).
  void captureInto(std::string* into) { capture_ = into; }

  void line(const std::string& caption, const std::string& text) {
    const std::string whole = prefix_ + caption + ": " + text + "\n";
    if (capture_) {
      *capture_ += whole;
      return;
    }
    if (barShown_) endBar();
    std::fputs(whole.c_str(), stderr);
  }

  void statusShown(const std::string& text) override {
    if (barShown_) endBar();
    caption_ = text;
  }
  void progressShown(int percent, int blocks, bool) override {
    if (!showProgress_ || capture_) return;
    std::string bar(static_cast<std::size_t>(blocks), '#');
    bar.resize(PROGRESS_BLOCKS, '.');
    std::fprintf(stderr, "\r%s%-22s [%s] %3d%%", prefix_.c_str(), caption_.c_str(), bar.c_str(),
                 percent);
    std::fflush(stderr);
    barShown_ = true;
  }
  int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                 const void* owner) override {
    line(caption, text);
    // The harmonic and sample oscillators report a sound file they could not use this way,
    // and so does an x2 that did not fit: the sound is then not the one the preset describes.
    if (caption == "Error") errorShown_ = true;
    return NotificationSink::messageBox(caption, text, flags, owner);
  }
  // No wave views on a terminal.
  bool showsWaves() const override { return false; }

 private:
  // The bar line is wiped, so a finished run leaves only its messages on the terminal.
  void endBar() {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    barShown_ = false;
  }
  bool showProgress_;
  bool barShown_ = false;
  bool errorShown_ = false;
  std::string caption_;
  std::string prefix_;
  std::string* capture_ = nullptr;
};

struct Options {
  int16_t outputRate = rate::HZ_22050;
  bool stereo = true;
  bool sixteenBit = false;
  bool pcm = false;
  bool quiet = false;
  bool play = false;
  int jobs = 0;  // 0: one a core
  std::optional<std::string> outDir;
  std::optional<std::string> harmonics;
  std::optional<SoundKind> random;
  std::optional<uint64_t> seed;
  std::optional<uint32_t> count;  // --random's presets; 1 unless given
  std::vector<std::string> args;
};

constexpr uint32_t MAX_RANDOM_COUNT = 10000;

// A whole number written in decimal digits alone (no sign, no blanks), at most max; none when
// the text is anything else or the number is larger.
std::optional<uint64_t> wholeNumber(const std::string& text, uint64_t max) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  uint64_t v = 0;
  for (char ch : text) {
    const auto digit = static_cast<uint64_t>(ch - '0');
    if (v > (max - digit) / 10) return std::nullopt;
    v = v * 10 + digit;
  }
  return v;
}

[[noreturn]] void usageError(const std::string& message) {
  std::fprintf(stderr, "quenor-render: %s\nTry 'quenor-render --help'.\n", message.c_str());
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
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // "--name=value" and "--name value" alike.
    std::string name = a;
    std::optional<std::string> attached;
    if (a.rfind("--", 0) == 0) {
      const auto eq = a.find('=');
      if (eq != std::string::npos) {
        name = a.substr(0, eq);
        attached = a.substr(eq + 1);
      }
    }
    auto value = [&]() -> std::string {
      if (attached) return *attached;
      if (i + 1 >= argc) usageError("option '" + name + "' needs a value");
      return argv[++i];
    };
    auto noValue = [&] {
      if (attached) usageError("option '" + name + "' takes no value");
    };

    if (name == "--help" || name == "-h") {
      noValue();
      std::fputs(USAGE, stdout);
      std::exit(0);
    } else if (name == "--version") {
      noValue();
      std::printf("Quenor v%u.%u\n", static_cast<unsigned>(VERSION_MAJOR),
                  static_cast<unsigned>(VERSION_MINOR));
      std::exit(0);
    } else if (name == "--rate") {
      const std::string v = value();
      if (v == "11025")
        o.outputRate = rate::HZ_11025;
      else if (v == "22050")
        o.outputRate = rate::HZ_22050;
      else if (v == "44100")
        o.outputRate = rate::HZ_44100;
      else
        usageError("--rate takes 11025, 22050 or 44100, not '" + v + "'");
    } else if (name == "--channels") {
      const std::string v = value();
      if (v != "1" && v != "2") usageError("--channels takes 1 or 2, not '" + v + "'");
      o.stereo = v == "2";
    } else if (name == "--bits") {
      const std::string v = value();
      if (v != "8" && v != "16") usageError("--bits takes 8 or 16, not '" + v + "'");
      o.sixteenBit = v == "16";
    } else if (name == "--pcm") {
      noValue();
      o.pcm = true;
    } else if (name == "--play") {
      noValue();
      o.play = true;
    } else if (name == "-q" || name == "--quiet") {
      noValue();
      o.quiet = true;
    } else if (name == "--out-dir") {
      o.outDir = value();
      if (o.outDir->empty()) usageError("--out-dir needs a folder");
      // "out/" names its files out/x.wav, not out//x.wav.
      while (o.outDir->size() > 1 && o.outDir->back() == '/') o.outDir->pop_back();
    } else if (name == "--harmonics") {
      o.harmonics = value();
    } else if (name == "--random") {
      const std::string v = value();
      o.random = soundKindNamed(v);
      if (!o.random)
        usageError("--random takes coin, laser, explosion, jump, powerup, hit, blip or any, not '" +
                   v + "'");
    } else if (name == "--seed") {
      const std::string v = value();
      o.seed = wholeNumber(v, UINT64_MAX);
      if (!o.seed)
        usageError("--seed takes a whole number from 0 to 18446744073709551615, not '" + v + "'");
    } else if (name == "--count") {
      const std::string v = value();
      const auto n = wholeNumber(v, MAX_RANDOM_COUNT);
      if (!n || *n < 1)
        usageError("--count takes a whole number from 1 to " + std::to_string(MAX_RANDOM_COUNT) +
                   ", not '" + v + "'");
      o.count = static_cast<uint32_t>(*n);
    } else if (name == "--jobs") {
      const std::string v = value();
      const bool digits =
          !v.empty() && v.size() <= 4 && v.find_first_not_of("0123456789") == std::string::npos;
      o.jobs = digits ? std::atoi(v.c_str()) : 0;
      if (o.jobs < 1) usageError("--jobs takes a whole number from 1 to 9999, not '" + v + "'");
    } else if (a == "--") {
      for (++i; i < argc; ++i) o.args.push_back(argv[i]);
    } else if (a.size() > 1 && a[0] == '-') {
      usageError("unknown option '" + name + "'");
    } else {
      o.args.push_back(a);
    }
  }

  std::optional<std::string> output;
  if (o.random) {
    if (o.harmonics) usageError("--random draws presets: --harmonics cannot be used with it");
    if (!o.outDir) usageError("--random needs --out-dir DIR for its files");
    if (!o.seed) usageError("--random needs --seed N");
    if (!o.args.empty())
      usageError("--random draws its presets and names their files: '" + o.args[0] +
                 "' cannot be given with it");
    if (o.play) usageError("--play plays one sound, not an --out-dir batch");
    return o;
  }
  if (o.seed || o.count)
    usageError(std::string(o.seed ? "--seed" : "--count") + " goes with --random");
  if (o.harmonics) {
    if (o.outDir) usageError("--harmonics writes one OUTPUT, not --out-dir");
    if (o.args.size() != 1) usageError("--harmonics needs exactly one OUTPUT");
    output = o.args[0];
  } else if (o.outDir) {
    if (o.args.empty()) usageError("no preset given");
    if (o.play) usageError("--play plays one sound, not an --out-dir batch");
    for (const std::string& a : o.args)
      if (a == STANDARD_OUTPUT)
        usageError("--out-dir writes files: '-' (standard output) cannot be used with it");
  } else if (o.args.empty() || o.args.size() > 2) {
    usageError(o.args.empty() ? "no preset given" : "too many arguments");
  } else if (o.args.size() == 2) {
    output = o.args[1];
  }
  if (o.pcm && output && endsWithIgnoringCase(*output, ".wav"))
    usageError("--pcm writes raw sample data, but OUTPUT '" + *output + "' names a WAV file");
  return o;
}

// Sixteen whole numbers 0 ... 99, the designer's slider range.
std::array<int16_t, 16> parseHarmonics(const std::string& text) {
  std::array<int16_t, 16> levels{};
  std::size_t n = 0, start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (n >= levels.size())
      usageError("--harmonics takes sixteen levels separated by commas, not more");
    const std::size_t digits = item.size() - (item.rfind('-', 0) == 0 ? 1 : 0);
    bool whole = digits > 0;
    for (std::size_t k = item.size() - digits; k < item.size(); ++k)
      if (!std::isdigit(static_cast<unsigned char>(item[k]))) whole = false;
    if (!whole) usageError("harmonic level '" + item + "' is not a whole number");
    const long v = digits > 6 ? 1000000 : std::strtol(item.c_str(), nullptr, 10);
    if (v < 0 || v > 99) usageError("harmonic level " + item + " is outside 0 ... 99");
    levels[n++] = static_cast<int16_t>(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (n != levels.size())
    usageError("--harmonics takes sixteen levels separated by commas, not " + std::to_string(n));
  return levels;
}

// The folder and every missing parent, as mkdir -p makes them.
bool makeFolders(const std::string& path, int& errorNumber) {
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      errorNumber = errno;
      return false;
    }
    if (at == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    errorNumber = errno;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    errorNumber = ENOTDIR;
    return false;
  }
  return true;
}

// Same path, or the same file under another name (a link, "./", a hard link).
bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Make takes a File oscillator's name as a sound file when it ends in "WAV" or "OSC" (any
// case); any other name gives no source at all.
bool namesSoundFile(const std::string& path) {
  return path.size() > 2 &&
         (endsWithIgnoringCase(path, "WAV") || endsWithIgnoringCase(path, "OSC"));
}

// A sound file of the loaded Patch that out would overwrite: the names the oscillators read,
// as given and beside the preset. Empty when there is none.
std::string soundFileAt(const Patch& patch, const std::string& out) {
  for (int k = 0; k < LFO; ++k) {
    const OscillatorSettings& o = patch.oscillators[k];
    if (o.mute != 0 || o.waveform != 4 || !namesSoundFile(o.path())) continue;
    for (const std::string& candidate : {o.path(), nearPresetPath(o.path(), patch.presetPath)})
      if (sameFile(out, candidate)) return candidate;
  }
  return "";
}

// One warning line for each unmuted File oscillator that makes no sound; true when there was
// none.
bool fileOscillatorsSound(const Patch& patch, TerminalSink& sink) {
  bool all = true;
  for (int k = 0; k < LFO; ++k) {
    const OscillatorSettings& o = patch.oscillators[k];
    if (o.mute != 0 || o.waveform != 4 || namesSoundFile(o.path())) continue;
    const std::string name = o.path();
    const std::string text = name.empty() || name == "NA"
                                 ? "no file chosen; it makes no sound"
                                 : name + " is neither a .WAV nor an .OSC file and makes no sound";
    sink.line("Warning", "oscillator " + std::to_string(k + 1) + ": " + text);
    all = false;
  }
  return all;
}

bool writeSound(const Renderer& r, const std::string& out, bool raw, BatchSync* batch) {
  const std::span<const uint8_t> bytes = raw ? std::span<const uint8_t>(r.sampleData, r.dataBytes())
                                             : std::span<const uint8_t>(r.imageBase, r.imageSize());
  int error = 0;
  if (out == STANDARD_OUTPUT) {
    if (writeAllBytes(STDOUT_FILENO, bytes, error)) return true;
    errorBox("Can't save", "%s: standard output", systemErrorText(error).c_str());
    return false;
  }
  if (!batch) return writeOutputFile(r, out, raw);
  // As writeOutputFile, with the batch's one sync at the end instead of one per file.
  bool written;
  {
    WaitScope wait;
    written = replaceFile(out, bytes, error, batch);
  }
  if (!written) errorBox("Can't save", "%s: %s", systemErrorText(error).c_str(), out.c_str());
  return written;
}

// A preset whose effect word names none of the effects leaves the right channel as the buffer
// held it: in a batch, the previous sound's, which would make its file depend on the order in
// which the workers take the presets. Such a preset is made on a cleared buffer, as a run of its
// own makes it.
bool leavesRightChannel(const std::vector<uint8_t>& presetBytes, const Renderer& renderer) {
  Patch patch;
  return readPreset(presetBytes, patch).result == PresetRead::Complete &&
         !renderer.effects.find(patch.effect);
}

// One sound to make: a preset and the file it goes to.
struct Job {
  std::string preset;
  std::string out;
  bool raw = false;
  bool write = true;  // false: --play alone, the sound is only played
  bool play = false;
};

// Plays the finished sound through the system's sound output and waits for its end; false
// (after its message) when it could not be played. The sound goes through a pipe to quenor-play
// beside this program, which holds the audio layer: the renderer itself loads no audio library,
// so a run without --play starts as fast as a static program can.
bool playSound(const Renderer& r) {
  const std::span<const uint8_t> image = waveImageOf(r);
  std::string player = "quenor-play";
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const std::string exe(self, static_cast<std::size_t>(n));
    player = exe.substr(0, exe.find_last_of('/') + 1) + "quenor-play";
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    errorBox("Can't play", "%s", std::strerror(errno));
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    errorBox("Can't play", "%s", std::strerror(errno));
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (pid == 0) {
    dup2(pipeFds[0], STDIN_FILENO);
    char* const args[] = {player.data(), const_cast<char*>("-"), nullptr};
    execv(player.c_str(), args);
    std::fprintf(stderr, "Can't play: %s: %s\n", std::strerror(errno), player.c_str());
    _exit(127);
  }
  close(pipeFds[0]);
  // A player that ends early (no device) closes the pipe: the write fails instead of the signal.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  std::size_t sent = 0;
  while (sent < image.size()) {
    const ssize_t w = write(pipeFds[1], image.data() + sent, image.size() - sent);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    sent += static_cast<std::size_t>(w);
  }
  close(pipeFds[1]);
  std::signal(SIGPIPE, previous);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Loads the preset, makes its sound and writes it; 0 when the sound was written as its preset
// means it, else 1. Messages go to the sink, which starts the sound with prefix.
int renderPreset(const Options& o, const Job& job, SampleBuffer& buffer, TerminalSink& sink,
                 const std::string& prefix, BatchSync* batch) {
  resetNotificationState();
  sink.beginSound(prefix);
  if (job.write && job.out != STANDARD_OUTPUT && sameFile(job.out, job.preset)) {
    sink.line("Error", "not written: " + job.out + " is the preset itself");
    return 1;
  }
  Synth synth(buffer.bytes());
  // In a batch the preset is read here, and the loader takes these bytes (one read per preset).
  // A read that failed is left to the loader, which reports it.
  std::optional<std::vector<uint8_t>> presetBytes;
  if (batch) {
    int error = 0;
    presetBytes = readFileBytes(job.preset, PRESET_FILE_BYTES, error);
    if (presetBytes && leavesRightChannel(*presetBytes, synth.renderer))
      std::memset(buffer.bytes(), 0, SAMPLE_BUFFER_BYTES);
  }
  synth.patch.outputRate = o.outputRate;
  synth.patch.stereo = o.stereo ? 1 : 0;
  synth.patch.sixteenBit = o.sixteenBit ? 1 : 0;
  if (!synth.loadPreset(job.preset, presetBytes ? &*presetBytes : nullptr)) return 1;
  if (job.write && job.out != STANDARD_OUTPUT) {
    const std::string input = soundFileAt(synth.patch, job.out);
    if (!input.empty()) {
      sink.line("Error", "not written: " + job.out + " is the sound file " + input +
                             " that the preset uses");
      return 1;
    }
  }
  const bool meant = fileOscillatorsSound(synth.patch, sink) && !sink.errorShown();
  const bool written = !job.write || writeSound(synth.renderer, job.out, job.raw, batch);
  const bool played = !job.play || playSound(synth.renderer);
  return written && played && meant ? 0 : 1;
}

// What a worker sends for each sound: its index, its status and its message lines.
struct SoundResult {
  int status = 0;
  std::string messages;
};

int coreCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

void putWord(std::string& to, uint32_t v) {
  for (int i = 0; i < 4; ++i) to.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint32_t getWord(const std::string& from, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(from[at + i])) << (8 * i);
  return v;
}

// Renders jobs[todo[...]] in `workers` child processes that take the next job from a shared
// counter as they finish one, so a heavy preset holds up one worker only. Each result comes
// back through the worker's pipe; results[] is filled by index. False, with nothing done, when
// no worker could be started.
bool renderInWorkers(const Options& o, const std::vector<Job>& jobs,
                     const std::vector<std::size_t>& todo, int workers, TerminalSink& sink,
                     BatchSync& batch, std::vector<std::optional<SoundResult>>& results,
                     const std::function<void()>& printReady) {
  void* shared =
      mmap(nullptr, sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return false;
  auto* next = static_cast<uint32_t*>(shared);
  *next = 0;

  struct Worker {
    pid_t pid;
    int fd;
    std::string received;
  };
  std::vector<Worker> running;
  std::fflush(nullptr);
  const pid_t parent = getpid();
  for (int w = 0; w < workers; ++w) {
    int fds[2];
    if (pipe(fds) != 0) break;
    const pid_t pid = fork();
    if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      break;
    }
    if (pid == 0) {
      // A worker ends with the program, however the program ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(1);
      close(fds[0]);
      for (const Worker& other : running) close(other.fd);
      SampleBuffer* const buffer = &processBuffer();
      for (;;) {
        const uint32_t k = __atomic_fetch_add(next, 1, __ATOMIC_RELAXED);
        if (k >= todo.size()) break;
        const Job& job = jobs[todo[k]];
        std::string messages;
        sink.captureInto(&messages);
        const int status = renderPreset(o, job, *buffer, sink, job.preset + ": ", &batch);
        sink.captureInto(nullptr);
        std::string record;
        putWord(record, static_cast<uint32_t>(todo[k]));
        putWord(record, static_cast<uint32_t>(status));
        putWord(record, static_cast<uint32_t>(messages.size()));
        record += messages;
        int error = 0;
        if (!writeAllBytes(fds[1], {reinterpret_cast<const uint8_t*>(record.data()), record.size()},
                           error))
          _exit(1);
      }
      _exit(0);
    }
    close(fds[1]);
    running.push_back({pid, fds[0], {}});
  }
  if (running.empty()) {
    munmap(shared, sizeof(uint32_t));
    return false;
  }

  // Results as they come, printed in preset order as soon as every earlier one is in.
  std::size_t open = running.size();
  while (open > 0) {
    std::vector<pollfd> polls;
    for (const Worker& w : running)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (Worker& w : running) {
      if (w.fd < 0) continue;
      const pollfd* p = nullptr;
      for (const pollfd& q : polls)
        if (q.fd == w.fd) p = &q;
      if (!p || !(p->revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[65536];
      const ssize_t n = read(w.fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(w.fd);
        w.fd = -1;
        --open;
        continue;
      }
      w.received.append(chunk, static_cast<std::size_t>(n));
      while (w.received.size() >= 12) {
        const uint32_t length = getWord(w.received, 8);
        if (w.received.size() < 12 + length) break;
        const uint32_t index = getWord(w.received, 0);
        if (index < results.size())
          results[index] =
              SoundResult{static_cast<int>(getWord(w.received, 4)), w.received.substr(12, length)};
        w.received.erase(0, 12 + length);
      }
      printReady();
    }
  }
  for (Worker& w : running) {
    if (w.fd >= 0) close(w.fd);
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  munmap(shared, sizeof(uint32_t));
  // A job that no worker finished: its worker ended while making it (a crash, a signal).
  for (std::size_t k : todo)
    if (!results[k])
      results[k] = SoundResult{1, jobs[k].preset +
                                      ": Error: not written: the worker process "
                                      "making it ended before it was done\n"};
  printReady();
  return true;
}

// Makes the folder of an --out-dir or --random run (with its parents) and enters it in the run's
// one sync; false after its message.
bool openBatchFolder(const std::string& folder, BatchSync& batch, TerminalSink& sink) {
  int error = 0;
  if (!makeFolders(folder, error)) {
    sink.line("Error", "cannot make the folder " + folder + ": " + systemErrorText(error));
    return false;
  }
  batch.add(folder);
  return true;
}

// The run's one sync of the folder's file system; false after its message when the files may
// not be on the disk.
bool syncBatch(BatchSync& batch, const std::string& folder, TerminalSink& sink) {
  int error = 0;
  if (batch.sync(error)) return true;
  sink.beginSound("");
  sink.line("Error",
            "the files in " + folder + " may not be on the disk: " + systemErrorText(error));
  return false;
}

// --out-dir: every preset to its file in the folder, in worker processes unless --jobs 1, and
// one sync of the folder's file system for the whole batch before the exit status.
int renderBatch(const Options& o, TerminalSink& sink) {
  const std::string& folder = *o.outDir;
  BatchSync batch;
  if (!openBatchFolder(folder, batch, sink)) return 1;

  const char* extension = o.pcm ? ".pcm" : ".wav";
  std::vector<Job> jobs;
  std::vector<std::optional<SoundResult>> results(o.args.size());
  std::vector<std::size_t> todo;
  // Output name in the folder -> the preset that writes it, so that no preset of the batch
  // overwrites another's sound.
  std::map<std::string, std::string> claimed;
  for (std::size_t i = 0; i < o.args.size(); ++i) {
    const std::string& preset = o.args[i];
    const std::string name = replaceExtension(baseName(preset), extension);
    jobs.push_back({preset, folder + "/" + name, o.pcm || endsWithIgnoringCase(name, ".pcm")});
    const auto [at, isNew] = claimed.emplace(name, preset);
    if (isNew) {
      todo.push_back(i);
      continue;
    }
    SoundResult clash{1, preset + ": Error: not written: " + jobs[i].out + " is the sound of " +
                             at->second + "\n"};
    results[i] = std::move(clash);
  }

  int status = 0;
  std::size_t printed = 0;
  auto printReady = [&] {
    for (; printed < results.size() && results[printed]; ++printed) {
      std::fputs(results[printed]->messages.c_str(), stderr);
      status |= results[printed]->status;
    }
  };

  const int workers = std::min<std::size_t>(o.jobs > 0 ? o.jobs : coreCount(), todo.size());
  if (workers <= 1 || !renderInWorkers(o, jobs, todo, workers, sink, batch, results, printReady)) {
    SampleBuffer* const buffer = &processBuffer();
    for (std::size_t k : todo) {
      printReady();
      SoundResult r;
      r.status = renderPreset(o, jobs[k], *buffer, sink, jobs[k].preset + ": ", &batch);
      results[k] = std::move(r);
    }
  }
  printReady();

  return syncBatch(batch, folder, sink) ? status : 1;
}

// --random: presets drawn from seed, seed + 1, ..., each written with its sound to the folder as
// KIND-SEED.syn and .wav (or .pcm). Roll k starts from the default Patch on a cleared buffer with
// its own Dice, so its files depend on its seed, the kind and the output options alone. One sync
// of the folder's file system for the whole run, as for --out-dir.
int renderRandom(const Options& o, TerminalSink& sink) {
  const std::string& folder = *o.outDir;
  BatchSync batch;
  if (!openBatchFolder(folder, batch, sink)) return 1;

  const std::string kind(soundKindName(*o.random));
  SampleBuffer* const buffer = &processBuffer();
  int status = 0;
  for (uint32_t k = 0; k < o.count.value_or(1); ++k) {
    const uint64_t seed = *o.seed + k;  // counts on from 0 after 2^64 - 1, as the Dice does
    const std::string base = folder + "/" + kind + "-" + std::to_string(seed);
    const std::string preset = base + ".syn";
    const std::string out = base + (o.pcm ? ".pcm" : ".wav");

    std::memset(buffer->bytes(), 0, SAMPLE_BUFFER_BYTES);
    Synth synth(buffer->bytes());
    synth.patch.outputRate = o.outputRate;
    synth.patch.stereo = o.stereo ? 1 : 0;
    synth.patch.sixteenBit = o.sixteenBit ? 1 : 0;

    // The discarded draws' messages concern no written file: they are dropped. When the roll
    // said anything, its last draw is made again so that its own messages reach the terminal.
    resetNotificationState();
    sink.beginSound(preset + ": ");
    std::string discarded;
    sink.captureInto(&discarded);
    Dice dice(seed);
    const RollResult roll = rollRandom(synth, *o.random, dice, PatchLocks());
    sink.captureInto(nullptr);
    if (!discarded.empty()) {
      resetNotificationState();
      sink.beginSound(preset + ": ");
      synth.make();
    }
    bool meant = fileOscillatorsSound(synth.patch, sink) && !sink.errorShown();
    if (roll.dud) {
      sink.line("Warning", "near-silent or audible for less than " +
                               std::to_string(MIN_AUDIBLE_MS) + " ms in every one of " +
                               std::to_string(roll.draws) + " draws; the last one is written");
      meant = false;
    }

    bool written;
    int error = 0;
    {
      WaitScope wait;
      written = replaceFile(preset, encodePreset(synth.patch), error, &batch);
    }
    if (!written) errorBox("Can't save", "%s: %s", systemErrorText(error).c_str(), preset.c_str());
    written = writeSound(synth.renderer, out, o.pcm, &batch) && written;
    if (!written || !meant) status = 1;
  }

  return syncBatch(batch, folder, sink) ? status : 1;
}

int run(int argc, char** argv) {
  const Options o = parse(argc, argv);
  TerminalSink sink(!o.quiet && isatty(STDERR_FILENO));
  installSink(&sink);

  if (o.harmonics) {
    const auto levels = parseHarmonics(*o.harmonics);
    SampleBuffer* const buffer = &processBuffer();
    Renderer renderer(buffer->bytes(), SAMPLE_BUFFER_FRAMES);
    if (!makeTestSound(renderer, levels, o.outputRate, o.stereo, o.sixteenBit)) {
      sink.line("Error", "all sixteen harmonic levels are 0; no sound to write");
      return 1;
    }
    const std::string& out = o.args[0];
    if (!writeSound(renderer, out, o.pcm || endsWithIgnoringCase(out, ".pcm"), nullptr)) return 1;
    return o.play && !playSound(renderer) ? 1 : 0;
  }
  if (o.random) return renderRandom(o, sink);
  if (o.outDir) return renderBatch(o, sink);

  const std::string& preset = o.args[0];
  Job job{preset,
          o.args.size() == 2 ? o.args[1] : replaceExtension(preset, o.pcm ? ".pcm" : ".wav")};
  job.raw = o.pcm || (job.out != STANDARD_OUTPUT && endsWithIgnoringCase(job.out, ".pcm"));
  job.play = o.play;
  job.write = !o.play || o.args.size() == 2;
  SampleBuffer* const buffer = &processBuffer();
  return renderPreset(o, job, *buffer, sink, "", nullptr);
}

}  // namespace
}  // namespace quenor

int main(int argc, char** argv) { return quenor::run(argc, argv); }
