#include "engine/sample_oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/byte_io.h"
#include "engine/generator.h"

namespace quenor {
namespace {

class SampleOscillatorTest : public ::testing::Test {
 protected:
  // An oscillator on the engine samples of the given 16-bit samples (v + 32767) at rate.
  static SampleOscillator samples(std::initializer_list<int16_t> values, uint32_t rate,
                                  int16_t rateOffset, uint16_t gain = FULL_GAIN) {
    SampleBlock block(static_cast<uint8_t*>(std::malloc(2 * values.size() + SAMPLE_BLOCK_SLACK)));
    uint32_t count = 0;
    for (int16_t v : values)
      putU16(block.get() + 2 * count++, static_cast<uint16_t>(static_cast<uint16_t>(v) + 32767u));
    return SampleOscillator(std::move(block), count, rate, rateOffset, gain);
  }
  static std::vector<uint16_t> ticks(SampleOscillator& osc, int n) {
    std::vector<uint16_t> out;
    for (int i = 0; i < n; ++i) out.push_back(osc.tick(0));
    return out;
  }
};

// Engine values of the 16-bit samples 0, 1000, -1000: 32767, 33767, 31767.

TEST_F(SampleOscillatorTest, HalfRateFileHoldsEachSampleForTwoFramesInterpolated) {
  SampleOscillator osc = samples({0, 1000, -1000}, 22050, 0, FULL_GAIN);
  EXPECT_EQ(osc.baseIncrement(), 0.5);
  EXPECT_EQ(osc.increment(), 0.5);
  EXPECT_EQ(osc.count(), 3u);
  // The last sample leads back to the first, and the loop starts again at position 0.
  EXPECT_EQ(ticks(osc, 8),
            (std::vector<uint16_t>{32767, 33267, 33767, 32767, 31767, 32267, 32767, 33267}));
}

TEST_F(SampleOscillatorTest, SpeedFollowsFrq) {
  struct Case {
    int16_t frq;
    double increment;
    std::vector<uint16_t> expected;
  };
  const Case cases[] = {
      {0, 1.0, {32767, 33767, 31767, 32767}},
      {2400, 2.0, {32767, 31767, 33767, 32767}},   // every second sample, wrapping
      {-2400, 0.0, {32767, 32767, 32767, 32767}},  // stands on the first sample
      {-1200, 0.5, {32767, 33267, 33767, 32767}},
  };
  for (const Case& c : cases) {
    SampleOscillator osc = samples({0, 1000, -1000}, 44100, c.frq, FULL_GAIN);
    EXPECT_EQ(osc.control, static_cast<uint16_t>(c.frq));
    EXPECT_EQ(osc.increment(), c.increment) << c.frq;
    EXPECT_EQ(ticks(osc, 4), c.expected) << c.frq;
  }
}

TEST_F(SampleOscillatorTest, ModulationIsLinearAndBackwardsStopsAtTheStart) {
  SampleOscillator osc = samples({0, 1000, -1000}, 44100, 0, FULL_GAIN);
  osc.modulate(1200);
  EXPECT_EQ(osc.increment(), 1.5);
  EXPECT_EQ(osc.control, 1200);
  osc.tick(0);
  EXPECT_EQ(osc.position(), 1.5);
  osc.modulate(-4800);  // v = -4800: one sample a frame backwards, then held at 0
  EXPECT_EQ(osc.increment(), -1.0);
  EXPECT_EQ(osc.tick(0), 32767);  // (33767 + 31767) / 2 from position 1.5
  EXPECT_EQ(osc.position(), 0.5);
  osc.tick(0);
  EXPECT_EQ(osc.position(), 0.0);
  EXPECT_EQ(ticks(osc, 2), (std::vector<uint16_t>{32767, 32767}));
}

TEST_F(SampleOscillatorTest, SingleSampleIsHeld) {
  SampleOscillator osc = samples({1234}, 33000, 700, FULL_GAIN);
  EXPECT_EQ(ticks(osc, 5), std::vector<uint16_t>(5, 1234 + 32767));
}

TEST_F(SampleOscillatorTest, NoSamplesIsSilent) {
  SampleOscillator unloaded(nullptr, 0, 44100, 0, FULL_GAIN);
  EXPECT_EQ(unloaded.baseIncrement(), 0.0);
  EXPECT_EQ(unloaded.count(), 0u);
  EXPECT_EQ(ticks(unloaded, 3), std::vector<uint16_t>(3, 32768));

  SampleOscillator empty = samples({}, 44100, 0);
  EXPECT_EQ(empty.count(), 0u);
  EXPECT_EQ(empty.baseIncrement(), 1.0);
  EXPECT_EQ(ticks(empty, 3), std::vector<uint16_t>(3, 32768));
}

// nSamplesPerSec is whatever the file says: 4294967295 Hz moves about 97391 samples a frame, and
// twice that at "Frq:" 2400. The position stays inside the sample and every value is one the
// interpolation can give.
TEST_F(SampleOscillatorTest, HugeRateStaysBoundedAndDefined) {
  for (int16_t frq : {int16_t{0}, int16_t{2400}, int16_t{-2399}}) {
    SampleOscillator osc = samples({0, 1000, -1000, 7}, 4294967295u, frq, FULL_GAIN);
    EXPECT_DOUBLE_EQ(osc.baseIncrement(), 4294967295.0 / 44100.0);
    for (int n = 0; n < 1000; ++n) {
      const uint16_t v = osc.tick(0);
      ASSERT_TRUE(std::isfinite(osc.position()));
      ASSERT_GE(osc.position(), 0.0);
      ASSERT_LT(osc.position(), 4.0);
      ASSERT_GE(v, 31767);
      ASSERT_LE(v, 33767);
    }
  }
}

TEST_F(SampleOscillatorTest, GainScalesTheOutputInTheRenderStep) {
  SampleOscillator osc = samples({32767}, 44100, 0, 32768);
  stepStage(osc, 0);
  EXPECT_EQ(osc.output, 65534 / 2);
}

}  // namespace
}  // namespace quenor
