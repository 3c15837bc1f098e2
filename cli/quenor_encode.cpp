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
// error (with --serve, a request that cannot be read ends the program so). Exit status: 0 done,
// 1 failed, 2 usage error.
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

#include "codec/sound_codec.h"
#include "output/sound_format.h"
#include "soundfiles/file_io.h"

namespace quenor {
namespace {

// Larger than any image or file of a sound the buffer can hold.
constexpr std::size_t MAX_INPUT_BYTES = 64u << 20;

constexpr const char* USAGE =
    "usage: quenor-encode ogg|opus|flac|mp3 QUALITY < SOUND.WAV > FILE\n"
    "       quenor-encode --measure < SOUND\n";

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

int run(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) return serve();
  const bool measure = argc == 2 && std::strcmp(argv[1], "--measure") == 0;
  std::optional<std::pair<SoundFormat, int>> fq;
  if (!measure) {
    if (argc == 3) fq = formatAndQuality(argv[1], argv[2]);
    if (!fq) {
      std::fputs(USAGE, stderr);
      return 2;
    }
  }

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
