#include "output/boost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/output/output_sound.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

using testing::OutputSound;
using testing::RecordingSink;

class Boost : public ::testing::Test {
 protected:
  // Lays the values out as consecutive samples (left and right alike), `rest` after them.
  void startWith(const std::vector<uint16_t>& values, uint32_t frames, uint16_t rest = SILENCE) {
    // Must come before the fill, which runs to the sampleCount set here: 5 frames take 10 values,
    // and further ones are dropped.
    sound.start(frames);
    for (uint32_t i = 0; i < sound.r.sampleCount; ++i)
      sound.sample(i) = i < values.size() ? values[i] : rest;
  }
  // A copy, because the passes overwrite the buffer and a pointer into it would compare the result
  // with itself.
  std::vector<uint16_t> samples() {
    return {sound.r.samples(), sound.r.samples() + sound.r.sampleCount};
  }

  RecordingSink sink;
  OutputSound sound;
};

TEST_F(Boost, SineTransferCurve) {
  struct Case {
    uint16_t in;
    uint16_t out;
  };
  const Case cases[] = {
      {32768, 32768},
      {32768 + 10922, 32768 + 32766},  // 65534.99996: full scale at a third of full scale
      {32768 - 10922, 1},              // 1.00004
      {32768 + 21845, 32766},          // back near silence: 32766.43
      {32768 - 21845, 32769},
      {65535, 1},  // full scale comes out at full scale with the opposite sign
      {0, 65534},
      {32769, 32772},  // small signals gain 1.5 pi: 4.71
      {32868, 33239},
  };
  std::vector<uint16_t> in;
  for (const Case& c : cases) in.push_back(c.in);
  // Nine inputs in 5 frames leave a tenth sample at SILENCE, which the curve must not move, as
  // sin(0) is 0.
  startWith(in, 5);

  boostOutput(sound.r);

  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(sound.sample(static_cast<uint32_t>(i)), cases[i].out) << cases[i].in;
  EXPECT_EQ(sound.sample(9), SILENCE);
}

TEST_F(Boost, EveryValueFollowsTheDoublePrecisionCurve) {
  // 32768 frames hold 65536 samples, so index equals value and the whole 16-bit range is covered
  // once.
  sound.start(32768);
  for (uint32_t s = 0; s < 65536; ++s) sound.sample(s) = static_cast<uint16_t>(s);
  boostOutput(sound.r);
  uint32_t mismatches = 0;
  for (uint32_t s = 0; s < 65536; ++s) {
    const double x = static_cast<double>(s) - 32768.0;
    const double y = 32767.0 * std::sin(x * 1.5 * std::numbers::pi / 32767.0) + 32768.0;
    if (sound.sample(s) != static_cast<uint16_t>(y)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(Boost, ProgressInStepsOfTwoPerFiftiethOfTheSamples) {
  sound.start(50);  // 100 samples, a step every 2
  boostOutput(sound.r);
  std::vector<int> expected;
  for (int p = 0; p <= 100; p += 2) expected.push_back(p);
  EXPECT_EQ(sink.percents, expected);
  EXPECT_EQ(sink.events.front(), "status:Boosting output");
  EXPECT_EQ(sink.events.back(), "status:Ready");
}

TEST_F(Boost, OptAmpWorkedExample) {
  // lo 30000, hi 34000: a = 2767, b = 1232, gain = 32512 / 2767 = 11.75.
  startWith({30000, 34000, 32768, 32767, 32769}, 50);

  // The larger side, a, sets the gain, but scaling measures from 32768, one further than a does:
  // 30000 becomes 32768 - 2768 * 11.75 = 244.
  optimizeAmplitude(sound.r);

  EXPECT_EQ(sound.sample(0), 244);    // trunc(244.25)
  EXPECT_EQ(sound.sample(1), 47243);  // trunc(47243.89)
  EXPECT_EQ(sound.sample(2), 32768);
  EXPECT_EQ(sound.sample(3), 32756);  // trunc(32756.25)
  EXPECT_EQ(sound.sample(4), 32779);  // trunc(32779.75)
  std::vector<int> expected;
  for (int p = 0; p <= 100; p += 10) expected.push_back(p);
  EXPECT_EQ(sink.percents, expected);  // 100 samples, a step every 10
  EXPECT_EQ(sink.events.front(), "status:Optimizing amplitude");
  EXPECT_EQ(sink.events.back(), "status:Ready");
}

TEST_F(Boost, OptAmpScalesEveryValueOfItsRangeAsTheDoublePrecisionFormula) {
  // Every value from 32767 - below to 32768 + above, in rising order and then once more
  // reversed, so that each value meets each position in a vector; an odd count leaves a tail.
  // The peak sets the gain; 32512 / below exceeds 255 below 128, where the lowest values fall
  // under 0 and are held there.
  struct Case {
    uint16_t below, above;
  };
  for (const Case c : {Case{1, 0}, Case{0, 3}, Case{100, 37}, Case{126, 126}, Case{127, 5},
                       Case{128, 200}, Case{1000, 999}, Case{12000, 29000}, Case{29500, 100}}) {
    std::vector<uint16_t> values;
    for (uint32_t v = 32767u - c.below; v <= 32768u + c.above; ++v)
      values.push_back(static_cast<uint16_t>(v));
    const std::size_t count = values.size();
    for (std::size_t i = count; i-- > 0;) values.push_back(values[i]);
    values.push_back(SILENCE);  // an odd sample count: the last frame is silent on the left
    startWith(values, static_cast<uint32_t>((values.size() + 1) / 2));
    const double gain = 32512.0 / std::max(c.below, c.above);
    optimizeAmplitude(sound.r);
    for (uint32_t i = 0; i < sound.r.sampleCount; ++i) {
      const uint16_t in = i < values.size() ? values[i] : SILENCE;
      double scaled = (static_cast<double>(in) - 32768.0) * gain + 32768.0;
      scaled = std::clamp(scaled, 0.0, 65535.0);
      ASSERT_EQ(sound.sample(i), static_cast<uint16_t>(scaled))
          << "below " << c.below << " above " << c.above << " sample " << i;
    }
  }
}

TEST_F(Boost, OptAmpLeavesLoudSilentAndOneSidedSoundsAlone) {
  struct Case {
    const char* what;
    std::vector<uint16_t> values;
    uint16_t rest;
    bool scaled;
  };
  // The 29556 and 29557 rows bracket a least gain of 1.1, with `rest` supplying the other side of
  // silence. In the last row a and b are both 0, so no gain can be formed.
  const Case cases[] = {
      {"peak 29556 below silence", {32767 - 29556}, 32768, true},   // gain 1.100014
      {"peak 29557 below silence", {32767 - 29557}, 32768, false},  // gain 1.099976
      {"peak 29556 above silence", {32768 + 29556}, 32767, true},
      {"peak 29557 above silence", {32768 + 29557}, 32767, false},
      {"silence", {}, 32768, false},
      {"all at or above silence", {40000, 65535, 50000}, 32768, false},
      {"all below silence", {0, 30000, 20000, 32700}, 32767, false},
      {"peak 0", {32767, 32768, 32767}, 32768, false},
  };
  for (const Case& c : cases) {
    RecordingSink local;
    startWith(c.values, 20, c.rest);
    const std::vector<uint16_t> before = samples();

    optimizeAmplitude(sound.r);

    EXPECT_EQ(samples() != before, c.scaled) << c.what;
    // The box opens before the scan and closes on every path.
    EXPECT_EQ(local.events.front(), "status:Optimizing amplitude") << c.what;
    EXPECT_EQ(local.events.back(), "status:Ready") << c.what;
    if (!c.scaled) {
      EXPECT_EQ(local.percents, std::vector<int>{0}) << c.what;
    }
  }
}

TEST_F(Boost, OptAmpOfAVeryQuietSoundBelowSilenceClampsAtZero) {
  // a = 100, gain 325.12: 32667 would go to -69.12, which a 16-bit store would wrap to 65467.
  startWith({32667, 32767, 32768, 32700}, 10);
  // When the low side sets the gain, the lowest sample lies a + 1 below 32768, so it passes zero
  // only if the gain exceeds 256, that is for a under 127.
  optimizeAmplitude(sound.r);
  EXPECT_EQ(sound.sample(0), 0);
  EXPECT_EQ(sound.sample(1), 32442);  // trunc(32442.88), in range: unchanged rule
  EXPECT_EQ(sound.sample(2), 32768);
  EXPECT_EQ(sound.sample(3), 10659);  // trunc(32768 - 68 * 325.12) = trunc(10659.84)
}

TEST_F(Boost, BoostThenOptAmpChangesNothingMore) {
  startWith({32768 + 10922, 32768 - 3000, 32768 + 200}, 30);
  boostOutput(sound.r);
  const std::vector<uint16_t> boosted = samples();
  // The boost took 10922 to 32766 above silence, so the gain would be 32512 / 32766 = 0.99, too
  // little to scale. The sample at -3000 keeps the sound two-sided, so the gain alone decides.
  optimizeAmplitude(sound.r);
  EXPECT_EQ(samples(), boosted);
}

}  // namespace
}  // namespace quenor
