// The safe whole-file writer on targets that are not plain files: FIFOs, devices, links,
// read-only files, and a program killed while it writes.
#include "soundfiles/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + 7);
  return b;
}

Bytes contents(const fs::path& p) {
  Bytes b;
  const int fd = ::open(p.c_str(), O_RDONLY);
  if (fd < 0) return b;
  uint8_t chunk[65536];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) b.insert(b.end(), chunk, chunk + n);
  ::close(fd);
  return b;
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Run as the traced child of WritesReachTheDiskBeforeTheRename (QUENOR_TRACED_WRITE names the
// file, QUENOR_TRACED_MODE the way): writes it before the tests start, and ends.
const bool TRACED_CHILD = [] {
  const char* path = std::getenv("QUENOR_TRACED_WRITE");
  if (!path) return false;
  const std::string mode =
      std::getenv("QUENOR_TRACED_MODE") ? std::getenv("QUENOR_TRACED_MODE") : "";
  useUnnamedTemporaryFiles(mode != "named");
  int error = 0;
  bool ok;
  if (mode == "batch") {
    BatchSync batch;
    ok = replaceFile(path, pattern(1000), error, &batch) && batch.sync(error);
  } else {
    ok = replaceFile(path, pattern(1000), error);
  }
  std::_Exit(ok ? 0 : 1);
}();

class FileIoTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

// Every name the system accepts can be written, however long its folder's path: the temporary
// file is named within the folder (opened once), so its longer name never makes a path past
// PATH_MAX. Unnamed and named temporary files alike.
TEST_F(FileIoTest, TheLongestPathsTheSystemAcceptsAreWritten) {
  struct Case {
    std::size_t pathLength;  // of the target, without its ending zero byte (PATH_MAX - 1 at most)
    const char* name;
  };
  for (const bool unnamed : {true, false}) {
    for (const Case& c : {Case{4087, "a.wav"}, Case{PATH_MAX - 1, "a"}, Case{PATH_MAX - 1, "ab"}}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed, " : "named, ") + c.name + " at " +
                   std::to_string(c.pathLength));
      useUnnamedTemporaryFiles(unnamed);
      // Folders of up to 200 characters under the test's folder, the last one as long as the
      // target's length asks.
      std::string folder = dir.path().string();
      const std::size_t folderLength = c.pathLength - 1 - std::strlen(c.name);
      while (folder.size() < folderLength) {
        const std::size_t left = folderLength - folder.size() - 1;
        const std::size_t part = left > 200 ? (left - 200 < 2 ? 150 : 200) : left;
        folder += "/" + std::string(part, 'd');
        ASSERT_TRUE(::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) << folder.size();
      }
      ASSERT_EQ(folder.size(), folderLength);
      const std::string target = folder + "/" + c.name;
      ASSERT_EQ(target.size(), c.pathLength);
      for (const Bytes& bytes : {pattern(1000), pattern(70)}) {  // new, then replaced
        int error = 0;
        EXPECT_TRUE(replaceFile(target, bytes, error)) << systemErrorText(error);
        EXPECT_EQ(contents(target), bytes);
      }
      EXPECT_EQ(entries(folder), std::vector<std::string>{c.name});
      fs::remove(target);
    }
  }
  useUnnamedTemporaryFiles(true);
}

TEST_F(FileIoTest, FifoReceivesTheBytesAndStaysAFifo) {
  const std::string fifo = dir.file("out.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const Bytes sound = pattern(300000);  // more than a pipe holds: the writer must keep going
  // In a child with a time limit: a writer that never opens the FIFO would leave the reader
  // waiting for ever.
  const auto outcome = testing::inChildWithin(20, [&] {
    testing::FifoReader reader(fifo);
    int error = -1;
    const bool written = reader.open() && replaceFile(fifo, sound, error);
    return written && error == 0 && reader.finish() == sound;
  });
  EXPECT_EQ(outcome, testing::Outcome::Passed);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.wav"});
}

TEST_F(FileIoTest, FifoWithoutAReaderIsRefusedAtOnce) {
  const std::string fifo = dir.file("out.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("out.wav", dir.path() / "link.wav");
  for (const std::string& name : {fifo, dir.file("link.wav")}) {
    SCOPED_TRACE(name);
    const auto outcome = testing::inChildWithin(20, [&] {
      int error = -1;
      return !replaceFile(name, pattern(1000), error) && error == ENXIO;
    });
    EXPECT_EQ(outcome, testing::Outcome::Passed);
  }
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"link.wav", "out.wav"}));
}

// Device nodes of our own, so that a writer that replaced them could only harm the test folder.
TEST_F(FileIoTest, CharacterDevicesAreWrittenInPlace) {
  struct Row {
    const char* name;
    unsigned minor;  // Linux memory devices, major 1
    int error;
  };
  const Row rows[] = {{"null", 3, 0}, {"full", 7, ENOSPC}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string node = dir.file(row.name);
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, row.minor)) != 0)
      GTEST_SKIP() << "cannot make device nodes here (" << systemErrorText(errno) << ")";
    int error = -1;
    EXPECT_EQ(replaceFile(node, pattern(5000), error), row.error == 0);
    EXPECT_EQ(error, row.error);
    struct stat st {};
    ASSERT_EQ(::lstat(node.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(st.st_rdev, makedev(1, row.minor));
  }
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"full", "null"}));
}

TEST_F(FileIoTest, LinksStayLinksAndTheirTargetGetsTheBytes) {
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    std::string written;                                     // the name given to the writer
    std::string target;  // the file that ends up holding the bytes
    bool targetExists;
  };
  const std::string abs = dir.file("sounds/abs.wav");
  const Row rows[] = {
      {"relative", {{"a.wav", "sounds/rel.wav"}}, "a.wav", "sounds/rel.wav", true},
      {"absolute", {{"b.wav", abs}}, "b.wav", "sounds/abs.wav", true},
      {"link to a link in another folder",
       {{"c.wav", "sounds/c1.wav"}, {"sounds/c1.wav", "../deep/c2.wav"}},
       "c.wav",
       "deep/c2.wav",
       true},
      {"dangling", {{"d.wav", "sounds/new.wav"}}, "d.wav", "sounds/new.wav", false},
  };
  fs::create_directories(dir / "sounds");
  fs::create_directories(dir / "deep");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.targetExists) {
      dir.write(row.target, {'o', 'l', 'd'});
      fs::permissions(dir / row.target, fs::perms(0640));
    }
    for (const auto& [name, to] : row.links) fs::create_symlink(to, dir / name);

    const Bytes sound = pattern(777);
    int error = -1;
    ASSERT_TRUE(replaceFile(dir.file(row.written), sound, error)) << systemErrorText(error);
    for (const auto& [name, to] : row.links) {
      EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
      EXPECT_EQ(fs::read_symlink(dir / name), to) << name;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / row.target)));
    EXPECT_EQ(contents(dir / row.target), sound);
    if (row.targetExists) {
      EXPECT_EQ(fs::status(dir / row.target).permissions(), fs::perms(0640));
    }
  }
  for (const char* folder : {"sounds", "deep"})
    for (const auto& name : entries(dir / folder)) EXPECT_NE(name.rfind(".quenor-", 0), 0u);
}

// Names that cannot take a file, directly or behind a link, fail with the system's reason and
// leave the folder as it was.
TEST_F(FileIoTest, NamesThatCannotTakeAFileAreRefused) {
  fs::create_directories(dir / "folder");
  dir.write("plain.wav", {'p'});
  fs::create_symlink("folder", dir / "to-folder");
  fs::create_symlink("loop", dir / "loop");
  fs::create_symlink("plain.wav/x.wav", dir / "through-file");
  struct Row {
    const char* name;
    int error;
  };
  const Row rows[] = {
      {"folder", EISDIR},        {"to-folder", EISDIR}, {"plain.wav/x.wav", ENOTDIR},
      {"through-file", ENOTDIR}, {"loop", ELOOP},       {"no-folder/x.wav", ENOENT}};
  const auto before = entries(dir.path());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int error = 0;
    EXPECT_FALSE(replaceFile(dir.file(row.name), pattern(10), error));
    EXPECT_EQ(error, row.error) << systemErrorText(error);
  }
  EXPECT_EQ(entries(dir.path()), before);
  EXPECT_TRUE(entries(dir / "folder").empty());
  EXPECT_EQ(contents(dir / "plain.wav"), Bytes{'p'});
}

TEST_F(FileIoTest, FileWithoutWritePermissionIsRefusedAndKept) {
  // Root passes every access check, so the writer also refuses a file with no write bit at
  // all; for other users the system's own check refuses it first. Either way: EACCES.
  const std::string file = dir.write("kept.syn", {'k', 'e', 'p', 't'});
  fs::permissions(file, fs::perms(0444));
  int error = 0;
  EXPECT_FALSE(replaceFile(file, pattern(100), error));
  EXPECT_EQ(error, EACCES);
  EXPECT_EQ(systemErrorText(error), "Permission denied");
  EXPECT_EQ(contents(file), (Bytes{'k', 'e', 'p', 't'}));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0444));
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"kept.syn"});
}

// The write end of the pipe through which a child's write says that its temporary file is
// filled; the child then waits there for the signal that ends it.
int filledPipe = -1;
void reportFilledAndWait() {
  const char filled = 1;
  if (::write(filledPipe, &filled, 1) != 1) ::_exit(3);
  for (;;) ::pause();
}

// Forks a child that runs `write` (which ends it) and returns its pid once the child's write
// holds its temporary file filled and waits, not yet renamed: `write` sets the hook before
// the write to stop in. -1 when the child ended without getting there (it is reaped then).
template <class Write>
pid_t childStoppedWithItsFileFilled(Write write) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    filledPipe = fds[1];
    write();
    ::_exit(2);
  }
  ::close(fds[1]);
  char filled = 0;
  ssize_t n;
  while ((n = ::read(fds[0], &filled, 1)) < 0 && errno == EINTR) {
  }
  ::close(fds[0]);
  if (pid > 0 && n != 1) {
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// A child process writing a file is ended by each of the signals an interrupted batch sees,
// while its temporary file exists, filled but not yet renamed: nothing but the previous file
// stays. In a batch the handler stays installed from the first file on; the child has written
// two files of the batch before the one it is stopped in.
TEST_F(FileIoTest, KilledWhileWritingLeavesNoTemporaryFile) {
  for (const bool inBatch : {false, true}) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (inBatch ? " in a batch" : ""));
      fs::remove_all(dir.path());
      fs::create_directories(dir.path());
      const std::string target = dir.write("big.wav", {'p', 'r', 'e', 'v'});
      const pid_t pid = childStoppedWithItsFileFilled([&] {
        useUnnamedTemporaryFiles(false);  // the named file, which the signal handler removes
        int error = 0;
        BatchSync batch;
        BatchSync* in = inBatch ? &batch : nullptr;
        if (inBatch && !(replaceFile(dir.file("a.wav"), pattern(100), error, in) &&
                         replaceFile(dir.file("b.wav"), pattern(100), error, in)))
          ::_exit(1);
        setTemporaryFileFilledHook(reportFilledAndWait);
        ::_exit(replaceFile(target, pattern(70000), error, in) ? 0 : 1);
      });
      ASSERT_GT(pid, 0) << "the child ended before its temporary file was filled";
      const auto during = entries(dir.path());
      EXPECT_EQ(
          std::count_if(during.begin(), during.end(),
                        [](const std::string& name) { return name.rfind(".quenor-", 0) == 0; }),
          1);
      ::kill(pid, sig);
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
      const auto expected = inBatch ? std::vector<std::string>{"a.wav", "b.wav", "big.wav"}
                                    : std::vector<std::string>{"big.wav"};
      EXPECT_EQ(entries(dir.path()), expected);
      EXPECT_EQ(contents(target), (Bytes{'p', 'r', 'e', 'v'}));
    }
  }
}

// True when the folder's file system makes unnamed files (O_TMPFILE).
bool hasUnnamedFiles(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The size of a file the process pid has open for the write: the unnamed one in folder ("#N
// (deleted)" in /proc), or a named temporary file there; -1 while there is none.
long long tempBeingWritten(pid_t pid, const fs::path& folder) {
  std::error_code error;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code gone;
    const std::string target = fs::read_symlink(e.path(), gone).string();
    if (gone || target.rfind(folder.string() + "/", 0) != 0) continue;
    const std::string name = target.substr(folder.string().size() + 1);
    if (name.rfind(".quenor-", 0) != 0 && name.find("(deleted)") == std::string::npos) continue;
    struct stat st {};
    if (::stat(e.path().c_str(), &st) == 0) return st.st_size;
  }
  return -1;
}

// Both ways of writing replace the file, keep its permission bits, give a new one 0666 less the
// umask, and leave no other name in the folder.
TEST_F(FileIoTest, UnnamedAndNamedTemporaryFilesWriteAlike) {
  const mode_t mask = ::umask(022);
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    useUnnamedTemporaryFiles(unnamed);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    const std::string kept = dir.write("kept.wav", {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(kept.c_str(), 0604), 0);
    int error = 0;
    EXPECT_TRUE(replaceFile(kept, pattern(70000), error)) << error;
    EXPECT_TRUE(replaceFile(dir.file("new.wav"), pattern(5), error)) << error;
    {
      BatchSync batch;
      EXPECT_TRUE(replaceFile(dir.file("batch.wav"), pattern(9), error, &batch)) << error;
      EXPECT_TRUE(batch.sync(error)) << error;
    }
    EXPECT_EQ(contents(kept), pattern(70000));
    EXPECT_EQ(contents(dir / "new.wav"), pattern(5));
    EXPECT_EQ(contents(dir / "batch.wav"), pattern(9));
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    ASSERT_EQ(::stat(dir.file("new.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"batch.wav", "kept.wav", "new.wav"}));
    // A folder that cannot be written fails alike, with the system's reason.
    EXPECT_FALSE(replaceFile(dir.file("absent/x.wav"), pattern(5), error));
    EXPECT_EQ(error, ENOENT);
  }
  useUnnamedTemporaryFiles(true);
  ::umask(mask);
}

// SIGKILL, which no handler sees, with the temporary file filled and not yet renamed: with an
// unnamed temporary file the folder holds the previous file alone; the named fallback leaves
// its temporary file.
TEST_F(FileIoTest, AKillThatCannotBeCaughtLeavesNothingBehindAnUnnamedFile) {
  if (!hasUnnamedFiles(dir.path()))
    GTEST_SKIP() << "the test folder's file system has no O_TMPFILE";
  const std::size_t size = 70000;
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    const std::string target = dir.write("big.wav", {'p', 'r', 'e', 'v'});
    const pid_t pid = childStoppedWithItsFileFilled([&] {
      useUnnamedTemporaryFiles(unnamed);
      setTemporaryFileFilledHook(reportFilledAndWait);
      int error = 0;
      ::_exit(replaceFile(target, pattern(size), error) ? 0 : 1);
    });
    ASSERT_GT(pid, 0) << "the child ended before its temporary file was filled";
    EXPECT_EQ(tempBeingWritten(pid, dir.path()), static_cast<long long>(size));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_EQ(contents(target), (Bytes{'p', 'r', 'e', 'v'}));
    const std::vector<std::string> names = entries(dir.path());
    if (unnamed) {
      EXPECT_EQ(names, std::vector<std::string>{"big.wav"});
    } else {
      ASSERT_EQ(names.size(), 2u);
      EXPECT_EQ(names[0].rfind(".quenor-", 0), 0u);
    }
  }
}

// With the named temporary file: the program's own action for a signal is in force again after
// a single write and after a batch, and a batch keeps an ignored signal ignored.
TEST_F(FileIoTest, SignalActionsComeBackAfterTheWrites) {
  useUnnamedTemporaryFiles(false);  // the named file is the one a handler guards
  struct sigaction mine {
  }, saved{}, savedHup{};
  mine.sa_handler = [](int) {};
  sigemptyset(&mine.sa_mask);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGTERM, &mine, &saved), 0);
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &savedHup), 0);
  auto actionOf = [](int sig) {
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    return now.sa_handler;
  };
  int error = 0;
  EXPECT_TRUE(replaceFile(dir.file("one.wav"), pattern(10), error));
  EXPECT_EQ(actionOf(SIGTERM), mine.sa_handler);
  {
    BatchSync batch;
    for (const char* name : {"a.wav", "b.wav"}) {
      EXPECT_TRUE(replaceFile(dir.file(name), pattern(10), error, &batch));
      EXPECT_NE(actionOf(SIGTERM), mine.sa_handler) << "not guarded between a batch's files";
      EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
    }
  }
  EXPECT_EQ(actionOf(SIGTERM), mine.sa_handler);
  EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
  ::sigaction(SIGTERM, &saved, nullptr);
  ::sigaction(SIGHUP, &savedHup, nullptr);
  useUnnamedTemporaryFiles(true);
}

// A batch writes its files completely and leaves the one sync to the end; a folder that cannot
// be synced fails the sync, not silently.
TEST_F(FileIoTest, BatchWritesEveryFileAndReportsTheSync) {
  BatchSync batch;
  batch.add(dir.path());
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
    int error = -1;
    ASSERT_TRUE(replaceFile(dir.file(name), pattern(4000), error, &batch)) << name;
    EXPECT_EQ(contents(dir / name), pattern(4000)) << name;
  }
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
  int error = -1;
  EXPECT_TRUE(batch.sync(error));

  BatchSync broken;
  broken.add(dir.file("no-such-folder"));
  EXPECT_FALSE(broken.sync(error));
  EXPECT_EQ(error, ENOENT);
}

// Traced: a single write syncs its file before the rename makes it the target and syncs the
// folder after it, the unnamed and the named temporary file alike; a batch only starts each
// file's write-back (sync_file_range) and syncs the file system once at its end.
TEST_F(FileIoTest, WritesReachTheDiskBeforeTheRename) {
  if (std::system("strace -qq -o /dev/null true > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot trace here";
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string exe(self, static_cast<std::size_t>(n));
  for (const std::string mode : {"unnamed", "named", "batch"}) {
    SCOPED_TRACE(mode);
    const std::string target = dir.file(mode + ".wav"), log = dir.file(mode + ".trace");
    const std::string command = "QUENOR_TRACED_WRITE='" + target + "' QUENOR_TRACED_MODE=" + mode +
                                " ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -qq -e "
                                "trace=fsync,fdatasync,sync_file_range,syncfs,"
                                "rename,renameat,renameat2 -o '" +
                                log + "' '" + exe + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(contents(target), pattern(1000));
    // The calls in order, by name: "fsync", "renameat", ...
    std::vector<std::string> calls;
    std::string line;
    for (std::ifstream in(log); std::getline(in, line);)
      calls.push_back(line.substr(0, line.find('(')));
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [](const std::string& c) { return c == "fdatasync"; }),
                calls.end());
    const std::vector<std::string> single = {"fsync", "renameat", "fsync"};
    const std::vector<std::string> batch = {"sync_file_range", "renameat", "syncfs"};
    EXPECT_EQ(calls, mode == "batch" ? batch : single);
  }
}

// Failures of the link and the rename, injected by strace into the traced child's calls: a
// temporary name already taken is drawn again, a file system that refuses the link (EPERM)
// falls back to the named temporary file, and a rename that fails after the link leaves the old
// file alone in the folder.
TEST_F(FileIoTest, InjectedLinkAndRenameFailuresLeaveTheFolderClean) {
  if (std::system("strace -qq -o /dev/null true > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot trace here";
  if (!hasUnnamedFiles(dir.path()))
    GTEST_SKIP() << "the test folder's file system has no O_TMPFILE";
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const std::string exe(self, static_cast<std::size_t>(n));
  struct Case {
    const char* inject;
    bool replaced;
  };
  const Case cases[] = {
      {"linkat:error=EEXIST:when=1", true},
      {"linkat:error=EPERM", true},
      {"renameat:error=EIO:when=1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inject);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    const std::string target = dir.write("x.wav", {'o', 'l', 'd'});
    const std::string command =
        "QUENOR_TRACED_WRITE='" + target +
        "' ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -qq -o /dev/null -e inject=" +
        c.inject + " '" + exe + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.replaced ? 0 : 1);
    EXPECT_EQ(contents(target), c.replaced ? pattern(1000) : (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"x.wav"});
  }
}

}  // namespace
}  // namespace quenor
