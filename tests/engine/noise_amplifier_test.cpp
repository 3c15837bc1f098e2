#include <gtest/gtest.h>

#include <vector>

#include "engine/amplifier.h"
#include "engine/envelope.h"
#include "engine/noise_source.h"
#include "engine/pitch_tables.h"
#include "engine/renderer.h"

namespace quenor {
namespace {

TEST(NoiseSource, HoldIsThePeriodShiftedByTheOctaveChecksAtLeastOne) {
  struct Case {
    uint16_t pitch;
    bool up1, up2;
    uint16_t shift, hold;
  };
  // PeriodTable[2400] = 2697; at the top the period is 5.
  const Case cases[] = {
      {2400, false, false, 2, 674}, {2400, true, false, 3, 337}, {2400, false, true, 3, 337},
      {2400, true, true, 4, 168},   {29996, false, false, 2, 1}, {29996, true, false, 3, 1},
      {29996, true, true, 4, 1},    {0, false, false, 2, 2694},  // clamped to 2: 10776 >> 2
      {65436, false, false, 2, 1},                               // -100 clamps to the top
  };
  for (const Case& c : cases) {
    NoiseSource n(c.pitch, FULL_GAIN, c.up1, c.up2, true);
    EXPECT_EQ(n.shift(), c.shift) << c.pitch;
    EXPECT_EQ(n.hold(), c.hold) << c.pitch << " " << c.up1 << c.up2;
    EXPECT_EQ(n.control, clampPitch(c.pitch));
  }
  EXPECT_EQ(pitchTables().period[2], 10776);
}

TEST(NoiseSource, HeldValuesStepEveryHoldFrames) {
  randomSequence().seed(666);
  NoiseSource n(2400, FULL_GAIN, false, false, true);
  for (int t = 1; t < 674; ++t) ASSERT_EQ(n.tick(0), 32768) << t;
  // The first draw: 1263 x 2.
  EXPECT_EQ(n.tick(0), 2526);
  for (int t = 1; t < 674; ++t) ASSERT_EQ(n.tick(0), 2526);
  const uint16_t next[] = {41112, 37036, 18880, 51130};  // 20556, 18518, 9440, 25565 doubled
  for (uint16_t v : next) {
    for (int t = 0; t < 674; ++t) ASSERT_EQ(n.tick(0), v);
  }
}

TEST(NoiseSource, HeldNoiseIgnoresModulation) {
  randomSequence().seed(666);
  NoiseSource a(2400, FULL_GAIN, false, false, true);
  std::vector<uint16_t> plain;
  for (int t = 0; t < 5000; ++t) plain.push_back(a.tick(0));
  randomSequence().seed(666);
  NoiseSource b(2400, FULL_GAIN, false, false, true);
  for (int t = 0; t < 5000; ++t) {
    b.modulate(static_cast<int16_t>(t % 2 ? 6000 : -2000));
    ASSERT_EQ(b.tick(0), plain[t]) << t;
  }
  EXPECT_EQ(b.hold(), 674);
}

TEST(NoiseSource, GlidingNoiseRampsToEachTargetAndFollowsItsPitchAtEachDraw) {
  randomSequence().seed(666);
  NoiseSource n(2400, FULL_GAIN, false, false, false);
  for (int t = 1; t < 674; ++t) ASSERT_EQ(n.tick(0), 32768);
  // The first draw glides from 32768 to 2526 in 674 frames: 32768 - 44.87 per frame, and the
  // accumulated steps end at 2525.9999999998: shown as 2525.
  EXPECT_EQ(n.tick(0), 32723);
  EXPECT_EQ(n.tick(0), 32678);
  for (int t = 3; t < 674; ++t) n.tick(0);
  EXPECT_EQ(n.tick(0), 2525);
  EXPECT_EQ(n.target(), 2526.0);

  // Modulated to the top pitch before the next draw: from then on a value every frame.
  n.modulate(30000);
  EXPECT_EQ(n.control, 29996);
  // The draw at the old hold starts from the target itself and takes the new hold of 1.
  EXPECT_EQ(n.tick(0), 41112);  // 20556 x 2, reached in one frame
  EXPECT_EQ(n.hold(), 1);
  EXPECT_EQ(n.tick(0), 37036);
  EXPECT_EQ(n.tick(0), 18880);
}

TEST(Amplifier, PlaceholderSourceReturnsSilenceScaledToTheMostNegativeValue) {
  Amplifier a(0, 0);
  EXPECT_EQ(a.control, 0);
  EXPECT_EQ(a.offset, 32768);
  stepStage(a, 0);
  EXPECT_EQ(a.tick(0), 32768);
  EXPECT_EQ(a.output, 0);
}

TEST(Amplifier, ScalesAboutSilence) {
  struct Case {
    uint16_t base;
    int16_t m;
    uint16_t in;
    uint16_t control, offset, out;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 32768, 32768},  // control 0: 32768 for any input
      {0, 0, 65535, 0, 32768, 32768},
      {0, 16384, 65535, 32768, 16384, 49151},  // half: 32767 + 16384
      {0, 16384, 0, 32768, 16384, 16384},
      {0, 32767, 65535, 65534, 1, 65534},       // almost full
      {0, -1, 32768, 65534, 1, 32768},          // base + 2m wraps to 65534
      {0, -16384, 40000, 32768, 16384, 36384},  // -32768 wraps to 32768
      {0xFE00, 0, 32768, 0xFE00, 256, 32768},   // Make's construction value
      {0, 32511, 32768, 65022, 257, 32768},     // the Amp envelope at 65024
  };
  for (const Case& c : cases) {
    Amplifier a(c.base, FULL_GAIN);
    a.modulate(c.m);
    EXPECT_EQ(a.control, c.control) << c.base << " + 2 x " << c.m;
    EXPECT_EQ(a.offset, c.offset);
    EXPECT_EQ(a.tick(c.in), c.out) << c.in;
  }
}

TEST(Amplifier, TheFinalStageAsMakeBuildsItTurnsSilenceInto32512) {
  const uint32_t times[5] = {0, 0, 0, 0, 0};
  const uint16_t levels[5] = {255 << 8, 255 << 8, 255 << 8, 255 << 8, 255 << 8};
  Envelope env(1, FULL_GAIN, times, levels);
  Amplifier amp(0xFE00, 0xFE00);
  amp.base = 0;
  amp.addInput(&env, 0x7FFF);
  stepStage(env, 0);
  EXPECT_EQ(env.output, 65024);
  stepStage(amp, 32768);
  EXPECT_EQ(amp.control, 65022);  // 2 x ((65024 x 32767) >> 16)
  EXPECT_EQ(amp.output, 32512);   // 32768 scaled by the gain 65024
  stepStage(amp, 65535);
  // (65535 x 65022) >> 16 + 257 = 65278, scaled by 65024.
  EXPECT_EQ(amp.output, 64768);
}

}  // namespace
}  // namespace quenor
