/*
 * Plays a finished sound by running quenor-play as a child process and writing the WAV image to
 * its standard input through a pipe. Closing the write end marks the image's end, and the parent
 * then waits, so the result is the child's: true only for exit status 0.
 */
#include "cli/player.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "notify/notifications.h"
#include "output/helper_program.h"
#include "output/playback.h"

namespace quenor {

bool playSound(const Renderer& r) {
  const std::span<const uint8_t> image = waveImageOf(r);
  std::string player = helperProgramPath("quenor-play");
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
  // If the parent kept this read end open, a player that ended early would leave the pipe with a
  // reader, and the write would block once it was full.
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

}  // namespace quenor
