#include "soundfiles/byte_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quenor {

namespace {

// Reads up to n bytes, going on after a signal or a short read; the count read (short only at the
// end of the file or on an error, whose errno goes to error).
std::size_t readUpTo(int fd, uint8_t* out, std::size_t n, int& error) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(fd, out + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

ByteSource::ByteSource(std::span<const uint8_t> bytes)
    : next_(bytes.data()), end_(bytes.data() + bytes.size()) {}

ByteSource::ByteSource(int fd, uint64_t size) : fd_(fd), left_(size), block_(FILE_BLOCK_BYTES) {
  next_ = end_ = block_.data();
}

bool ByteSource::refill() {
  if (fd_ < 0 || left_ == 0) return false;
  const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(left_, block_.size()));
  const std::size_t got = readUpTo(fd_, block_.data(), want, error_);
  if (got == 0) {
    left_ = 0;  // the file ended early or cannot be read: nothing more comes
    return false;
  }
  left_ -= got;
  next_ = block_.data();
  end_ = next_ + got;
  return true;
}

bool ByteSource::read(uint8_t* out, std::size_t n) {
  const std::size_t now = std::min<std::size_t>(n, static_cast<std::size_t>(end_ - next_));
  if (now > 0) std::memcpy(out, next_, now);
  next_ += now;
  std::size_t done = now;
  if (done == n) return true;
  // A large rest goes straight from the file to out, without the block in between.
  if (fd_ < 0 || n - done > left_) return false;
  const std::size_t got = readUpTo(fd_, out + done, n - done, error_);
  left_ -= got;
  return got == n - done;
}

}  // namespace quenor
