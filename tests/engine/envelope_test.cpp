#include "engine/envelope.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/renderer.h"

namespace quenor {
namespace {

struct Shape {
  uint32_t times[5];
  uint16_t levels[5];
};

Envelope make(const Shape& s) { return Envelope(1, FULL_GAIN, s.times, s.levels); }

uint16_t squared(uint32_t level) { return static_cast<uint16_t>((level * level) >> 16); }

TEST(Envelope, AmpDefaultsRampDownFrom255In400Ms) {
  Envelope env = make({{0, 400, 0, 0, 0}, {255 << 8, 0, 0, 0, 0}});
  const uint32_t durations[6] = {0, 17640, 0, 0, 0, 4294967295u};
  const int32_t deltas[6] = {0, -242527, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(env.duration(i), durations[i]) << i;
    EXPECT_EQ(env.deltaOf(i), deltas[i]) << i;
  }
  EXPECT_EQ(env.lengthFrames, 17648u);

  // The first tick lands on 65280 and takes the first step down: 65276 squared.
  EXPECT_EQ(env.tick(0), 65017);
  EXPECT_EQ(env.stage(), 1);
  uint32_t acc = (65280u << 16) - 242527u;
  for (uint32_t n = 2; n <= 17640; ++n) {
    acc -= 242527u;
    ASSERT_EQ(env.tick(0), squared(acc >> 16)) << "tick " << n;
  }
  EXPECT_EQ(acc, 13800u);  // 17640 steps stop just short of 0
  // Then the level lands on 0 and stays there in the hold stage.
  for (int n = 0; n < 20000; ++n) ASSERT_EQ(env.tick(0), 0);
  EXPECT_EQ(env.stage(), 5);
}

TEST(Envelope, ScaledByFullGainLevel255Gives65024) {
  Envelope env = make({{0, 0, 0, 0, 0}, {255 << 8, 255 << 8, 255 << 8, 255 << 8, 255 << 8}});
  stepStage(env, 0);
  EXPECT_EQ(env.output, 65024);
  Envelope half = make({{0, 0, 0, 0, 0}, {0, 0, 0, 0, 128 << 8}});
  EXPECT_EQ(half.tick(0), 16384);  // a quarter of full scale
}

TEST(Envelope, AllTimesZeroPassesThroughEveryStageAtTheFirstTick) {
  Envelope env = make({{0, 0, 0, 0, 0}, {100 << 8, 200 << 8, 50 << 8, 255 << 8, 77 << 8}});
  EXPECT_EQ(env.lengthFrames, 16u);
  for (int n = 0; n < 1000; ++n) ASSERT_EQ(env.tick(0), squared(77 << 8));
  EXPECT_EQ(env.stage(), 5);
}

TEST(Envelope, AllLevelsZeroIsSilentAndLastsTheFirstStage) {
  struct Case {
    uint32_t t0;
    uint32_t length;
  };
  // (durations[0] + 16) with the low four bits cleared: 1 ... 16 frames more.
  const Case cases[] = {{0, 16}, {1, 48}, {10, 448}, {400, 17648}, {2000, 88208}};
  for (const Case& c : cases) {
    Envelope env = make({{c.t0, 2000, 2000, 2000, 2000}, {0, 0, 0, 0, 0}});
    EXPECT_EQ(env.lengthFrames, c.length) << c.t0;
    for (int n = 0; n < 500; ++n) ASSERT_EQ(env.tick(0), 0);
  }
}

TEST(Envelope, LengthCountsTheReleaseAfterTheLastNonZeroLevel) {
  struct Case {
    Shape shape;
    uint32_t length;
  };
  // 10 ms = 441 frames, 20 ms = 882, 30 ms = 1323, 40 ms = 1764, 50 ms = 2205.
  const Case cases[] = {
      {{{10, 20, 30, 40, 50}, {255 << 8, 0, 128 << 8, 0, 0}}, 4416},  // n = 3: 4410 + 16
      {{{10, 20, 30, 40, 50}, {255 << 8, 0, 0, 0, 0}}, 1328},         // n = 1: 1323
      {{{10, 20, 30, 40, 50}, {0, 0, 0, 0, 1}}, 6624},                // n = 4: all, 6615
      {{{10, 20, 30, 40, 50}, {0, 0, 0, 1, 0}}, 6624},                // n = 3 + 1
      {{{2000, 2000, 2000, 2000, 2000}, {1, 1, 1, 1, 1}}, 441008},    // 441000 + 16 = 441016
  };
  for (const Case& c : cases) EXPECT_EQ(make(c.shape).lengthFrames, c.length);
}

TEST(Envelope, TimesOf2000MsGive88200FramesPerStage) {
  Envelope env = make({{2000, 2000, 2000, 2000, 2000}, {255 << 8, 0, 255 << 8, 0, 0}});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(env.duration(i), 88200u);
  EXPECT_EQ(env.deltaOf(0), 48505);   // 65536 x 65280 / 88200 = 48505.56
  EXPECT_EQ(env.deltaOf(1), -48505);  // truncated toward zero
  EXPECT_EQ(env.deltaOf(3), -48505);
}

TEST(Envelope, EachStageLastsExactlyItsDurationAndLandsOnItsLevel) {
  // 1 ms = 44 frames (44.1 truncated), 2 ms = 88.
  Envelope env = make({{1, 2, 0, 1, 0}, {255 << 8, 128 << 8, 64 << 8, 200 << 8, 10 << 8}});
  std::vector<uint16_t> v;
  for (int n = 0; n < 300; ++n) v.push_back(env.tick(0));
  // Frame 44 is the last of stage 0; frame 45 lands on 65280 and steps towards 32768.
  const int32_t d1 = env.deltaOf(1);
  EXPECT_EQ(d1, -24212573);  // 65536 x -32512 / 88
  EXPECT_EQ(v[44], squared(((65280u << 16) + static_cast<uint32_t>(d1)) >> 16));
  // Stage 2 takes no frame: frame 133 lands on 128 << 8 and then on 64 << 8 in the same tick.
  const int32_t d3 = env.deltaOf(3);
  EXPECT_EQ(d3, 51856849);  // 65536 x 34816 / 44
  EXPECT_EQ(v[132], squared(((64u << 24) + static_cast<uint32_t>(d3)) >> 16));
  // After stage 3 (44 frames) the fifth stage is instant: the fifth level holds.
  for (int n = 176; n < 300; ++n) ASSERT_EQ(v[n], squared(10 << 8)) << n;
}

TEST(Envelope, TimesFromAFileAreReadUnsignedAndKeptTo32Bits) {
  // A time of -100 ms widened from 16 bits reads 4294967196: 4294967196 x 44.1 = 189408053343
  // frames, kept to 32 bits: 429492319. The largest time gives 429496685.
  Envelope env = make({{0xFFFFFF9Cu, 0xFFFFFFFFu, 0, 0, 0}, {255 << 8, 0, 0, 0, 0}});
  EXPECT_EQ(env.duration(0), 429492319u);
  EXPECT_EQ(env.duration(1), 429496685u);
  EXPECT_EQ(env.deltaOf(0), 9);  // 65536 * 65280 / 429492319
  EXPECT_EQ(env.lengthFrames, (429492319u + 429496685u + 16u) & ~15u);
  EXPECT_EQ(env.tick(0), 0);
}

TEST(Envelope, SteepRampsWrapTheirDeltaTo32Bits) {
  // 584349292 ms x 44.1 = 25769803777.2 frames, kept to 32 bits: a stage of 1 frame. From 0 to
  // 65535 in one frame the delta 65536 x 65535 = 4294901760 does not fit 32 signed bits; kept to
  // 32 bits it is -65536, which the accumulator (itself modulo 2^32) turns into 65535 << 16.
  Envelope env = make({{584349292u, 0, 0, 0, 0}, {65535, 0, 0, 0, 0}});
  EXPECT_EQ(env.duration(0), 1u);
  EXPECT_EQ(env.deltaOf(0), -65536);
  EXPECT_EQ(env.lengthFrames, 16u);  // 1 frame, then the instant release
  EXPECT_EQ(env.tick(0), 65534);     // 65535 squared
  EXPECT_EQ(env.tick(0), 0);         // the release lands on 0
}

TEST(Envelope, LengthIsLimitedBeforeTheSixteenAreAdded) {
  // 90702948 ms = 4000000006 frames; two of them exceed 32 bits. The sum is limited to
  // 4294967040, so adding 16 cannot wrap.
  Envelope env = make({{90702948u, 90702948u, 0, 0, 0}, {1, 1, 0, 0, 0}});
  EXPECT_EQ(env.duration(0), 4000000006u);
  EXPECT_EQ(env.lengthFrames, 0xFFFFFF10u);
}

TEST(Envelope, ModulationHasNoEffectOnTheOutput) {
  const Shape s{{3, 5, 0, 2, 0}, {255 << 8, 20 << 8, 90 << 8, 0, 0}};
  Envelope a = make(s), b = make(s);
  for (int n = 0; n < 600; ++n) {
    b.modulate(static_cast<int16_t>(n * 97));
    ASSERT_EQ(a.tick(0), b.tick(0));
  }
  EXPECT_EQ(b.control, static_cast<uint16_t>(1 + 599 * 97));
}

}  // namespace
}  // namespace quenor
