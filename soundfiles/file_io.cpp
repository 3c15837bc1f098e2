#include "soundfiles/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quenor {

std::string systemErrorText(int errorNumber) {
  if (errorNumber == 0) return "Error 0";
  return std::strerror(errorNumber);
}

namespace {

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, int& errorNumber) {
  errorNumber = 0;
  // A folder given as the target would otherwise be replaced by the rename.
  struct stat target {};
  const bool exists = ::stat(path.c_str(), &target) == 0;
  if (exists && S_ISDIR(target.st_mode)) {
    errorNumber = EISDIR;
    return false;
  }

  std::string temp = folderOf(path) + "/.quenor-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    errorNumber = errno;
    return false;
  }
  mode_t mode = 0666;
  if (exists) {
    mode = target.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }
  bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  if (!ok) errorNumber = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    errorNumber = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    errorNumber = errno;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, std::size_t maxBytes,
                                                  int& errorNumber) {
  errorNumber = 0;
  // Non-blocking, so that a name that turns out to be a FIFO or a terminal cannot stop the
  // program: the open does not wait for a writer and a read returns what is there (nothing, or
  // EAGAIN) instead of waiting. Regular files and folders behave as with a plain open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    errorNumber = errno;
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  while (bytes.size() < maxBytes) {
    const std::size_t want = std::min(sizeof chunk, maxBytes - bytes.size());
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      errorNumber = errno;
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  ::close(fd);
  return bytes;
}

}  // namespace quenor
