// quenor-play: plays one WAV image through the system's sound output and waits for its end.
//   quenor-play FILE.WAV | -     (- reads the image from standard input)
// quenor-render --play hands its finished sound to this program through a pipe, so that the
// renderer itself never loads the audio libraries and starts as fast as a static program can.
// Messages go to standard error as "Caption: text" lines. Exit status: 0 played (and for --help
// and --version), 1 not played, 2 usage error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/sdl_sound_output.h"
#include "cli/command_line.h"
#include "engine/renderer.h"
#include "engine/sample_buffer.h"
#include "notify/notifications.h"
#include "output/playback.h"

namespace quenor {
namespace {

class LineSink final : public NotificationSink {
 public:
  int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                 const void* owner) override {
    (void)flags, (void)owner;
    std::fprintf(stderr, "%s\n", visibleText(caption + ": " + text).c_str());
    return box::ID_OK;
  }
};

// Reads at most `capacity` bytes of the image; false on a read error.
bool readImage(int fd, uint8_t* into, std::size_t capacity, std::size_t& got) {
  got = 0;
  while (got < capacity) {
    const ssize_t n = ::read(fd, into + got, capacity - got);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<std::size_t>(n);
  }
  return true;
}

constexpr const char* PROGRAM = "quenor-play";

constexpr const char* HELP =
    "usage: quenor-play [--] FILE.WAV\n"
    "       quenor-play -\n"
    "\n"
    "Plays one WAV file through the system's sound output in its own format, and waits for its\n"
    "end; - reads the WAV image from standard input (quenor-render PRESET.SYN - | quenor-play -).\n"
    "Messages go to standard error as \"Caption: text\" lines. SDL_AUDIODRIVER chooses the\n"
    "audio driver (pulseaudio, alsa, ...).\n"
    "\n"
    "  -h, --help       this text\n"
    "      --version    the program's version\n"
    "  --               ends the options: a FILE.WAV after it may start with -\n"
    "\n"
    "Exit status: 0 when the sound was played; 1 when it was not (the file could not be read,\n"
    "holds no WAV image, or no sound device could play it); 2 for a usage error.\n";

// The one file of the command line, after --help and --version have been answered.
std::string fileOf(int argc, char** argv) {
  std::vector<std::string> files;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      command_line::showHelp(HELP);
    } else if (options && a == "--version") {
      command_line::showVersion();
    } else if (options && command_line::isOption(a)) {
      command_line::unknownOption(PROGRAM, a);
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) command_line::usageError(PROGRAM, "no file given");
  if (files.size() > 1) command_line::usageError(PROGRAM, "too many arguments: one file plays");
  if (files[0].empty()) command_line::usageError(PROGRAM, "a file name is empty");
  return files[0];
}

int run(int argc, char** argv) {
  const std::string path = fileOf(argc, argv);
  LineSink sink;
  installSink(&sink);
  const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    errorBox("Can't play", "%s: %s", std::strerror(errno), path.c_str());
    return 1;
  }
  auto buffer = std::make_unique<SampleBuffer>();
  std::size_t got = 0;
  const bool read = readImage(fd, buffer->bytes(), SAMPLE_BUFFER_BYTES, got);
  if (fd != STDIN_FILENO) ::close(fd);
  if (!read) {
    errorBox("Can't play", "%s: %s", std::strerror(errno), path.c_str());
    return 1;
  }
  const Renderer renderer(buffer->bytes(), SAMPLE_BUFFER_FRAMES);
  if (waveImageOf(renderer).empty()) {
    errorBox("Can't play", "%s holds no WAV image", path.c_str());
    return 1;
  }
  return playOnSystemOutput(renderer) ? 0 : 1;
}

}  // namespace
}  // namespace quenor

int main(int argc, char** argv) { return quenor::run(argc, argv); }
