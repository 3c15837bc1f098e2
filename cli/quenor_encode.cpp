// quenor-encode: the codec libraries' program. quenor-render and the window hand it a finished
// WAV image through a pipe and get the compressed file back, or a sound file and get its
// loudness, so that they load no codec library themselves:
//   quenor-encode FORMAT QUALITY   a WAV image on standard input, the file on standard output
//                                  (FORMAT ogg, opus, flac or mp3; QUALITY on its scale)
//   quenor-encode --measure        a sound file on standard input; standard output gets one line
//                                  "LUFS DBTP": integrated loudness and true peak ("-inf" for
//                                  silence)
// A failure writes nothing to standard output and one "Can't encode: reason" line to standard
// error. Exit status: 0 done, 1 failed, 2 usage error.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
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

int run(int argc, char** argv) {
  const bool measure = argc == 2 && std::strcmp(argv[1], "--measure") == 0;
  std::optional<SoundFormat> format;
  int quality = 0;
  if (!measure) {
    if (argc == 3) format = soundFormatNamed(argv[1]);
    const std::string q = argc == 3 ? argv[2] : "";
    const bool digits =
        !q.empty() && q.size() <= 2 && q.find_first_not_of("0123456789") == std::string::npos;
    if (!format || !formatInfo(*format).compressed || !digits ||
        std::stoi(q) > formatInfo(*format).maxQuality) {
      std::fputs(USAGE, stderr);
      return 2;
    }
    quality = std::stoi(q);
  }

  std::vector<uint8_t> input;
  std::string error;
  if (!readAll(STDIN_FILENO, input, error)) return fail(error);

  std::string output;
  if (measure) {
    const auto loudness = codec::measureLoudness(input, error);
    if (!loudness) return fail(error);
    output = decibels(loudness->integratedLufs) + " " + decibels(loudness->truePeakDbtp) + "\n";
  } else {
    const auto encoded = codec::encodeSound(input, *format, quality, error);
    if (!encoded) return fail(error);
    output.assign(encoded->begin(), encoded->end());
  }
  int errorNumber = 0;
  if (!writeAllBytes(STDOUT_FILENO,
                     {reinterpret_cast<const uint8_t*>(output.data()), output.size()}, errorNumber))
    return fail(systemErrorText(errorNumber));
  return 0;
}

}  // namespace
}  // namespace quenor

int main(int argc, char** argv) { return quenor::run(argc, argv); }
