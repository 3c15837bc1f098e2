// How quenor-render puts its files on disk, seen from outside the program: the permission bits
// of a new file under the user's umask, and (in a trace of its system calls) that a one-sound
// run has the file's bytes on the disk before the file takes its name and that a batch runs in
// as many processes as --jobs asks for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "patch/patch.h"
#include "patch/preset_file.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

using testing::slurp;

class RenderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto bytes = encodePreset(Patch{});
    for (const char* name : {"a.syn", "b.syn"})
      std::ofstream(dir / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
  }
  // Runs `prefix` quenor-render `args` in the test's folder; the exit status.
  int run(const std::string& prefix, const std::string& args) {
    // LeakSanitizer cannot run under ptrace: a traced sanitizer build checks no leaks.
    const std::string cmd = "cd '" + dir.path().string() +
                            "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + prefix + " '" +
                            QUENOR_BINARY_DIR + "/quenor-render' " + args + " >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  testing::TempDir dir;
};

TEST_F(RenderFiles, NewFilesTakeThePermissionsTheUmaskLeaves) {
  struct Case {
    const char* umask;
    const char* args;
    std::vector<const char*> written;
    unsigned mode;
  };
  const Case cases[] = {
      {"077", "-q a.syn new.wav", {"new.wav"}, 0600},
      {"022", "-q a.syn new.wav", {"new.wav"}, 0644},
      {"002", "-q a.syn new.pcm", {"new.pcm"}, 0664},
      {"077", "-q --out-dir batch a.syn", {"batch/a.wav"}, 0600},
      {"022", "-q --out-dir batch a.syn", {"batch/a.wav"}, 0644},
      {"077", "-q --jobs 2 --out-dir batch a.syn b.syn", {"batch/a.wav", "batch/b.wav"}, 0600},
      {"027", "-q --random coin --seed 5 --out-dir batch", {"batch/coin-5.wav"}, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("umask ") + c.umask + ": " + c.args);
    std::error_code ignored;
    fs::remove_all(dir / "batch", ignored);
    fs::remove(dir / "new.wav", ignored);
    fs::remove(dir / "new.pcm", ignored);
    ASSERT_EQ(run(std::string("umask ") + c.umask + " &&", c.args), 0) << slurp(dir / "err.txt");
    for (const char* name : c.written) {
      struct stat st {};
      ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mode & 07777, c.mode) << name;
    }
  }
}

std::vector<std::string> traceLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool callIs(const std::string& line, const char* name) {
  // strace -f -y: "1234  fsync(3</tmp/x/.quenor-ab>) = 0", the call after the process id and
  // each descriptor followed by its path
  const std::size_t start = line.find_first_not_of(' ', line.find(' '));
  return start != std::string::npos && line.compare(start, std::strlen(name), name) == 0;
}

constexpr const char* STRACE = "/usr/bin/strace";

// Empty when strace can trace a program here, else why not.
std::string whyNoTrace() {
  if (::access(STRACE, X_OK) != 0) return "strace is not installed";
  if (std::system((std::string(STRACE) + " -o /dev/null true >/dev/null 2>&1").c_str()) != 0)
    return "strace cannot trace here (ptrace refused)";
  return "";
}

TEST_F(RenderFiles, ASingleWriteHasItsBytesOnTheDiskBeforeTheFileTakesItsName) {
  if (const std::string why = whyNoTrace(); !why.empty()) GTEST_SKIP() << why;
  const std::string strace = STRACE;
  struct Case {
    const char* what;
    bool replacing;
  };
  for (const Case& c : {Case{"a new file", false}, Case{"replacing a file", true}}) {
    SCOPED_TRACE(c.what);
    if (c.replacing) std::ofstream(dir / "out.wav") << "old";
    ASSERT_EQ(run(strace + " -f -y -o trace.txt -e trace=fsync,fdatasync,sync_file_range,"
                           "syncfs,rename,renameat,renameat2,link,linkat",
                  "-q a.syn '" + (dir / "out.wav").string() + "'"),
              0)
        << slurp(dir / "err.txt");
    const std::vector<std::string> lines = traceLines(slurp(dir / "trace.txt"));
    const std::string folder = fs::canonical(dir.path()).string();
    // The first call that gives the bytes the name out.wav; before it, a sync of a descriptor
    // that is not the folder's: the written file's.
    bool fileSynced = false, named = false;
    for (const std::string& line : lines) {
      if ((callIs(line, "rename") || callIs(line, "link")) &&
          line.find("out.wav\"") != std::string::npos) {
        named = true;
        break;
      }
      if ((callIs(line, "fsync(") || callIs(line, "fdatasync(")) &&
          line.find("<" + folder + ">") == std::string::npos)
        fileSynced = true;
    }
    EXPECT_TRUE(named) << slurp(dir / "trace.txt");
    EXPECT_TRUE(fileSynced) << slurp(dir / "trace.txt");
    EXPECT_NE(slurp(dir / "out.wav"), "old");
  }
}

// Every process of the run ends with exit_group: the program and each worker it forked.
TEST_F(RenderFiles, ABatchRunsInTheWorkersJobsAsksFor) {
  if (const std::string why = whyNoTrace(); !why.empty()) GTEST_SKIP() << why;
  const auto bytes = encodePreset(Patch{});
  std::ofstream(dir / "c.syn", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  struct Case {
    const char* jobs;
    std::size_t processes;
  };
  // Three presets: --jobs 1 makes them in the program itself, more workers than presets are
  // never started.
  for (const Case& c : {Case{"1", 1}, Case{"2", 3}, Case{"8", 4}}) {
    SCOPED_TRACE(std::string("--jobs ") + c.jobs);
    std::error_code ignored;
    fs::remove_all(dir / "batch", ignored);
    ASSERT_EQ(run(std::string(STRACE) + " -f -qq -o trace.txt -e trace=exit_group",
                  std::string("-q --jobs ") + c.jobs + " --out-dir batch a.syn b.syn c.syn"),
              0)
        << slurp(dir / "err.txt");
    std::size_t ended = 0;
    for (const std::string& line : traceLines(slurp(dir / "trace.txt")))
      ended += callIs(line, "exit_group(") ? 1 : 0;
    EXPECT_EQ(ended, c.processes) << slurp(dir / "trace.txt");
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
      EXPECT_TRUE(fs::is_regular_file(dir / "batch" / name)) << name;
  }
}

}  // namespace
}  // namespace quenor
