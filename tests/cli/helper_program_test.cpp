// The helpers (quenor-encode, quenor-play) are found beside the running program only: never in
// the current folder, with or without /proc, and a missing one fails the run naming where it was
// looked for.
#include "output/helper_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "patch/patch.h"
#include "patch/preset_file.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

TEST(HelperProgram, FolderOfTheFirstSourceThatKnowsIt) {
  struct Case {
    const char* procSelfExe;
    const char* startedAs;
    const char* installBinDir;
    const char* expected;
  } cases[] = {
      {"/opt/q/bin/quenor-render", "/usr/bin/quenor-render", "/usr/bin",
       "/opt/q/bin/quenor-encode"},
      {"", "/home/u/build/quenor-render", "/usr/bin", "/home/u/build/quenor-encode"},
      {"", "", "/usr/bin", "/usr/bin/quenor-encode"},
      {"", "", "/usr/local/bin/", "/usr/local/bin/quenor-encode"},
      // What is not an absolute path is never used: it would be read in the current folder.
      {"quenor-render", "./quenor-render", "/usr/bin", "/usr/bin/quenor-encode"},
      {"", "quenor-render", "/usr/bin", "/usr/bin/quenor-encode"},
      {"/quenor-render", "", "/usr/bin", "/quenor-encode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.procSelfExe) + " | " + c.startedAs);
    EXPECT_EQ(helperProgramPathFrom("quenor-encode", c.procSelfExe, c.startedAs, c.installBinDir),
              c.expected);
  }
}

TEST(HelperProgram, TheRunningTestProgramsFolder) {
  EXPECT_EQ(helperProgramPath("quenor-encode"),
            fs::canonical(QUENOR_BINARY_DIR).string() + "/quenor-encode");
}

struct Ran {
  int status = -1;
  std::string err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A user namespace with an empty /proc of its own, when the system allows one: the chroot or
// sandbox where /proc/self/exe cannot be read. A sanitizer's runtime reads /proc/self/maps as the
// program starts, so a sanitizer build runs nothing there.
bool canHideProc() {
#ifdef __SANITIZE_ADDRESS__
  return false;
#else
  static const bool can =
      std::system("unshare -rm sh -c 'mount -t tmpfs none /proc' >/dev/null 2>&1") == 0;
  return can;
#endif
}

class PlantedHelper : public ::testing::Test {
 protected:
  testing::TempDir dir;
  fs::path bin = dir / "bin", work = dir / "work";

  void SetUp() override {
    fs::create_directories(bin);
    fs::create_directories(work);
    // quenor-render alone in a folder (it needs no library), and a planted helper of each name
    // in the folder it is run from.
    fs::copy_file(fs::path(QUENOR_BINARY_DIR) / "quenor-render", bin / "quenor-render");
    for (const char* name : {"quenor-encode", "quenor-play"}) {
      std::ofstream(work / name) << "#!/bin/sh\nprintf NOT-AN-OGG-FILE\n";
      fs::permissions(work / name, fs::perms::owner_all);
    }
    const auto bytes = encodePreset(Patch());
    std::ofstream(work / "a.syn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // `program args` run in work/, with /proc hidden when asked.
  Ran run(const std::string& program, const std::string& args, bool hideProc) {
    std::string cmd = "cd '" + work.string() + "' && ";
    if (hideProc) cmd += "unshare -rm sh -c 'mount -t tmpfs none /proc && exec \"$0\" \"$@\"' ";
    cmd += program + " " + args + " 2>err.txt";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(work / "err.txt")};
  }
};

TEST_F(PlantedHelper, IsNeverRunAndTheMessageNamesWhereTheHelperWasLookedFor) {
  const std::string beside = fs::canonical(bin).string() + "/";
  bool skipped = false;
  struct Case {
    const char* program;  // as the shell starts it from work/
    bool hideProc;
  } cases[] = {
      {"'BIN/quenor-render'", false},
      {"'BIN/quenor-render'", true},
      {"../bin/quenor-render", true},
      {"env PATH='BIN' quenor-render", true},
  };
  for (const Case& c : cases) {
    std::string program = c.program;
    if (const auto at = program.find("BIN"); at != std::string::npos)
      program.replace(at, 3, bin.string());
    SCOPED_TRACE(program + (c.hideProc ? " without /proc" : ""));
    if (c.hideProc && !canHideProc()) {
      skipped = true;
      continue;
    }
    fs::remove(work / "out.ogg");
    Ran r = run(program, "-q a.syn out.ogg", c.hideProc);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Can't save: No such file or directory: " + beside + "quenor-encode: out.ogg\n");
    EXPECT_FALSE(fs::exists(work / "out.ogg"));

    r = run(program, "-q --play a.syn", c.hideProc);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Can't play: No such file or directory: " + beside + "quenor-play\n");
  }
  if (skipped) GTEST_SKIP() << "no user namespace to hide /proc in: only the run with /proc";
}

TEST_F(PlantedHelper, TheRealOneBesideTheProgramIsFoundWithoutProc) {
  if (!canHideProc()) GTEST_SKIP() << "no user namespace to hide /proc in";
  Ran r = run("'" + std::string(QUENOR_BINARY_DIR) + "/quenor-render'", "-q a.syn out.ogg", true);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(work / "out.ogg").substr(0, 4), "OggS");
}

}  // namespace
}  // namespace quenor
