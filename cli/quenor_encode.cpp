// quenor-encode: the codec libraries' program. quenor-render and the window hand it a finished
// WAV image through a pipe and get the compressed file back, or a sound file and get its
// loudness, so that they load no codec library themselves:
//   quenor-encode FORMAT QUALITY   a WAV image on standard input, the file on standard output
//                                  (FORMAT ogg, opus, flac or mp3; QUALITY on its scale)
//   quenor-encode --measure        a sound file on standard input; standard output gets one line
//                                  "LUFS DBTP": integrated loudness and true peak ("-inf" for
//                                  silence)
//   quenor-encode --serve          requests on standard input until it ends, each answered on
//                                  standard output before the next is read (a batch or a window
//                                  keeps one encoder for all its files):
//                                    "encode FORMAT QUALITY N" or "measure N", a line end, then
//                                    the N bytes of the image or file;
//                                    "ok N" or "fail N", a line end, then the N bytes of the
//                                    file or the measure line, or of the reason
// A failure writes nothing to standard output and one "Can't encode: reason" line to standard
// error (with --serve, a request that cannot be read ends the program so). Exit status: 0 done
// (and for --help and --version), 1 failed, 2 usage error.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "codec/sound_codec.h"
#include "output/sound_format.h"
#include "soundfiles/file_io.h"

namespace quenor {
namespace {

// Larger than any image or file of a sound the buffer can hold.
constexpr std::size_t MAX_INPUT_BYTES = 64u << 20;

constexpr const char* PROGRAM = "quenor-encode";

// What --serve writes before it ends on a request it cannot read.
constexpr const char* USAGE =
    "usage: quenor-encode ogg|opus|flac|mp3 QUALITY < SOUND.WAV > FILE\n"
    "       quenor-encode --measure < SOUND\n";

// The formats the encoder makes, in the formats' table order.
std::vector<SoundFormatInfo> encodedFormats() {
  std::vector<SoundFormatInfo> formats;
  for (const SoundFormatInfo& f : soundFormats())
    if (f.compressed) formats.push_back(f);
  return formats;
}

// --help's text; the format names and quality ranges come from the formats' table.
std::string helpText() {
  std::string names, qualities;
  for (const SoundFormatInfo& f : encodedFormats()) {
    if (!names.empty()) names += '|', qualities += ", ";
    names += f.name;
    qualities += f.name;
    qualities += " 0 ... " + std::to_string(f.maxQuality);
  }
  return "usage: quenor-encode " + names +
         " QUALITY < SOUND.WAV > FILE\n"
         "       quenor-encode --measure < SOUND\n"
         "       quenor-encode --serve\n"
         "\n"
         "The codec libraries' program: quenor-render and quenor hand it a finished WAV image\n"
         "and read back the compressed file, or a sound file and read back its loudness, so that\n"
         "they load no codec library themselves. With a format and a quality it reads a WAV\n"
         "image on standard input and writes the file on standard output. QUALITY is a whole\n"
         "number on the codec's own scale, higher is better:\n" +
         qualities +
         ".\n"
         "\n"
         "      --measure    reads a sound file and writes one line \"LUFS DBTP\": its integrated\n"
         "                   loudness (EBU R128) and true peak (\"-inf\" for silence)\n"
         "      --serve      answers requests on standard input until it ends, each on standard\n"
         "                   output (one encoder for a batch's files)\n"
         "  -h, --help       this text\n"
         "      --version    the program's version\n"
         "\n"
         "A failure writes nothing to standard output and one \"Can't encode: reason\" line to\n"
         "standard error. Exit status: 0 done; 1 failed (the input is no sound, or the codec\n"
         "refused it); 2 for a usage error.\n";
}

bool readAll(int fd, std::vector<uint8_t>& into, std::string& error) {
  uint8_t block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    if (into.size() + static_cast<std::size_t>(n) > MAX_INPUT_BYTES) {
      error = "the input is larger than any sound";
      return false;
    }
    into.insert(into.end(), block, block + n);
  }
}

int fail(const std::string& reason) {
  std::fprintf(stderr, "Can't encode: %s\n", reason.c_str());
  return 1;
}

std::string decibels(double v) {
  if (!std::isfinite(v)) return "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// The format and quality of a request or of the command line; none when they are no such pair.
std::optional<std::pair<SoundFormat, int>> formatAndQuality(const char* name,
                                                            const std::string& q) {
  const std::optional<SoundFormat> format = soundFormatNamed(name);
  const bool digits =
      !q.empty() && q.size() <= 2 && q.find_first_not_of("0123456789") == std::string::npos;
  if (!format || !formatInfo(*format).compressed || !digits ||
      std::stoi(q) > formatInfo(*format).maxQuality)
    return std::nullopt;
  return std::make_pair(*format, std::stoi(q));
}

// One request's work: the file, or the measure line; none with error set.
std::optional<std::string> answer(std::span<const uint8_t> input, bool measure, SoundFormat format,
                                  int quality, std::string& error) {
  if (measure) {
    const auto loudness = codec::measureLoudness(input, error);
    if (!loudness) return std::nullopt;
    return decibels(loudness->integratedLufs) + " " + decibels(loudness->truePeakDbtp) + "\n";
  }
  const auto encoded = codec::encodeSound(input, format, quality, error);
  if (!encoded) return std::nullopt;
  return std::string(encoded->begin(), encoded->end());
}

// --serve: reads each request whole, answers it, and ends at the end of its input (status 0),
// or at a request it cannot read (status 2) or an answer it cannot write (status 1).
int serve() {
  std::FILE* in = stdin;
  std::FILE* out = stdout;
  for (;;) {
    char line[128];
    if (!std::fgets(line, sizeof line, in)) return std::feof(in) ? 0 : fail(std::strerror(errno));
    char verb[16] = {}, name[16] = {}, q[8] = {};
    unsigned long long size = 0;
    bool measure = false;
    std::optional<std::pair<SoundFormat, int>> fq;
    if (std::sscanf(line, "measure %llu", &size) == 1) {
      measure = true;
    } else if (std::sscanf(line, "%15s %15s %7s %llu", verb, name, q, &size) == 4 &&
               std::strcmp(verb, "encode") == 0) {
      fq = formatAndQuality(name, q);
    }
    if ((!measure && !fq) || size > MAX_INPUT_BYTES) {
      std::fputs(USAGE, stderr);
      return 2;
    }
    std::vector<uint8_t> input(static_cast<std::size_t>(size));
    if (std::fread(input.data(), 1, input.size(), in) != input.size())
      return fail("the request ended early");
    std::string error;
    const auto made =
        answer(input, measure, fq ? fq->first : SoundFormat::Wav, fq ? fq->second : 0, error);
    const std::string& body = made ? *made : error;
    const std::string head =
        std::string(made ? "ok " : "fail ") + std::to_string(body.size()) + "\n";
    if (std::fwrite(head.data(), 1, head.size(), out) != head.size() ||
        std::fwrite(body.data(), 1, body.size(), out) != body.size() || std::fflush(out) != 0)
      return fail(std::strerror(errno));
  }
}

// The run the command line asks for: --serve, --measure, or a format and its quality (none
// for the first two); --help and --version are answered here.
struct Run {
  bool serve = false;
  bool measure = false;
  std::optional<std::pair<SoundFormat, int>> format;
};
Run runOf(int argc, char** argv) {
  Run run;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") command_line::showHelp(helpText());
    if (a == "--version") command_line::showVersion();
    if (a == "--serve" || a == "--measure") {
      (a == "--serve" ? run.serve : run.measure) = true;
      if (argc != 2) command_line::usageError(PROGRAM, a + " takes no other argument");
      return run;
    }
    if (command_line::isOption(a)) command_line::unknownOption(PROGRAM, a);
    args.push_back(a);
  }
  if (args.size() != 2)
    command_line::usageError(
        PROGRAM, args.empty() ? "no format given" : "give a format and a QUALITY, as 'ogg 5'");
  run.format = formatAndQuality(args[0].c_str(), args[1]);
  if (!run.format) {
    const std::optional<SoundFormat> named = soundFormatNamed(args[0]);
    const std::vector<SoundFormatInfo> formats = encodedFormats();
    std::string names;
    for (std::size_t i = 0; i < formats.size(); ++i) {
      if (i > 0) names += i + 1 == formats.size() ? " or " : ", ";
      names += formats[i].name;
    }
    if (!named || !formatInfo(*named).compressed)
      command_line::usageError(PROGRAM,
                               "the format is one of " + names + ", not '" + args[0] + "'");
    command_line::usageError(PROGRAM, "QUALITY for " + args[0] + " is a whole number from 0 to " +
                                          std::to_string(formatInfo(*named).maxQuality) +
                                          ", not '" + args[1] + "'");
  }
  return run;
}

int run(int argc, char** argv) {
  const Run asked = runOf(argc, argv);
  if (asked.serve) return serve();
  const bool measure = asked.measure;
  const std::optional<std::pair<SoundFormat, int>>& fq = asked.format;

  std::vector<uint8_t> input;
  std::string error;
  if (!readAll(STDIN_FILENO, input, error)) return fail(error);

  const auto made =
      answer(input, measure, fq ? fq->first : SoundFormat::Wav, fq ? fq->second : 0, error);
  if (!made) return fail(error);
  const std::string& output = *made;
  int errorNumber = 0;
  if (!writeAllBytes(STDOUT_FILENO,
                     {reinterpret_cast<const uint8_t*>(output.data()), output.size()}, errorNumber))
    return fail(systemErrorText(errorNumber));
  return 0;
}

}  // namespace
}  // namespace quenor

int main(int argc, char** argv) { return quenor::run(argc, argv); }
