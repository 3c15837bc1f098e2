#include "output/encoder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output/helper_program.h"

extern char** environ;

namespace quenor {

namespace {

constexpr const char* PROGRAM_NAME = "quenor-encode";
// The encoder's option for taking requests on its standard input until it ends.
constexpr const char* SERVE_OPTION = "--serve";
// The encoder's message lines start so; the reason follows.
constexpr const char* MESSAGE_START = "Can't encode: ";

// Both ends close in any program started later; the child gets its own copies through dup2.
bool makePipe(int fds[2]) { return pipe2(fds, O_CLOEXEC) == 0; }

// The -1 makes a repeated close do nothing and tells the loop in run that this end is finished.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The reason in the encoder's message, without its caption and line end.
std::string reasonIn(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The last occurrence wins, so earlier output is dropped: "note\nCan't encode: bad rate" gives
  // "bad rate". Text without the caption is kept whole.
  const auto at = text.rfind(MESSAGE_START);
  if (at != std::string::npos) text = text.substr(at + std::strlen(MESSAGE_START));
  return text;
}

// A decibel figure of the encoder's "--measure" line: a number or "-inf".
bool parseDecibels(const char*& at, double& v) {
  char* end = nullptr;
  v = std::strtod(at, &end);
  // strtod also accepts "nan" and "inf", which are refused here; "-inf" passes as the measure of
  // silence. On success at moves past the number, so the next call reads the following one.
  if (end == at || std::isnan(v) || v == HUGE_VAL) return false;
  at = end;
  return true;
}

}  // namespace

std::string encoderProgramBeside() { return helperProgramPath(PROGRAM_NAME); }

EncoderProcess::EncoderProcess(std::string program) : program_(std::move(program)) {}

EncoderProcess::~EncoderProcess() { stop(true); }

bool EncoderProcess::start(std::string& error) {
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
  std::string serve = SERVE_OPTION;
  char* argv[] = {program_.data(), serve.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  closeFd(in[0]);
  closeFd(out[1]);
  closeFd(err[1]);
  if (spawned != 0) {
    error = std::string(std::strerror(spawned)) + ": " + program_;
    closeFd(in[1]), closeFd(out[0]), closeFd(err[0]);
    return false;
  }
  // The input end does not block, so that the encoder's output and messages are read while a
  // long input is still going.
  fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  owner_ = static_cast<int>(getpid());
  toEncoder_ = in[1];
  fromEncoder_ = out[0];
  messages_ = err[0];
  return true;
}

int EncoderProcess::stop(bool wait) {
  closeFd(toEncoder_);
  closeFd(fromEncoder_);
  closeFd(messages_);
  int status = 0;
  if (pid_ > 0 && wait) {
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  return status;
}

bool EncoderProcess::request(const std::string& words, std::span<const uint8_t> input,
                             std::vector<uint8_t>& output, std::string& error) {
  output.clear();
  // A forked child has its parent's pipes, not an encoder of its own: it forgets them (the
  // parent still waits for its encoder) and starts one.
  if (pid_ > 0 && owner_ != static_cast<int>(getpid())) {
    closeFd(toEncoder_), closeFd(fromEncoder_), closeFd(messages_);
    pid_ = -1;
  }
  // One that ended while it waited for this request (it was stopped from outside) is replaced,
  // as the request did not reach it.
  if (pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      stop(false);
    }
  }
  if (pid_ < 0 && !start(error)) return false;

  const std::string header = words + " " + std::to_string(input.size()) + "\n";
  // An encoder that ends early closes its input: the write fails instead of the signal.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  std::size_t sent = 0;
  const std::size_t total = header.size() + input.size();
  const auto byteAt = [&](std::size_t at) -> const uint8_t* {
    return at < header.size() ? reinterpret_cast<const uint8_t*>(header.data()) + at
                              : input.data() + (at - header.size());
  };
  bool writing = true;
  std::vector<uint8_t> answer;
  std::string messages;
  // The answer: "ok N" or "fail N", a line end, then N bytes (the file or measure, or the
  // reason).
  std::size_t headerEnd = 0, expected = 0;
  // stray: output that is no answer (the program is no encoder of this kind).
  bool complete = false, failed = false, stray = false;
  while (!complete && !stray && (fromEncoder_ >= 0 || messages_ >= 0)) {
    pollfd polls[3];
    nfds_t n = 0;
    if (writing && toEncoder_ >= 0) polls[n++] = {toEncoder_, POLLOUT, 0};
    if (fromEncoder_ >= 0) polls[n++] = {fromEncoder_, POLLIN, 0};
    if (messages_ >= 0) polls[n++] = {messages_, POLLIN, 0};
    if (poll(polls, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t k = 0; k < n && !complete && !stray; ++k) {
      if (!polls[k].revents) continue;
      const int fd = polls[k].fd;
      if (fd == toEncoder_) {
        const std::size_t part = sent < header.size() ? header.size() - sent : total - sent;
        const ssize_t w = ::write(fd, byteAt(sent), part);
        if (w > 0) sent += static_cast<std::size_t>(w);
        if (w < 0 && errno != EINTR && errno != EAGAIN) closeFd(toEncoder_);
        if (sent == total) writing = false;
        continue;
      }
      uint8_t block[65536];
      const ssize_t r = ::read(fd, block, sizeof block);
      if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (r <= 0) {
        closeFd(fd == fromEncoder_ ? fromEncoder_ : messages_);
        continue;
      }
      if (fd == messages_) {
        messages.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(r));
        continue;
      }
      answer.insert(answer.end(), block, block + r);
      if (headerEnd == 0) {
        const auto line = std::find(answer.begin(), answer.end(), uint8_t{'\n'});
        if (line == answer.end()) {
          stray = answer.size() > 32;  // longer than any answer's first line
        } else {
          const std::string head(answer.begin(), line);
          unsigned long long size = 0;
          char word[8] = {};
          char rest = 0;
          if (std::sscanf(head.c_str(), "%7s %llu%c", word, &size, &rest) == 2 &&
              (std::strcmp(word, "ok") == 0 || std::strcmp(word, "fail") == 0)) {
            headerEnd = static_cast<std::size_t>(line - answer.begin()) + 1;
            expected = static_cast<std::size_t>(size);
            failed = word[0] == 'f';
          } else {
            stray = true;
          }
        }
      }
      if (headerEnd != 0 && answer.size() >= headerEnd + expected) complete = true;
    }
  }
  std::signal(SIGPIPE, previous);
  if (complete && answer.size() == headerEnd + expected && !writing) {
    if (failed) {
      error = std::string(answer.begin() + static_cast<std::ptrdiff_t>(headerEnd), answer.end());
      return false;
    }
    output.assign(answer.begin() + static_cast<std::ptrdiff_t>(headerEnd), answer.end());
    return true;
  }
  // The encoder ended, or answered out of turn: it is ended, and the next request starts a new
  // one. Its messages up to its end give the reason.
  closeFd(toEncoder_);
  closeFd(fromEncoder_);
  if (pid_ > 0 && (stray || complete)) kill(pid_, SIGTERM);
  while (messages_ >= 0) {
    char block[4096];
    const ssize_t r = ::read(messages_, block, sizeof block);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    messages.append(block, static_cast<std::size_t>(r));
  }
  const int status = stop(true);
  if (stray)
    error.clear();  // the caller says what was missing
  else if (!messages.empty())
    error = reasonIn(messages);
  else if (WIFSIGNALED(status))
    error = program_ + " ended by signal " + std::to_string(WTERMSIG(status));
  else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    error = program_ + " ended with status " + std::to_string(WEXITSTATUS(status));
  else
    error.clear();  // ended well with no answer: the caller says what was missing
  return false;
}

std::optional<std::vector<uint8_t>> EncoderProcess::encode(std::span<const uint8_t> waveImage,
                                                           SoundFormat format, int quality,
                                                           std::string& error) {
  std::vector<uint8_t> file;
  const std::string words =
      "encode " + std::string(formatInfo(format).name) + " " + std::to_string(quality);
  if (!request(words, waveImage, file, error)) {
    if (error.empty()) error = program_ + " wrote no file";
    return std::nullopt;
  }
  if (file.empty()) {
    error = program_ + " wrote no file";
    return std::nullopt;
  }
  // Whatever else answers as the encoder (a wrong program under its name) never becomes a file.
  if (!beginsAsFormat(file, format)) {
    error = program_ + " wrote no " + std::string(formatInfo(format).name) + " file";
    return std::nullopt;
  }
  return file;
}

std::optional<Loudness> EncoderProcess::measure(std::span<const uint8_t> soundFile,
                                                std::string& error) {
  std::vector<uint8_t> line;
  if (!request("measure", soundFile, line, error)) {
    if (error.empty()) error = program_ + " gave no measure";
    return std::nullopt;
  }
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
