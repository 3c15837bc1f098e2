#include "engine/driven_sine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "engine/filters.h"

namespace quenor {
namespace {

using drivensine::exactSample;
using drivensine::sineOfQuarterTurns;

// sin(t x pi/2) in extended precision: its own error (about 1e-19) is far below the bound.
long double referenceSine(double t) {
  const long double halfPi = 1.570796326794896619231321691639751442L;
  return std::sin(static_cast<long double>(t) * halfPi);
}

TEST(DrivenSine, PolynomialStaysWithinItsBoundOverAQuarterTurnEitherSide) {
  // 2^22 + 1 evenly spaced points on 0 ... 1 (the polynomial is odd term for term, so -t gives
  // exactly minus its value), and the reduction tested below brings every s there.
  constexpr int STEPS = 1 << 22;
  long double worst = 0;
  for (int i = 0; i <= STEPS; ++i) {
    const double t = static_cast<double>(i) / STEPS;
    const long double error = std::fabs(sineOfQuarterTurns(t) - referenceSine(t));
    if (error > worst) worst = error;
    ASSERT_EQ(sineOfQuarterTurns(-t), -sineOfQuarterTurns(t)) << t;
  }
  EXPECT_LE(worst, drivensine::POLYNOMIAL_ERROR);
  // The bound is the series' remainder at the end of the range, not a loose guess.
  EXPECT_GT(worst, drivensine::POLYNOMIAL_ERROR / 2);
}

TEST(DrivenSine, WholePeriodsAndTheFoldAreExact) {
  // Every s in range lands exactly on a t of the same sine: s and s - 4k give the same value
  // (s - 4k is exact for the s here), and so do s and 2 - s, s and -2 - s (exact for 1 <= |s| <=
  // 3).
  std::mt19937_64 random(31);
  std::uniform_real_distribution<double> quarter(-1.0, 1.0);
  for (int n = 0; n < 20000; ++n) {
    const double t = quarter(random);
    for (double k : {1.0, -1.0, 7.0, -13.0, 100.0, -255.0, 255.0}) {
      const double s = t + 4 * k;  // rounded when k is large: the sine follows the rounded s
      ASSERT_EQ(sineOfQuarterTurns(s), sineOfQuarterTurns(s - 4 * k)) << s;
    }
    const double above = 2.0 - t, below = -2.0 - t;
    ASSERT_EQ(sineOfQuarterTurns(above), sineOfQuarterTurns(2.0 - above)) << t;
    ASSERT_EQ(sineOfQuarterTurns(below), sineOfQuarterTurns(-2.0 - below)) << t;
  }
}

// The library path for s and drivenSample must agree; reports s on the first difference.
::testing::AssertionResult sameSample(double s) {
  const uint16_t fast = drivenSample(s);
  const uint16_t exact = exactSample(s);
  if (fast == exact) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "s = " << s << ": " << fast << " instead of " << exact;
}

TEST(DrivenSine, EverySampleStepsEdgeGivesTheLibrarySample) {
  // For each of the 65535 sample values k = 1 ... 65535, the mixes s where sin(s x pi/2) x
  // 32767 + 32768 crosses k: on the rising quarter, its mirror on the falling one, and both a
  // whole number of periods away across the range. Around each, the next 40 doubles either side
  // and points 1e-12 ... 1e-7 apart, where the polynomial alone could truncate the other way.
  const double offsets[] = {1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7};
  const double periods[] = {0, 4, -4, -100, 252, -1020};
  int checked = 0;
  for (int k = 1; k <= 65535; ++k) {
    const double ratio = (k - 32768) / 32767.0;
    const double rising = std::asin(ratio) / 1.5707963267948966;
    for (double crossing : {rising, 2.0 - rising}) {
      for (double period : periods) {
        const double centre = crossing + period;
        double up = centre, down = centre;
        for (int n = 0; n < 40; ++n) {
          ASSERT_TRUE(sameSample(up));
          ASSERT_TRUE(sameSample(down));
          up = std::nextafter(up, 2048.0);
          down = std::nextafter(down, -2048.0);
        }
        for (double d : offsets) {
          ASSERT_TRUE(sameSample(centre + d));
          ASSERT_TRUE(sameSample(centre - d));
        }
        checked += 80 + 2 * std::size(offsets);
      }
    }
  }
  EXPECT_GT(checked, 65535 * 2 * 6 * 80);
}

TEST(DrivenSine, DenseDrawsAndSpecialValuesGiveTheLibrarySample) {
  std::mt19937_64 random(1);
  // Uniform over the polynomial's whole range and beyond it, and crowded near silence.
  std::uniform_real_distribution<double> wide(-1100.0, 1100.0), narrow(-2.5, 2.5);
  for (int n = 0; n < 2000000; ++n) {
    ASSERT_TRUE(sameSample(wide(random)));
    ASSERT_TRUE(sameSample(narrow(random)));
  }
  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {0.0,
                             -0.0,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::min(),
                             1.0,
                             -1.0,
                             2.0,
                             3.0,
                             -3.0,
                             drivensine::FAST_LIMIT,
                             -drivensine::FAST_LIMIT,
                             std::nextafter(drivensine::FAST_LIMIT, inf),
                             std::nextafter(-drivensine::FAST_LIMIT, -inf),
                             1e300,
                             -1e300,
                             inf,
                             -inf,
                             std::numeric_limits<double>::quiet_NaN()};
  for (double s : specials) EXPECT_TRUE(sameSample(s));
  EXPECT_EQ(drivenSample(inf), 32768);
  EXPECT_EQ(drivenSample(std::numeric_limits<double>::quiet_NaN()), 32768);
  EXPECT_EQ(drivenSample(1.0), 65535);
  EXPECT_EQ(drivenSample(-1.0), 1);
}

// The filter as it always shaped its driven mix: the integrators of advance() and the library
// sine, one frame at a time.
struct LibrarySineFilter {
  explicit LibrarySineFilter(const StateVariableFilter& f)
      : lw(f.lowWeight()),
        bw(f.bandWeight()),
        hw(f.highWeight()),
        damping(f.damping()),
        lowCoef(f.lowCoef()),
        bandCoef(f.bandCoef()) {}
  uint16_t tick(uint16_t input, double drive) {
    double in = input / 32767.0 - 1.0;
    in = drive * in + in;
    low = lowCoef * band + low;
    high = in - low - damping * band;
    band = bandCoef * high + band;
    return exactSample(low * lw + band * bw + high * hw);
  }
  double lw, bw, hw, damping, lowCoef, bandCoef;
  double low = 0, band = 0, high = 0;
};

TEST(DrivenSine, TheDrivenFilterMatchesTheLibrarySineAtEveryDrive) {
  // Every drive the panel sets (1 ... 255) and ones only a file holds, on settings from gentle to
  // ringing hard, fed noise and a full-scale square: the block loop and tick() both give the
  // library sine's samples.
  struct Setting {
    uint16_t cutoff;
    int16_t emphasis, low, band, high;
  };
  const Setting settings[] = {
      {40, 0, 255, 0, 0}, {128, 200, 0, 255, 0}, {255, 256, 100, 60, 155}, {200, 250, 0, 0, 255}};
  std::vector<int16_t> drives;
  for (int pre = 1; pre <= 255; ++pre) drives.push_back(static_cast<int16_t>(pre));
  for (int16_t pre : {-1, -32, -255, 1000, 32767, -32768}) drives.push_back(pre);
  constexpr int FRAMES = 3000;
  std::mt19937 random(7);
  std::vector<uint16_t> input(FRAMES), block(FRAMES);
  for (const Setting& c : settings) {
    for (int16_t pre : drives) {
      for (int f = 0; f < FRAMES; ++f)
        input[f] = f < FRAMES / 2 ? static_cast<uint16_t>(random()) : ((f / 37) & 1 ? 65535 : 0);
      StateVariableFilter blocks(c.cutoff, FULL_GAIN, c.emphasis, c.low, c.band, c.high, pre);
      StateVariableFilter frames(c.cutoff, FULL_GAIN, c.emphasis, c.low, c.band, c.high, pre);
      LibrarySineFilter reference(blocks);
      blocks.stepBlock(FRAMES, nullptr, input.data(), block.data());
      for (int f = 0; f < FRAMES; ++f) {
        // tick() gives the shaped sample; the block loop scales it by the gain, 65535 / 65536.
        const uint16_t expected = reference.tick(input[f], pre / 32.0);
        ASSERT_EQ(block[f], mulHigh16(expected, FULL_GAIN))
            << "pre " << pre << ", cut-off " << c.cutoff << ", " << f;
        ASSERT_EQ(frames.tick(input[f]), expected) << "pre " << pre << ", " << f;
      }
    }
  }
}

}  // namespace
}  // namespace quenor
