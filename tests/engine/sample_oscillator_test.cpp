#include "engine/sample_oscillator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/generator.h"
#include "engine/renderer.h"
#include "tests/soundfiles/sound_file_fixtures.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

using testing::pcm16;
using testing::RecordingSink;
using testing::TempFolder;
using testing::waveBytes;
using testing::WaveSpec;

class SampleOscillatorTest : public ::testing::Test {
 protected:
  // A 16-bit mono file of the given samples at rate.
  std::string wave(std::initializer_list<int16_t> samples, uint32_t rate = 44100,
                   const std::string& name = "s.wav") {
    WaveSpec spec;
    spec.rate = rate;
    spec.data = pcm16(samples);
    return folder_.write(name, waveBytes(spec));
  }
  static std::vector<uint16_t> ticks(SampleOscillator& osc, int n) {
    std::vector<uint16_t> out;
    for (int i = 0; i < n; ++i) out.push_back(osc.tick(0));
    return out;
  }

  RecordingSink sink_;
  TempFolder folder_;
};

// Engine values of the 16-bit samples 0, 1000, -1000: 32767, 33767, 31767.

TEST_F(SampleOscillatorTest, HalfRateFileHoldsEachSampleForTwoFramesInterpolated) {
  SampleOscillator osc(wave({0, 1000, -1000}, 22050), 0, FULL_GAIN);
  EXPECT_EQ(osc.baseIncrement(), 0.5);
  EXPECT_EQ(osc.increment(), 0.5);
  EXPECT_EQ(osc.count(), 3u);
  // The last sample leads back to the first, and the loop starts again at position 0.
  EXPECT_EQ(ticks(osc, 8),
            (std::vector<uint16_t>{32767, 33267, 33767, 32767, 31767, 32267, 32767, 33267}));
  EXPECT_TRUE(sink_.boxes.empty());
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
    SampleOscillator osc(wave({0, 1000, -1000}), c.frq, FULL_GAIN);
    EXPECT_EQ(osc.control, static_cast<uint16_t>(c.frq));
    EXPECT_EQ(osc.increment(), c.increment) << c.frq;
    EXPECT_EQ(ticks(osc, 4), c.expected) << c.frq;
  }
}

TEST_F(SampleOscillatorTest, ModulationIsLinearAndBackwardsStopsAtTheStart) {
  SampleOscillator osc(wave({0, 1000, -1000}), 0, FULL_GAIN);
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
  SampleOscillator osc(wave({1234}, 33000), 700, FULL_GAIN);
  EXPECT_EQ(ticks(osc, 5), std::vector<uint16_t>(5, 1234 + 32767));
}

TEST_F(SampleOscillatorTest, UnloadableFileIsReportedAndSilent) {
  WaveSpec deep;  // 24-bit: loads, but cannot be converted
  deep.blockAlign = 3;
  deep.bits = 24;
  deep.data = {1, 2, 3, 4, 5, 6};
  const std::string paths[] = {folder_.file("absent.wav"), folder_.write("24.wav", waveBytes(deep)),
                               folder_.write("junk.wav", {'R', 'I', 'F', 'F'})};
  for (const std::string& path : paths) {
    sink_.boxes.clear();
    SampleOscillator osc(path, 0, FULL_GAIN);
    EXPECT_EQ(sink_.boxLines(), std::vector<std::string>{"Error|Unable to load .WAV " + path});
    EXPECT_EQ(sink_.boxes[0].flags, 0x2030u);
    EXPECT_EQ(osc.baseIncrement(), 0.0);
    EXPECT_EQ(osc.count(), 0u);
    EXPECT_EQ(ticks(osc, 3), std::vector<uint16_t>(3, 32768));
  }
}

TEST_F(SampleOscillatorTest, EmptyDataChunkIsSilentWithoutABox) {
  SampleOscillator osc(wave({}), 0, FULL_GAIN);
  EXPECT_TRUE(sink_.boxes.empty());
  EXPECT_EQ(osc.count(), 0u);
  EXPECT_EQ(osc.baseIncrement(), 1.0);
  EXPECT_EQ(ticks(osc, 3), std::vector<uint16_t>(3, 32768));
}

TEST_F(SampleOscillatorTest, FoundNextToThePreset) {
  wave({1000}, 44100, "bell.wav");
  SampleOscillator osc("C:\\SOUNDS\\BELL.WAV", 0, FULL_GAIN, folder_.file("X.SYN"));
  EXPECT_TRUE(sink_.boxes.empty());
  EXPECT_EQ(osc.tick(0), 33767);
}

// nSamplesPerSec is whatever the file says: 4294967295 Hz moves about 97391 samples a frame, and
// twice that at "Frq:" 2400. The position stays inside the sample and every value is one the
// interpolation can give.
TEST_F(SampleOscillatorTest, HugeRateStaysBoundedAndDefined) {
  for (int16_t frq : {int16_t{0}, int16_t{2400}, int16_t{-2399}}) {
    SampleOscillator osc(wave({0, 1000, -1000, 7}, 4294967295u), frq, FULL_GAIN);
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
  SampleOscillator osc(wave({32767}), 0, 32768);
  stepStage(osc, 0);
  EXPECT_EQ(osc.output, 65534 / 2);
}

}  // namespace
}  // namespace quenor
