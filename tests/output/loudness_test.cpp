// The loudness pass with a scripted meter: the gain it computes and applies, the ceiling, and
// the converted copy the meter is shown.
#include "output/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/byte_io.h"
#include "base/wave_format.h"
#include "tests/output/output_sound.h"

namespace quenor {
namespace {

using testing::OutputSound;

// Answers with scripted measures in turn, the last one again after them (none: it fails), and
// keeps the image it was shown last and the sample width of each.
class ScriptedMeter final : public LoudnessMeter {
 public:
  std::vector<Loudness> answers;
  std::vector<uint8_t> shown;
  std::vector<int> widths;

  std::optional<Loudness> measure(std::span<const uint8_t> file, std::string& error) override {
    shown.assign(file.begin(), file.end());
    widths.push_back(bits());
    if (answers.empty()) {
      error = "no meter here";
      return std::nullopt;
    }
    const Loudness a = answers.front();
    if (answers.size() > 1) answers.erase(answers.begin());
    return a;
  }
  uint16_t channels() const { return getU16(shown.data() + 22); }
  uint32_t rate() const { return getU32(shown.data() + 24); }
  uint16_t bits() const { return getU16(shown.data() + 34); }
  uint32_t dataBytes() const { return getU32(shown.data() + 40); }
};

class LevelLoudness : public ::testing::Test {
 protected:
  void SetUp() override {
    sound.start(1000);
    for (uint32_t k = 0; k < sound.frames(); ++k) {
      sound.left(k) = static_cast<uint16_t>(SILENCE + 1000);
      sound.right(k) = static_cast<uint16_t>(SILENCE - 2000);
    }
    level.meter = &meter;
    level.targetLufs = -16.0;
  }
  OutputSound sound;
  ScriptedMeter meter;
  Levelling level;
};

TEST_F(LevelLoudness, ScalesAroundSilenceToTheTarget) {
  meter.answers = {{-10.0, -6.0}};
  ASSERT_TRUE(levelLoudness(sound.r, 44100, 0, true, true, level));
  EXPECT_TRUE(level.done);
  EXPECT_FALSE(level.heldByCeiling);
  EXPECT_DOUBLE_EQ(level.gainDb, -6.0);
  EXPECT_DOUBLE_EQ(level.reachedLufs, -16.0);
  EXPECT_EQ(meter.widths, std::vector<int>{16});  // 16-bit output: one measure
  // -6 dB is x 0.501187: 1000 -> 501, -2000 -> -1002, rounded to the nearest value.
  EXPECT_EQ(sound.left(0), SILENCE + 501);
  EXPECT_EQ(sound.right(999), SILENCE - 1002);
  // Still the 44.1 kHz internal sound: the output conversion comes after.
  EXPECT_EQ(sound.r.sampleCount, 2000u);
}

TEST_F(LevelLoudness, TheMeterSeesTheSoundAsItWillBeWritten) {
  meter.answers = {{-16.0, -6.0}};
  const std::vector<uint16_t> before(sound.r.samples(), sound.r.samples() + 2000);
  ASSERT_TRUE(levelLoudness(sound.r, 22050, 1, false, false, level));
  // One halving and the mono mix, kept at 16 bits: 500 frames of (1000 - 2000) / 2 - 32767.
  EXPECT_EQ(meter.rate(), 22050u);
  EXPECT_EQ(meter.channels(), 1);
  EXPECT_EQ(meter.bits(), 16);
  ASSERT_EQ(meter.dataBytes(), 1000u);
  EXPECT_EQ(static_cast<int16_t>(getU16(meter.shown.data() + WAVE_HEADER_BYTES)), -500 + 1);
  // Already at the target: nothing changes.
  EXPECT_DOUBLE_EQ(level.gainDb, 0.0);
  EXPECT_EQ(std::vector<uint16_t>(sound.r.samples(), sound.r.samples() + 2000), before);
}

// 8-bit output is measured again as 8-bit at the gain found, and the gain corrected: the
// rounding of a quiet sound to 8 bits moves its loudness.
TEST_F(LevelLoudness, EightBitOutputIsMeasuredAgainAsWritten) {
  meter.answers = {{-10.0, -6.0}, {-16.45, -12.0}};
  ASSERT_TRUE(levelLoudness(sound.r, 44100, 0, true, false, level));
  EXPECT_EQ(meter.widths, (std::vector<int>{16, 8}));
  EXPECT_NEAR(level.gainDb, -5.55, 1e-9);
  EXPECT_NEAR(level.reachedLufs, -16.0, 1e-9);
  EXPECT_FALSE(level.heldByCeiling);
  EXPECT_EQ(sound.left(0), SILENCE + std::lround(1000 * std::pow(10.0, -5.55 / 20)));
}

TEST_F(LevelLoudness, TheTruePeakCeilingHoldsTheGain) {
  struct Row {
    bool sixteenBit;
    std::vector<Loudness> answers;
    double gainDb;  // to -1 dBTP less the room for the output's rounding
  };
  const Row rows[] = {
      {true, {{-20.0, -3.0}}, 1.99},
      // 8-bit: at +1.99 dB the 8-bit sound peaks at -1.03 dBTP, 0.02 dB over -1.05.
      {false, {{-20.0, -3.0}, {-18.2, -1.03}}, 1.97},
  };
  for (const Row& row : rows) {
    SetUp();
    meter.answers = row.answers;
    ASSERT_TRUE(levelLoudness(sound.r, 44100, 0, true, row.sixteenBit, level));
    EXPECT_TRUE(level.heldByCeiling);
    EXPECT_NEAR(level.gainDb, row.gainDb, 1e-9);
    EXPECT_EQ(sound.left(0), SILENCE + std::lround(1000 * std::pow(10.0, row.gainDb / 20)));
  }
}

TEST_F(LevelLoudness, SilenceAndAFailedMeasureLeaveTheSound) {
  const std::vector<uint16_t> before(sound.r.samples(), sound.r.samples() + 2000);
  const double silent = -std::numeric_limits<double>::infinity();
  meter.answers = {{silent, silent}};
  EXPECT_TRUE(levelLoudness(sound.r, 44100, 0, true, false, level));
  EXPECT_TRUE(level.done);
  EXPECT_EQ(level.gainDb, 0.0);
  meter.answers.clear();
  EXPECT_FALSE(levelLoudness(sound.r, 44100, 0, true, true, level));
  EXPECT_FALSE(level.done);
  EXPECT_EQ(level.error, "no meter here");
  EXPECT_EQ(std::vector<uint16_t>(sound.r.samples(), sound.r.samples() + 2000), before);
}

// A measure with a loudness but no peak, or a peak but no loudness (neither comes from a real
// meter), gives no gain: the sound is left as it is.
TEST_F(LevelLoudness, AMeasureWithoutAFiniteFigureLeavesTheSound) {
  const double silent = -std::numeric_limits<double>::infinity();
  const std::vector<uint16_t> before(sound.r.samples(), sound.r.samples() + 2000);
  for (const Loudness& m : {Loudness{-20.0, silent}, Loudness{silent, -3.0}}) {
    meter.answers = {m};
    EXPECT_TRUE(levelLoudness(sound.r, 44100, 0, true, true, level));
    EXPECT_EQ(level.gainDb, 0.0);
    EXPECT_EQ(std::vector<uint16_t>(sound.r.samples(), sound.r.samples() + 2000), before);
  }
}

}  // namespace
}  // namespace quenor
