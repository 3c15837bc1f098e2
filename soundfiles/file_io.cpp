#include "soundfiles/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace quenor {

std::string systemErrorText(int errorNumber) {
  if (errorNumber == 0) return "Error 0";
  return std::strerror(errorNumber);
}

namespace {

// The browser build's C library declares getrandom, sync_file_range and syncfs but has none of
// them (nor a disk to sync): there a temporary name takes the clock's letters and a batch's file
// system is synced by fsync of its folder.
#ifdef __EMSCRIPTEN__
bool kernelRandom(uint8_t*, std::size_t) { return false; }
void startWriteBack(int) {}
int syncFileSystem(int fd) { return ::fsync(fd); }
#else
bool kernelRandom(uint8_t* bytes, std::size_t n) {
  return ::getrandom(bytes, n, GRND_NONBLOCK) == static_cast<ssize_t>(n);
}
void startWriteBack(int fd) { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }
int syncFileSystem(int fd) { return ::syncfs(fd); }
#endif

// Links followed before a name counts as a loop, as the kernel's own limit.
constexpr int MAX_LINKS = 40;

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The name a write to path finally lands on: symbolic links followed one by one, a relative
// link read against the folder of the link. The result is not a link; it may not exist yet.
bool followLinks(const std::string& path, std::string& finalPath, int& errorNumber) {
  std::string name = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        errorNumber = errno;
        return false;
      }
      finalPath = name;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      finalPath = name;
      return true;
    }
    if (hops == MAX_LINKS) {
      errorNumber = ELOOP;
      return false;
    }
    std::array<char, PATH_MAX> target{};
    const ssize_t n = ::readlink(name.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
      errorNumber = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    const std::string link(target.data(), static_cast<std::size_t>(n));
    name = link.front() == '/' ? link : folderOf(name) + "/" + link;
  }
}

// Devices, FIFOs and sockets are written in place; their errors are those of open and write.
// The open does not wait: a FIFO without a reader fails at once with ENXIO instead of hanging
// until one comes. Once open, the writes wait as usual (a full pipe for its reader).
bool writeInPlace(const std::string& path, std::span<const uint8_t> bytes, int& errorNumber) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    errorNumber = errno;
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    errorNumber = errno;
    ::close(fd);
    return false;
  }
  bool ok = writeAllBytes(fd, bytes, errorNumber);
  if (::close(fd) != 0 && ok) {
    errorNumber = errno;
    ok = false;
  }
  return ok;
}

// ---- The temporary file under SIGINT, SIGTERM and SIGHUP. The handler unlinks the name
// recorded before the file was made and passes the signal on to the action it replaced, so the
// program still ends (or does what it would have done) without leaving the file behind. A single
// write installs the handler for its temporary file alone; while a BatchSync lives it stays
// installed from the batch's first file to its end, so that a file costs no signal calls.
constexpr std::array<int, 3> GUARDED_SIGNALS = {SIGINT, SIGTERM, SIGHUP};
// The temporary file's name in its folder, open as pendingFolder: a name beside a long path is
// reached through the folder, never as one path that could pass PATH_MAX.
std::array<char, 32> pendingTemp{};
volatile sig_atomic_t pendingFolder = -1;
volatile sig_atomic_t tempPending = 0;
std::array<struct sigaction, GUARDED_SIGNALS.size()> previousActions{};
std::array<bool, GUARDED_SIGNALS.size()> handlerInstalled{};
// Looked at since the handlers were last removed: installed, or found ignored.
std::array<bool, GUARDED_SIGNALS.size()> signalLookedAt{};
int batchesAlive = 0;  // BatchSync objects; changed on the thread that makes them

void removeTempAndPassOn(int signalNumber) {
  const int savedErrno = errno;
  if (tempPending) {
    ::unlinkat(pendingFolder, pendingTemp.data(), 0);
    tempPending = 0;
  }
  for (std::size_t i = 0; i < GUARDED_SIGNALS.size(); ++i) {
    if (GUARDED_SIGNALS[i] != signalNumber || !handlerInstalled[i]) continue;
    ::sigaction(signalNumber, &previousActions[i], nullptr);
    handlerInstalled[i] = false;
    // A previous action that lets the program go on: the next file installs the handler again.
    signalLookedAt[i] = false;
  }
  // Blocked while this handler runs: delivered to the restored action as soon as it returns.
  ::raise(signalNumber);
  errno = savedErrno;
}

sigset_t guardedSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : GUARDED_SIGNALS) sigaddset(&set, s);
  return set;
}

// Blocks the three signals for its lifetime; the temporary file is made and renamed (or
// removed) only while they are blocked, so the handler never sees a half-recorded name.
class SignalBlock {
 public:
  SignalBlock() {
    const sigset_t set = guardedSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalBlock() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t previous_;
};

// Called with the signals blocked. An ignored signal stays ignored: it cannot end the program.
void guardTemp(int folder, const std::string& temp) {
  if (temp.size() >= pendingTemp.size()) return;
  std::memcpy(pendingTemp.data(), temp.c_str(), temp.size() + 1);
  pendingFolder = folder;
  tempPending = 1;
  for (std::size_t i = 0; i < GUARDED_SIGNALS.size(); ++i) {
    if (signalLookedAt[i]) continue;
    signalLookedAt[i] = true;
    struct sigaction current {};
    if (::sigaction(GUARDED_SIGNALS[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = removeTempAndPassOn;
    // A previous action that lets the program go on should not fail the write with EINTR.
    action.sa_flags = SA_RESTART;
    action.sa_mask = guardedSet();
    if (::sigaction(GUARDED_SIGNALS[i], &action, &previousActions[i]) == 0)
      handlerInstalled[i] = true;
  }
}

// Called with the signals blocked.
void removeHandlers() {
  for (std::size_t i = 0; i < GUARDED_SIGNALS.size(); ++i) {
    signalLookedAt[i] = false;
    if (!handlerInstalled[i]) continue;
    ::sigaction(GUARDED_SIGNALS[i], &previousActions[i], nullptr);
    handlerInstalled[i] = false;
  }
}

// Called with the signals blocked, once the temporary file is renamed or removed.
void releaseTemp() {
  tempPending = 0;
  if (batchesAlive == 0) removeHandlers();
}

// 0666 less the process's umask, which can only be read by setting it.
mode_t maskedNewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool syncFolder(const std::string& folder, int& errorNumber) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    errorNumber = errno;
    return false;
  }
  // EINVAL: a file system that cannot sync a folder; the rename is then as durable as it gets.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  if (!ok) errorNumber = errno;
  ::close(fd);
  return ok;
}

bool unnamedTemporaries = true;           // false: as on a file system without O_TMPFILE (tests)
void (*temporaryFileFilled)() = nullptr;  // tests only

// Writes the bytes to fd with the file's permission bits, synced; in a batch its write-back is
// only started.
bool fillTemp(int fd, std::span<const uint8_t> bytes, mode_t mode, BatchSync* batch,
              int& errorNumber) {
  bool ok = writeAllBytes(fd, bytes, errorNumber);
  if (ok && (::fchmod(fd, mode) != 0 || (!batch && ::fsync(fd) != 0))) {
    errorNumber = errno;
    ok = false;
  }
  if (ok && batch) batch->written(fd);
  return ok;
}

// Six letters or digits for a temporary name; from the kernel's random bytes, or the clock.
std::string randomSuffix() {
  static constexpr char LETTERS[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  uint8_t random[6];
  if (!kernelRandom(random, sizeof random)) {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t v =
        static_cast<uint64_t>(now.tv_nsec) * 2654435761u ^ static_cast<uint64_t>(::getpid());
    for (uint8_t& b : random) b = static_cast<uint8_t>(v >>= 7);
  }
  std::string suffix;
  for (uint8_t b : random) suffix += LETTERS[b % (sizeof LETTERS - 1)];
  return suffix;
}

enum class Unnamed { Replaced, Failed, Unsupported };

// The bytes go to a file without a name in the target's folder (O_TMPFILE): a write that is
// killed, however, leaves nothing, since the file goes with its last descriptor. Once the file
// is complete it is linked in under a temporary name and renamed over the target, with the
// guarded signals blocked from the link to the rename. Unsupported when the file system has no
// unnamed files or the finished file cannot be linked in (no /proc and no right to link by
// descriptor): nothing was changed, and the named temporary file serves instead.
Unnamed replaceThroughUnnamed(int folder, const std::string& name, mode_t mode,
                              std::span<const uint8_t> bytes, int& errorNumber, BatchSync* batch) {
  const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return Unnamed::Unsupported;  // the named way reports a real error itself
  bool ok = fillTemp(fd, bytes, mode, batch, errorNumber);
  Unnamed result = ok ? Unnamed::Replaced : Unnamed::Failed;
  if (ok && temporaryFileFilled) temporaryFileFilled();
  if (ok) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    SignalBlock block;
    std::string temp;
    int linked = -1;
    for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
      temp = ".quenor-" + randomSuffix();
      linked = ::linkat(AT_FDCWD, self.c_str(), folder, temp.c_str(), AT_SYMLINK_FOLLOW);
      if (linked != 0 && errno == ENOENT)  // no /proc: by descriptor, which needs the right
        linked = ::linkat(fd, "", folder, temp.c_str(), AT_EMPTY_PATH);
      if (linked != 0 && errno != EEXIST) break;
    }
    if (linked != 0) {
      errorNumber = errno;
      result = errno == ENOENT || errno == EPERM || errno == EINVAL || errno == EOPNOTSUPP
                   ? Unnamed::Unsupported
                   : Unnamed::Failed;
    } else if (::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
      errorNumber = errno;
      ::unlinkat(folder, temp.c_str(), 0);
      result = Unnamed::Failed;
    }
  }
  if (::close(fd) != 0 && result == Unnamed::Replaced) {
    errorNumber = errno;
    result = Unnamed::Failed;  // the rename is done; a close error is an error of the data
  }
  return result;
}

bool replaceRegular(const std::string& path, const struct stat* existing,
                    std::span<const uint8_t> bytes, int& errorNumber, BatchSync* batch) {
  if (existing) {
    // Root may write anything: a file with no write bit is still one its owner meant to keep.
    if (::access(path.c_str(), W_OK) != 0) {
      errorNumber = errno;
      return false;
    }
    if ((existing->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      errorNumber = EACCES;
      return false;
    }
  }
  mode_t mode = 0666;
  if (existing)
    mode = existing->st_mode & 07777;
  else
    mode = batch ? batch->newFileMode() : maskedNewFileMode();

  // The folder is opened once and every name after it is its own: the temporary name may be
  // longer than the target's, and the two together never make a path longer than the target.
  const std::string folder = folderOf(path);
  const std::string name =
      path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    errorNumber = errno;
    return false;
  }
  struct CloseFolder {
    int fd;
    ~CloseFolder() { ::close(fd); }
  } closeFolder{folderFd};
  const Unnamed unnamed =
      unnamedTemporaries ? replaceThroughUnnamed(folderFd, name, mode, bytes, errorNumber, batch)
                         : Unnamed::Unsupported;
  bool ok = unnamed == Unnamed::Replaced;
  if (unnamed == Unnamed::Unsupported) {
    // A named temporary file, removed on failure and on the guarded signals; only a kill that
    // cannot be caught leaves it behind.
    errorNumber = 0;
    std::string temp;
    int fd = -1;
    {
      SignalBlock block;
      for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = ".quenor-" + randomSuffix();
        fd = ::openat(folderFd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
      }
      if (fd < 0) {
        errorNumber = errno;
        return false;
      }
      guardTemp(folderFd, temp);
    }
    ok = fillTemp(fd, bytes, mode, batch, errorNumber);
    if (ok && temporaryFileFilled) temporaryFileFilled();
    if (::close(fd) != 0 && ok) {
      errorNumber = errno;
      ok = false;
    }
    {
      SignalBlock block;
      if (ok && ::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) != 0) {
        errorNumber = errno;
        ok = false;
      }
      if (!ok) ::unlinkat(folderFd, temp.c_str(), 0);
      releaseTemp();
    }
  }
  if (ok && batch) batch->add(folder);
  return ok && (batch || syncFolder(folder, errorNumber));
}

}  // namespace

void useUnnamedTemporaryFiles(bool use) { unnamedTemporaries = use; }

void setTemporaryFileFilledHook(void (*hook)()) { temporaryFileFilled = hook; }

bool writeAllBytes(int fd, std::span<const uint8_t> bytes, int& errorNumber) {
  // A pipe or FIFO whose reader went away fails the write with EPIPE instead of ending the
  // program without a word: SIGPIPE is blocked on this thread while it writes, and the one a
  // failed write raised is taken back before the mask is restored. One that was pending
  // already stays pending.
  sigset_t pipeSignal, previous, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  sigemptyset(&pending);
  ::sigpending(&pending);
  const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
  bool ok = true;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      errorNumber = errno;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!ok && errorNumber == EPIPE && !pendingBefore) {
    const struct timespec now {};
    while (::sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

BatchSync::BatchSync() : newFileMode_(maskedNewFileMode()) { ++batchesAlive; }

BatchSync::~BatchSync() {
  for (const FileSystem& fs : fileSystems_)
    if (fs.fd >= 0) ::close(fs.fd);
  SignalBlock block;
  if (--batchesAlive == 0) removeHandlers();
}

void BatchSync::add(const std::string& folder) {
  for (const FileSystem& fs : fileSystems_)
    if (fs.folder == folder) return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    fileSystems_.push_back({folder, UINT64_MAX, -1, error});
    return;
  }
  for (const FileSystem& fs : fileSystems_) {
    if (fs.device == st.st_dev) {
      ::close(fd);
      return;
    }
  }
  fileSystems_.push_back({folder, st.st_dev, fd, 0});
}

void BatchSync::written(int fd) { startWriteBack(fd); }

bool BatchSync::sync(int& errorNumber) {
  bool ok = true;
  for (const FileSystem& fs : fileSystems_) {
    // syncfs also reports a write-back error of any file of the file system since the folder
    // was opened (Linux 5.8 on), so a file that did not reach the disk fails the batch.
    const int error = fs.fd < 0 ? fs.error : (syncFileSystem(fs.fd) == 0 ? 0 : errno);
    if (fs.fd >= 0) ::close(fs.fd);
    if (error != 0 && ok) {
      errorNumber = error;
      ok = false;
    }
  }
  fileSystems_.clear();
  return ok;
}

bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, int& errorNumber,
                 BatchSync* batch) {
  errorNumber = 0;
  // Most names are a regular file or a new name: one look-up answers. The path's folders are
  // followed alike with or without the last link, so its errors are those of stat.
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno != ENOENT) {
      errorNumber = errno;
      return false;
    }
    return replaceRegular(path, nullptr, bytes, errorNumber, batch);
  }
  struct stat target = named;
  if (S_ISLNK(named.st_mode) && ::stat(path.c_str(), &target) != 0) {
    if (errno != ENOENT) {
      errorNumber = errno;
      return false;
    }
  } else {
    // A folder would be replaced by the rename; anything else that is not a regular file
    // (/dev/null, a terminal, a FIFO, /dev/stdout on a pipe) is written where it is.
    if (S_ISDIR(target.st_mode)) {
      errorNumber = EISDIR;
      return false;
    }
    if (!S_ISREG(target.st_mode)) return writeInPlace(path, bytes, errorNumber);
    if (!S_ISLNK(named.st_mode)) return replaceRegular(path, &named, bytes, errorNumber, batch);
  }
  // A link to a regular file or a dangling one: the rename goes to the final name.
  std::string finalPath;
  if (!followLinks(path, finalPath, errorNumber)) return false;
  struct stat existing {};
  const bool exists = ::lstat(finalPath.c_str(), &existing) == 0;
  return replaceRegular(finalPath, exists ? &existing : nullptr, bytes, errorNumber, batch);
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
  struct stat st {};
  const bool fifo = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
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
    // A FIFO that gives nothing at once has no writer: nothing is there to read, as a write to
    // a FIFO without a reader finds (ENXIO), and no file was cut short.
    if (got == 0 && fifo && bytes.empty()) {
      errorNumber = ENXIO;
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
