#include "output/encoder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "output/helper_program.h"

extern char** environ;

namespace quenor {

namespace {

constexpr const char* PROGRAM_NAME = "quenor-encode";
// The encoder's message lines start so; the reason follows.
constexpr const char* MESSAGE_START = "Can't encode: ";

// Both ends close in any program started later; the child gets its own copies through dup2.
bool makePipe(int fds[2]) { return pipe2(fds, O_CLOEXEC) == 0; }

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The reason in the encoder's message, without its caption and line end.
std::string reasonIn(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const auto at = text.rfind(MESSAGE_START);
  if (at != std::string::npos) text = text.substr(at + std::strlen(MESSAGE_START));
  return text;
}

// A decibel figure of the encoder's "--measure" line: a number or "-inf".
bool parseDecibels(const char*& at, double& v) {
  char* end = nullptr;
  v = std::strtod(at, &end);
  if (end == at || std::isnan(v) || v == HUGE_VAL) return false;
  at = end;
  return true;
}

}  // namespace

std::string encoderProgramBeside() { return helperProgramPath(PROGRAM_NAME); }

EncoderProcess::EncoderProcess(std::string program) : program_(std::move(program)) {}

bool EncoderProcess::run(const std::vector<std::string>& args, std::span<const uint8_t> input,
                         std::vector<uint8_t>& output, std::string& error) {
  output.clear();
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (!makePipe(in) || !makePipe(out) || !makePipe(err)) {
    error = std::strerror(errno);
    for (int* p : {in, out, err}) closeFd(p[0]), closeFd(p[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<char*> argv;
  argv.push_back(program_.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  closeFd(in[0]);
  closeFd(out[1]);
  closeFd(err[1]);
  if (spawned != 0) {
    error = std::string(std::strerror(spawned)) + ": " + program_;
    closeFd(in[1]), closeFd(out[0]), closeFd(err[0]);
    return false;
  }

  // An encoder that ends early closes its input: the write fails instead of the signal. The
  // input end does not block, so the encoder's output is read while its input is still going.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
  std::size_t sent = 0;
  if (input.empty()) closeFd(in[1]);
  std::string messages;
  while (out[0] >= 0 || err[0] >= 0) {
    pollfd polls[3];
    nfds_t n = 0;
    if (in[1] >= 0) polls[n++] = {in[1], POLLOUT, 0};
    if (out[0] >= 0) polls[n++] = {out[0], POLLIN, 0};
    if (err[0] >= 0) polls[n++] = {err[0], POLLIN, 0};
    if (poll(polls, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t k = 0; k < n; ++k) {
      if (!polls[k].revents) continue;
      const int fd = polls[k].fd;
      if (fd == in[1]) {
        const ssize_t w = ::write(fd, input.data() + sent, input.size() - sent);
        if (w > 0) sent += static_cast<std::size_t>(w);
        if ((w < 0 && errno != EINTR && errno != EAGAIN) || sent == input.size()) closeFd(in[1]);
        continue;
      }
      uint8_t block[65536];
      const ssize_t r = ::read(fd, block, sizeof block);
      if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (r <= 0) {
        closeFd(fd == out[0] ? out[0] : err[0]);
        continue;
      }
      if (fd == out[0])
        output.insert(output.end(), block, block + r);
      else
        messages.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(r));
    }
  }
  closeFd(in[1]);
  closeFd(out[0]);
  closeFd(err[0]);
  std::signal(SIGPIPE, previous);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  output.clear();
  if (!messages.empty())
    error = reasonIn(messages);
  else if (WIFSIGNALED(status))
    error = program_ + " ended by signal " + std::to_string(WTERMSIG(status));
  else
    error = program_ + " ended with status " + std::to_string(WEXITSTATUS(status));
  return false;
}

std::optional<std::vector<uint8_t>> EncoderProcess::encode(std::span<const uint8_t> waveImage,
                                                           SoundFormat format, int quality,
                                                           std::string& error) {
  std::vector<uint8_t> file;
  if (!run({std::string(formatInfo(format).name), std::to_string(quality)}, waveImage, file, error))
    return std::nullopt;
  if (file.empty()) {
    error = program_ + " wrote no file";
    return std::nullopt;
  }
  return file;
}

std::optional<Loudness> EncoderProcess::measure(std::span<const uint8_t> soundFile,
                                                std::string& error) {
  std::vector<uint8_t> line;
  if (!run({"--measure"}, soundFile, line, error)) return std::nullopt;
  line.push_back(0);
  const char* at = reinterpret_cast<const char*>(line.data());
  Loudness m{};
  if (!parseDecibels(at, m.integratedLufs) || !parseDecibels(at, m.truePeakDbtp)) {
    error = program_ + " gave no measure";
    return std::nullopt;
  }
  return m;
}

}  // namespace quenor
