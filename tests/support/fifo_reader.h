// A reader on a FIFO that is there before any writer opens it: the FIFO is opened at once (a
// writer that does not wait for its reader then finds one), and a thread takes everything the
// writers send until the last of them has closed it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace quenor::testing {

class FifoReader {
 public:
  explicit FifoReader(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fd_ >= 0) thread_ = std::thread([this] { drain(); });
  }
  ~FifoReader() { finish(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  bool open() const { return fd_ >= 0; }
  // Waits until a writer has come and gone, and gives what it wrote.
  const std::vector<uint8_t>& finish() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return bytes_;
  }

 private:
  void drain() {
    // Before the first writer poll waits (no hang-up is reported until a writer has left);
    // afterwards a read of 0 is the end.
    uint8_t chunk[65536];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n > 0) {
        bytes_.insert(bytes_.end(), chunk, chunk + n);
      } else if (n == 0) {
        return;
      } else if (errno != EAGAIN && errno != EINTR) {
        return;
      }
    }
  }

  int fd_;
  std::vector<uint8_t> bytes_;
  std::thread thread_;
};

}  // namespace quenor::testing
