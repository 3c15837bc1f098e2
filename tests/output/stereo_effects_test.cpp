#include "output/stereo_effects.h"
#include "base/ids.h"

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

class StereoEffects : public ::testing::Test {
 protected:
  // Left samples from a fixed pseudo-random sequence; right samples set to a value no effect
  // produces by accident, to show that every one is written.
  void startNoisy(uint32_t frames) {
    sound.start(frames);
    uint32_t seed = 99;
    for (uint32_t k = 0; k < frames; ++k) {
      seed = seed * 1103515245u + 12345u;
      sound.left(k) = static_cast<uint16_t>(seed >> 16);
      sound.right(k) = 12345;
    }
    rendered.assign(frames, 0);
    for (uint32_t k = 0; k < frames; ++k) rendered[k] = sound.left(k);
  }
  void apply(EffectRoutine routine) { routine(sound.r, 44100, 2, 16); }

  RecordingSink sink;
  OutputSound sound;
  std::vector<uint16_t> rendered;  // the left channel as rendered
};

TEST(StereoEffectTable, EntersTheSixIds) {
  SampleBuffer buffer;
  Renderer r(buffer.bytes(), SAMPLE_BUFFER_FRAMES);
  enterStereoEffects(r.effects);
  EXPECT_EQ(r.effects.find(effect::OFF), &copyLeftToRight);
  EXPECT_EQ(r.effects.find(effect::PAN), &addPan);
  EXPECT_EQ(r.effects.find(effect::WIDE), &addWidth);
  EXPECT_EQ(r.effects.find(effect::CHORUS), &addChorus);
  EXPECT_EQ(r.effects.find(effect::DELAY), &addDelay);
  EXPECT_EQ(r.effects.find(effect::FLANGE), &addFlange);
  EXPECT_EQ(r.effects.find(effect::ECHO), &addEcho);
  EXPECT_EQ(r.effects.find(3099), nullptr);
}

struct Named {
  EffectRoutine routine;
  const char* caption;
};
const Named EFFECTS[] = {{addPan, "Adding pan"},       {addWidth, "Adding width"},
                         {addChorus, "Adding chorus"}, {addDelay, "Adding delay"},
                         {addFlange, "Adding flange"}, {addEcho, "Adding echo"}};

TEST_F(StereoEffects, CaptionsAndProgressSteps) {
  for (const Named& e : EFFECTS) {
    RecordingSink local;
    startNoisy(12000);  // N / 50 = 480 frames per step
    apply(e.routine);

    const bool echo = e.routine == addEcho;
    std::vector<int> expected;
    for (int p = 0; p <= 100; p += echo ? 2 : 4) expected.push_back(p);  // 25 steps, Echo 50
    EXPECT_EQ(local.percents, expected) << e.caption;
    EXPECT_EQ(local.events.front(), std::string("status:") + e.caption);
    EXPECT_EQ(local.events.back(), "status:Ready") << e.caption;
  }
}

TEST_F(StereoEffects, ShortSoundsNeverStep) {
  // Under 25 frames N / 50 is 0, which the counter never equals once incremented.
  for (uint32_t frames : {0u, 1u, 24u}) {
    for (const Named& e : EFFECTS) {
      RecordingSink local;
      startNoisy(frames);
      apply(e.routine);
      const bool fixedDelay = e.routine == addWidth || e.routine == addDelay;
      if (fixedDelay) {
        EXPECT_TRUE(local.events.empty()) << e.caption;  // too short for the delay: no box
      } else {
        EXPECT_EQ(local.percents, std::vector<int>{0}) << e.caption << " " << frames;
        EXPECT_EQ(local.events.back(), "status:Ready") << e.caption;
      }
    }
  }
}

TEST_F(StereoEffects, PanSweepsFromRightToLeft) {
  const uint32_t frames = 1000;
  sound.start(frames);
  for (uint32_t k = 0; k < frames; ++k) sound.left(k) = 65535;
  apply(addPan);

  EXPECT_EQ(sound.left(0), 32768);
  EXPECT_EQ(sound.right(0), 65535);
  EXPECT_NEAR(sound.left(500), 32768 + 32767 * 0.5, 1.0);
  EXPECT_NEAR(sound.right(500), 32768 + 32767 * 0.5, 1.0);
  EXPECT_NEAR(sound.left(frames - 1), 32768 + 32767 * 0.999, 1.0);  // pos (F - 1) / F
  EXPECT_NEAR(sound.right(frames - 1), 32768 + 32767 * 0.001, 1.0);
  for (uint32_t k = 1; k < frames; ++k) {
    ASSERT_GE(sound.left(k), sound.left(k - 1)) << k;
    ASSERT_LE(sound.right(k), sound.right(k - 1)) << k;
    const int sum = (sound.left(k) - 32768) + (sound.right(k) - 32768);
    ASSERT_TRUE(sum == 32767 || sum == 32766) << k;  // two truncations of one split
  }
}

TEST_F(StereoEffects, FixedDelaysAtTheirShortestLengths) {
  struct Case {
    EffectRoutine routine;
    uint32_t delay;
  };
  const Case cases[] = {{addWidth, 176}, {addDelay, 1322}};
  for (const Case& c : cases) {
    // As long as the delay: all right samples silent, and no progress box.
    {
      RecordingSink local;
      startNoisy(c.delay);
      apply(c.routine);
      EXPECT_TRUE(local.events.empty()) << c.delay;
    }
    for (uint32_t k = 0; k < c.delay; ++k) {
      ASSERT_EQ(sound.right(k), SILENCE) << c.delay << " frame " << k;
      ASSERT_EQ(sound.left(k), rendered[k]);
    }
    // One frame longer: only the last right sample sounds, and it is the first left one.
    {
      RecordingSink local;
      startNoisy(c.delay + 1);
      apply(c.routine);
      EXPECT_FALSE(local.events.empty()) << c.delay;
    }
    for (uint32_t k = 0; k < c.delay; ++k) ASSERT_EQ(sound.right(k), SILENCE) << k;
    EXPECT_EQ(sound.right(c.delay), rendered[0]);
    for (uint32_t k = 0; k <= c.delay; ++k) ASSERT_EQ(sound.left(k), rendered[k]);
    // Longer still: the right channel is the left, delay frames late.
    startNoisy(3000);
    apply(c.routine);
    for (uint32_t k = c.delay; k < 3000; ++k) ASSERT_EQ(sound.right(k), rendered[k - c.delay]);
  }
}

TEST_F(StereoEffects, ChorusReadsTheLeftThroughASweptDelay) {
  startNoisy(100);
  sound.left(1) = 32768 + 1000;
  sound.left(2) = 32768 + 2000;
  sound.left(99) = 40000;
  rendered[1] = sound.left(1);
  rendered[2] = sound.left(2);
  rendered[99] = sound.left(99);
  apply(addChorus);

  for (uint32_t k = 0; k < 100; ++k) ASSERT_EQ(sound.left(k), rendered[k]) << k;
  EXPECT_EQ(sound.right(0), rendered[0]);  // pos 0
  EXPECT_EQ(sound.right(1), rendered[1]);  // pos 1
  // pos 1.999999: 0.000001 * 1000 + 0.999999 * 2000 = 1999.999, truncated.
  EXPECT_EQ(sound.right(2), 32768 + 1999);
  // Frame 98 reads at about 97.995; frame 99 at about 98.995, one of the last two frames.
  EXPECT_NE(sound.right(98), SILENCE);
  EXPECT_EQ(sound.right(99), SILENCE);
}

TEST_F(StereoEffects, FlangeOpeningFramesAndRightDelay) {
  startNoisy(2000);
  sound.left(44) = 32768 + 1001;  // the comb reads the silenced frames 0 and 1: y = 0.5 c
  sound.left(45) = 32768 - 1001;
  apply(addFlange);

  for (uint32_t k = 0; k < 44; ++k) {
    ASSERT_EQ(sound.left(k), SILENCE) << k;
    ASSERT_EQ(sound.right(k), SILENCE) << k;
  }
  EXPECT_EQ(sound.left(44), 32768 + 500);  // trunc(33268.5)
  EXPECT_EQ(sound.left(45), 32768 - 501);  // trunc(32267.5)
  // Silent up to frame 131, then the processed left 132 frames back, whose first 44 frames
  // are silent too.
  for (uint32_t k = 0; k < 176; ++k) ASSERT_EQ(sound.right(k), SILENCE) << k;
  EXPECT_EQ(sound.right(176), sound.left(44));
  for (uint32_t k = 132; k < 2000; ++k) ASSERT_EQ(sound.right(k), sound.left(k - 132)) << k;
}

TEST_F(StereoEffects, FlangeFoldsOvershootsInsteadOfWrapping) {
  // A full-scale square wave whose half period matches the comb's 44-frame lag: the feedback
  // adds up to about 1.25 times full scale, so the fold is in constant use.
  const uint32_t frames = 2000;
  sound.start(frames);
  auto high = [](uint32_t k) { return k >= 44 && ((k - 44) / 44) % 2 == 0; };
  for (uint32_t k = 0; k < frames; ++k) sound.left(k) = high(k) ? 65535 : 1;
  apply(addFlange);

  double largestUnfolded = 0;
  for (uint32_t k = 88; k < frames; ++k) {
    const int y = sound.left(k) - 32768;
    // Folding keeps the sign; a wrapped value would land on the other side of silence.
    ASSERT_TRUE(high(k) ? y > 0 : y < 0) << k << " " << sound.left(k);
    ASSERT_GE(sound.left(k), 1u);
    // The comb's linear output, near enough: the read position lags by 44 frames less a
    // fraction that stays below 0.3 frames over this length.
    const double unfolded = 0.5 * (high(k) ? 32767 : -32767) - 0.6 * (sound.left(k - 44) - 32768);
    largestUnfolded = std::max(largestUnfolded, std::abs(unfolded));
  }
  EXPECT_GT(largestUnfolded, 34000);
}

// Chorus and Flange as they were first written: one frame after another, the read position
// summed as each frame is done.
void chorusFrameByFrame(std::vector<uint16_t>& s) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  double pos = 0.0, rate = 1.0, drift = -0.000001;
  for (uint32_t k = 0; k < n / 2; ++k) {
    const uint32_t i = static_cast<uint32_t>(pos);
    if (2 * i + 4 < n) {
      const double f = pos - static_cast<double>(i);
      const double a = s[2 * i] - 32768.0, b = s[2 * i + 2] - 32768.0;
      s[2 * k + 1] = static_cast<uint16_t>(static_cast<int32_t>((1.0 - f) * a + f * b + 32768.0));
    } else {
      s[2 * k + 1] = SILENCE;
    }
    pos = pos + rate;
    rate = rate + drift;
    if (rate < 0.99 || rate > 1.01) drift = -drift;
  }
}
void flangeFrameByFrame(std::vector<uint16_t>& s) {
  const uint32_t n = static_cast<uint32_t>(s.size());
  double pos = 0.0, rate = 1.0, drift = 0.00000015;
  for (uint32_t k = 0; k < n / 2; ++k) {
    if (k < 44) {
      s[2 * k] = s[2 * k + 1] = SILENCE;
      continue;
    }
    const uint32_t i = static_cast<uint32_t>(pos);
    if (2 * i + 4 >= n) {
      s[2 * k + 1] = s[2 * k];
    } else {
      const double f = pos - static_cast<double>(i);
      const double a = s[2 * i] - 32768.0, b = s[2 * i + 2] - 32768.0;
      const double d = (1.0 - f) * a + f * b;
      double y = -0.6 * d + 0.5 * (s[2 * k] - 32768.0);
      if (y < -32767.0 || y > 32767.0) y = 32767.0 * std::sin(y * std::numbers::pi / 65535.0);
      s[2 * k] = static_cast<uint16_t>(static_cast<int32_t>(y + 32768.0));
      s[2 * k + 1] = k < 132 ? SILENCE : s[2 * (k - 132)];
    }
    rate = rate + drift;
    pos = pos + rate;
    if (rate < 0.995 || rate > 1.0025) drift = -drift;
  }
}

// The passes work on runs of frames, several frames at once where the processor allows: every
// sample must be the frame-by-frame one, at the sounds' ends, around the read position's turns
// (Chorus every 20,000 frames, Flange every 50,000, where its comb's lag is shortest) and
// through Flange's folds.
TEST_F(StereoEffects, ChorusAndFlangeAreTheFrameByFrameEffects) {
  struct Signal {
    const char* name;
    uint16_t (*left)(uint32_t k, uint32_t& seed);
  };
  const Signal signals[] = {
      {"noise",
       [](uint32_t, uint32_t& seed) {
         seed = seed * 1103515245u + 12345u;
         return static_cast<uint16_t>(seed >> 16);
       }},
      // A full-scale square of 44-frame half periods: Flange's feedback folds all the time.
      {"square", [](uint32_t k, uint32_t&) { return uint16_t(k / 44 % 2 ? 1 : 65535); }},
      {"ramp", [](uint32_t k, uint32_t&) { return static_cast<uint16_t>(k * 7); }},
  };
  struct Effect {
    EffectRoutine routine;
    void (*reference)(std::vector<uint16_t>&);
  };
  const Effect effects[] = {{addChorus, chorusFrameByFrame}, {addFlange, flangeFrameByFrame}};
  for (const Signal& signal : signals) {
    for (uint32_t frames :
         {1u, 2u, 3u, 5u, 44u, 45u, 47u, 131u, 133u, 136u, 141u, 300u, 4097u, 40003u, 120001u}) {
      for (const Effect& effect : effects) {
        sound.start(frames);
        uint32_t seed = 7;
        for (uint32_t k = 0; k < frames; ++k) {
          sound.left(k) = signal.left(k, seed);
          sound.right(k) = 12345;
        }
        std::vector<uint16_t> expected(sound.r.samples(), sound.r.samples() + 2 * frames);
        effect.reference(expected);
        apply(effect.routine);
        for (uint32_t i = 0; i < 2 * frames; ++i)
          ASSERT_EQ(sound.sample(i), expected[i])
              << signal.name << ", " << frames << " frames, sample " << i
              << (effect.routine == addChorus ? " (Chorus)" : " (Flange)");
      }
    }
  }
}

TEST_F(StereoEffects, EchoNeedsMoreThan11024Frames) {
  startNoisy(11024);
  apply(addEcho);
  for (uint32_t k = 0; k < 11024; ++k) {
    ASSERT_EQ(sound.left(k), rendered[k]) << k;
    ASSERT_EQ(sound.right(k), rendered[k]) << k;
  }
}

TEST_F(StereoEffects, EchoScalesToThreeQuartersAndRepeats) {
  // 32768 + 4000 becomes 32768 + 3000 before the first echo; the echo adds a quarter of the
  // processed value 11024 (left) or 11201 (right) frames back: 36768 - 9192 + 35768 / 4.
  for (uint32_t frames : {11025u, 11202u}) {
    sound.start(frames);
    for (uint32_t k = 0; k < frames; ++k) sound.left(k) = 32768 + 4000;
    apply(addEcho);
    for (uint32_t k = 0; k < frames; ++k) {
      ASSERT_EQ(sound.left(k), k < 11024 ? 35768 : 36518) << frames << " left " << k;
      ASSERT_EQ(sound.right(k), k < 11201 ? 35768 : 36518) << frames << " right " << k;
    }
  }
}

TEST_F(StereoEffects, EchoOnSilenceStaysSilent) {
  sound.start(30000);
  for (uint32_t k = 0; k < 30000; ++k) sound.right(k) = 1;
  apply(addEcho);
  for (uint32_t i = 0; i < 60000; ++i) ASSERT_EQ(sound.sample(i), SILENCE) << i;
}

}  // namespace
}  // namespace quenor
