// What the three programs do alike: --help prints the usage on standard output, --version the
// version line, each with status 0 and nothing on standard error; an option a program does not
// have, or arguments it cannot take, is a usage error (status 2, the message and the hint on
// standard error, nothing on standard output).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

using testing::slurp;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// output: where standard output goes.
Outcome run(const testing::TempDir& dir, const std::string& program, const std::string& args,
            const std::string& output = "out.txt") {
  const std::string cmd = "cd '" + dir.path().string() + "' && : >out.txt && '" +
                          QUENOR_BINARY_DIR + "/" + program + "' " + args + " </dev/null >" +
                          output + " 2>err.txt";
  const int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out.txt"), slurp(dir / "err.txt")};
}

// The programs of this build: quenor-play comes with the audio layer.
std::vector<std::string> programs() {
  std::vector<std::string> names = {"quenor-render", "quenor-encode"};
  if (QUENOR_BUILDS_PLAY) names.push_back("quenor-play");
  return names;
}

TEST(ProgramOptions, HelpAndVersionPrintOnStandardOutputAndSucceed) {
  testing::TempDir dir;
  for (const std::string& program : programs()) {
    SCOPED_TRACE(program);
    for (const char* help : {"--help", "-h"}) {
      const Outcome h = run(dir, program, help);
      EXPECT_EQ(h.status, 0) << help;
      EXPECT_EQ(h.out.rfind("usage: " + program + " ", 0), 0u) << h.out;
      EXPECT_NE(h.out.find("-h, --help"), std::string::npos) << h.out;
      EXPECT_NE(h.out.find("--version"), std::string::npos) << h.out;
      EXPECT_NE(h.out.find("2 for a usage error"), std::string::npos) << h.out;
      EXPECT_EQ(h.err, "");
    }
    const Outcome v = run(dir, program, "--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "Quenor v1.2\n");
    EXPECT_EQ(v.err, "");
    // A help that cannot be written fails.
    EXPECT_EQ(run(dir, program, "--help", "/dev/full").status, 1);
  }
}

TEST(ProgramOptions, UsageErrorsNameTheProblemAndTheHelp) {
  struct Case {
    const char* program;
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"quenor-render", "--bogus", "unknown option '--bogus'"},
      {"quenor-render", "-x coin.syn", "unknown option '-x'"},
      {"quenor-encode", "--bogus", "unknown option '--bogus'"},
      {"quenor-encode", "--help=x", "unknown option '--help=x'"},
      {"quenor-encode", "", "no format given"},
      {"quenor-play", "--bogus", "unknown option '--bogus'"},
      {"quenor-play", "-x", "unknown option '-x'"},
      {"quenor-play", "--verbose coin.wav", "unknown option '--verbose'"},
      {"quenor-play", "", "no file given"},
      {"quenor-play", "a.wav b.wav", "too many arguments: one file plays"},
      {"quenor-play", "''", "a file name is empty"},
  };
  testing::TempDir dir;
  const std::vector<std::string> built = programs();
  for (const Case& c : cases) {
    if (std::find(built.begin(), built.end(), c.program) == built.end()) continue;
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const Outcome r = run(dir, c.program, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              std::string(c.program) + ": " + c.message + "\nTry '" + c.program + " --help'.\n");
    EXPECT_EQ(r.out, "");
  }
}

// After "--" a name that starts with "-" is a file, and "-" alone is standard input.
TEST(ProgramOptions, PlayTakesAFileAfterTheEndOfTheOptions) {
  if (!QUENOR_BUILDS_PLAY) GTEST_SKIP() << "no audio layer in this build";
  testing::TempDir dir;
  dir.write("-x.wav", {'n', 'o'});
  const Outcome named = run(dir, "quenor-play", "-- -x.wav");
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err, "Can't play: -x.wav holds no WAV image\n");
  const Outcome piped = run(dir, "quenor-play", "- <-x.wav");
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err, "Can't play: - holds no WAV image\n");
}

}  // namespace
}  // namespace quenor
