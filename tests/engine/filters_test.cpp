#include "engine/filters.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/renderer.h"

namespace quenor {
namespace {

struct Range {
  int lo = 65535;
  int hi = 0;
  void add(int v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

TEST(StateVariableFilter, CutOffIsClampedToOneTo255ComparingAsSigned) {
  struct Case {
    uint16_t base;
    int16_t m;
    uint16_t control;
  };
  const Case cases[] = {
      {0, 0, 1},       {64, 0, 64},    {255, 0, 255},  {200, 30, 255},  // 260
      {200, -100, 1},  {200, -150, 1}, {100, 10, 120},                  // two per unit
      {200, 20000, 1},                                                  // 40200 reads negative
      {0xFFFB, 0, 1},  // a cut-off of -5 from a file
      {300, 0, 255},   {1, -1, 1},
  };
  for (const Case& c : cases) {
    StateVariableFilter f(c.base, FULL_GAIN, 0, 255, 0, 0, 0);
    f.modulate(c.m);
    EXPECT_EQ(f.control, c.control) << c.base << " + 2 x " << c.m;
    const double fr = c.control / 255.0;
    EXPECT_EQ(f.bandCoef(), fr);
    EXPECT_EQ(f.lowCoef(), fr * fr);
  }
}

TEST(StateVariableFilter, MixWeightsAndDamping) {
  struct Case {
    int16_t emphasis, low, band, high;
    double lowW, bandW, highW, damping;
  };
  const Case cases[] = {
      {0, 255, 0, 0, 1.0, 0.0, 0.0, 1.4},  // pure low-pass
      {0, 0, 0, 255, 0.0, 0.0, 1.0, 1.4},  // pure high-pass
      {128, 0, 255, 255, 0.0, 1.0, 0.0, 0.7},
      {256, 127, 0, 128, 127 / 255.0, 0.0, 128 / 255.0, 0.0},
  };
  for (const Case& c : cases) {
    StateVariableFilter f(64, FULL_GAIN, c.emphasis, c.low, c.band, c.high, 0);
    EXPECT_DOUBLE_EQ(f.lowWeight(), c.lowW);
    EXPECT_DOUBLE_EQ(f.bandWeight(), c.bandW);
    EXPECT_DOUBLE_EQ(f.highWeight(), c.highW);
    EXPECT_DOUBLE_EQ(f.damping(), c.damping);
    EXPECT_FALSE(f.driven());
  }
  // With low + high = 255 the three weights add up to 1 whatever the band amount.
  for (int16_t band : {0, 1, 60, 128, 254, 255}) {
    StateVariableFilter f(64, FULL_GAIN, 0, 100, band, 155, 0);
    EXPECT_NEAR(f.lowWeight() + f.bandWeight() + f.highWeight(), 1.0, 1e-15) << band;
  }
}

TEST(StateVariableFilter, LowPassesDcHighAndBandBlockIt) {
  struct Case {
    int16_t low, band, high;
    int expected;
  };
  // A constant input of 49152 (x about 0.5) after the filter has settled.
  const Case cases[] = {{255, 0, 0, 49152}, {0, 0, 255, 32768}, {0, 255, 0, 32768}};
  for (const Case& c : cases) {
    StateVariableFilter f(64, FULL_GAIN, 0, c.low, c.band, c.high, 0);
    uint16_t y = 0;
    for (int n = 0; n < 20000; ++n) y = f.tick(49152);
    EXPECT_NEAR(y, c.expected, 1) << c.low << "/" << c.band << "/" << c.high;
  }
}

TEST(StateVariableFilter, FullEmphasisRingsWithoutDecay) {
  // One impulse, then silence: with damping 0 the band output keeps its swing; at emphasis 0 it
  // dies away.
  StateVariableFilter ringing(60, FULL_GAIN, 256, 0, 255, 0, 0);
  StateVariableFilter damped(60, FULL_GAIN, 0, 0, 255, 0, 0);
  Range early, late, dampedLate;
  for (int n = 0; n < 200000; ++n) {
    const uint16_t in = n == 0 ? 65535 : 32768;
    const uint16_t y = ringing.tick(in);
    const uint16_t z = damped.tick(in);
    if (n < 20000) early.add(y);
    if (n >= 180000) {
      late.add(y);
      dampedLate.add(z);
    }
  }
  EXPECT_GT(early.hi - early.lo, 10000);
  EXPECT_EQ(late.lo, early.lo);
  EXPECT_EQ(late.hi, early.hi);
  EXPECT_EQ(dampedLate.lo, 32768);
  EXPECT_EQ(dampedLate.hi, 32768);
}

TEST(StateVariableFilter, UndrivenClipsDrivenFoldsThroughTheSine) {
  // Cut-off 255 (f = 1), pure high-pass, one full-scale sample: high = x = 1.0000305.
  StateVariableFilter plain(255, FULL_GAIN, 0, 0, 0, 255, 0);
  EXPECT_EQ(plain.tick(65535), 65535);  // 65536.0 clipped
  // Pre 32 doubles the input: sin(pi/2 x 2.000061) x 32767 + 32768 = 32764.86.
  StateVariableFilter driven(255, FULL_GAIN, 0, 0, 0, 255, 32);
  EXPECT_TRUE(driven.driven());
  EXPECT_EQ(driven.tick(65535), 32764);

  // A resonant setting fed a loud square: the plain filter clips at both ends, the driven one
  // stays inside 1 ... 65535 however hard it is pushed.
  StateVariableFilter clipping(200, FULL_GAIN, 240, 0, 255, 0, 0);
  StateVariableFilter folding(200, FULL_GAIN, 240, 0, 255, 0, 32);
  Range clipped, folded;
  for (int n = 0; n < 2000; ++n) {
    const uint16_t in = (n / 20) & 1 ? 65535 : 0;
    clipped.add(clipping.tick(in));
    folded.add(folding.tick(in));
  }
  EXPECT_EQ(clipped.lo, 0);
  EXPECT_EQ(clipped.hi, 65535);
  EXPECT_GE(folded.lo, 1);
  EXPECT_LE(folded.hi, 65535);
}

TEST(StateVariableFilter, ARunawayFilterEndsInSilence) {
  // Values from a file: emphasis -32768 makes the damping 180.6, and the filter explodes through
  // infinity to NaN within a few hundred frames. Both output paths then give 32768.
  for (int16_t pre : {int16_t{0}, int16_t{32767}, int16_t{-32768}}) {
    StateVariableFilter f(255, FULL_GAIN, -32768, 0, 255, 0, pre);
    for (int n = 0; n < 1000; ++n) f.tick(n & 1 ? 65535 : 0);
    for (int n = 0; n < 1000; ++n) ASSERT_EQ(f.tick(n & 1 ? 65535 : 0), 32768) << "pre " << pre;
  }
  // Weights from a file far outside 0 ... 255 are no problem either: they only scale the mix.
  StateVariableFilter wild(128, FULL_GAIN, 100, -32768, 32767, 32767, 0);
  Range r;
  for (int n = 0; n < 5000; ++n) r.add(wild.tick((n / 50) & 1 ? 60000 : 5000));
  EXPECT_EQ(r.lo, 0);
  EXPECT_EQ(r.hi, 65535);
}

TEST(SmoothingFilter, SettlesBelowItsInput) {
  SmoothingFilter s(64, FULL_GAIN, 0);
  EXPECT_EQ(s.state(), 32768u);
  EXPECT_EQ(s.control, 64);
  EXPECT_EQ(s.tick(65535), 43006);  // 20479 + 22527
  uint16_t y = 0;
  for (int n = 0; n < 100; ++n) y = s.tick(65535);
  EXPECT_EQ(y, 65527);

  SmoothingFilter t(64, FULL_GAIN, 0);
  EXPECT_EQ(t.tick(32768), 32767);
  EXPECT_EQ(t.tick(32768), 32766);
  for (int n = 0; n < 100; ++n) ASSERT_EQ(t.tick(32768), 32766);

  SmoothingFilter u(64, FULL_GAIN, 0);
  for (int n = 0; n < 100; ++n) y = u.tick(0);
  EXPECT_EQ(y, 0);
}

TEST(SmoothingFilter, CutOffEmphasisAndModulationChangeNothing) {
  SmoothingFilter a(0, FULL_GAIN, 0);
  SmoothingFilter b(255, FULL_GAIN, 256);
  for (int n = 0; n < 500; ++n) {
    b.modulate(static_cast<int16_t>(n * 131));
    const uint16_t in = static_cast<uint16_t>(n * 7919);
    ASSERT_EQ(a.tick(in), b.tick(in));
  }
  EXPECT_EQ(b.control, static_cast<uint16_t>(255 + 499 * 131));
}

}  // namespace
}  // namespace quenor
