// --random's loop fed rolls that stay duds in every draw, which real rolls never do without
// locks: each roll's files are written all the same with a warning, and the run fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "cli/batch_runner.h"
#include "cli/render_options.h"
#include "cli/terminal_sink.h"
#include "notify/notifications.h"
#include "patch/randomize.h"
#include "patch/synth.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

// Every oscillator muted: near-silent, and so a dud, in each of the roll's draws.
RollResult silentRoll(Synth& synth, SoundKind, Dice&, const PatchLocks&) {
  for (auto& oscillator : synth.patch.oscillators) oscillator.mute = 1;
  synth.make();
  RollResult result;
  result.draws = MAX_DRAWS;
  result.sound = measureSound(synth.renderer);
  result.dud = isDud(result.sound);
  return result;
}

TEST(RandomLoop, ARollThatStaysADudInEveryDrawFailsTheRun) {
  testing::TempDir dir;
  RenderOptions o;
  o.quiet = true;
  o.random = SoundKind::Coin;
  o.seed = 7;
  o.count = 2;
  o.outDir = dir.file("out");
  TerminalSink sink(false);
  NotificationSink* const previous = installSink(&sink);

  ::testing::internal::CaptureStderr();
  const int duds = renderRandom(o, sink, silentRoll);
  const std::string dudMessages = ::testing::internal::GetCapturedStderr();
  // With --print-text the texts of the duds are printed, and the run fails all the same.
  RenderOptions printing = o;
  printing.outDir.reset();
  printing.printText = true;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int printedDuds = renderRandom(printing, sink, silentRoll);
  ::testing::internal::GetCapturedStderr();
  const std::string texts = ::testing::internal::GetCapturedStdout();
  ::testing::internal::CaptureStderr();
  const int real = renderRandom(o, sink);
  const std::string realMessages = ::testing::internal::GetCapturedStderr();
  installSink(previous);

  EXPECT_EQ(duds, 1);
  EXPECT_EQ(printedDuds, 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), '\n'), 2) << texts;
  const std::string warning =
      ": Warning: near-silent or audible for less than 30 ms in every one of 12 draws; the last "
      "one is written\n";
  EXPECT_EQ(dudMessages, *o.outDir + "/coin-7.syn" + warning + *o.outDir + "/coin-8.syn" + warning);
  // The same loop with the program's own rolls: no dud, and the run succeeds.
  EXPECT_EQ(real, 0);
  EXPECT_EQ(realMessages, "");
  for (const char* name : {"coin-7.syn", "coin-7.wav", "coin-8.syn", "coin-8.wav"})
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / name)) << name;
}

}  // namespace
}  // namespace quenor
