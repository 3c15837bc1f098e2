/*
 * Checks wave tables of 16-bit values and the two oscillators that read them. The first tests fill
 * tables directly and compare single entries or whole ranges, then mix faster copies into them.
 * The later tests build an oscillator, optionally modulate it, and check the chain from control
 * value through pitch step to the 16-bit phase, whose top 12 bits index the table. Many expected
 * outputs are read from the oscillator's own table, so those tests prove the phase arithmetic
 * while the table tests prove the contents.
 */
#include "engine/table_oscillators.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/pitch_tables.h"
#include "engine/renderer.h"

namespace quenor {
namespace {

int zerosIn(const WaveTable& t) {
  return static_cast<int>(std::count(t, t + WAVE_TABLE_SIZE, uint16_t{0}));
}

// Besides the count, each entry is compared, because a correct number of zeros in the wrong places
// would still pass the count. Shape 50 gives exactly 2048, so the rounding up adds nothing there.
TEST(WaveTables, PulseZeroCountIsTheCeilingOfShapeTimes4096Over100) {
  struct Case {
    int16_t shape;
    int zeros;
  };
  // 1 -> ceil(40.96); 99 -> ceil(4055.04). Shapes from a file beyond 0 ... 100 are kept to
  // the table: all zeros, or none.
  const Case cases[] = {{1, 41},     {50, 2048}, {99, 4056},    {100, 4096}, {0, 0},
                        {150, 4096}, {-20, 0},   {32767, 4096}, {-32768, 0}};
  for (const Case& c : cases) {
    WaveTable t;
    fillWaveTable(t, wave::PULSE, c.shape, true);
    EXPECT_EQ(zerosIn(t), c.zeros) << "shape " << c.shape;
    // The zeros come first, the rest is full scale.
    for (int i = 0; i < WAVE_TABLE_SIZE; ++i)
      ASSERT_EQ(t[i], i < c.zeros ? 0 : 65535) << "shape " << c.shape << " entry " << i;
  }
}

// Both directions meet at 32768 in entry 0 and at 0 in entry 2048. They differ in where the jump
// sits: rising goes 65519 to 0 between 2047 and 2048, falling goes 0 to 65535 between 2048 and
// 2049.
TEST(WaveTables, SawRisesFromFiftyForOscillatorsAndTheOtherWayForTheLfo) {
  struct Case {
    int16_t shape;
    bool oscillatorRule;
    bool rising;
  };
  const Case cases[] = {{50, true, true},   {99, true, true},  {49, true, false},
                        {1, true, false},   {49, false, true}, {1, false, true},
                        {50, false, false}, {99, false, false}};
  for (const Case& c : cases) {
    WaveTable t;
    fillWaveTable(t, wave::SAW, c.shape, c.oscillatorRule);
    EXPECT_EQ(t[0], 32768);
    if (c.rising) {
      EXPECT_EQ(t[1], 32783);
      EXPECT_EQ(t[2047], 65519);
      EXPECT_EQ(t[2048], 0);
      EXPECT_EQ(t[4095], 32751);
    } else {
      EXPECT_EQ(t[1], 32752);
      EXPECT_EQ(t[2048], 0);
      EXPECT_EQ(t[2049], 65535);
      EXPECT_EQ(t[4095], 32799);
    }
  }
}

TEST(WaveTables, TriMixesTriangleAndSine) {
  struct Case {
    int16_t shape;
    uint16_t at[8];  // entries 0, 512, 1023, 1024, 1025, 2048, 3072, 4095
  };
  // 0: the pointed wave 2t - sine; 49 and 50: almost a triangle; 99: a sine. 1023 and 1024 hold
  // the same triangle value (the turn repeats 1023/1024).
  const Case cases[] = {
      {0, {32768, 42365, 65471, 65471, 65407, 32704, 128, 32882}},
      {49, {32768, 49015, 65502, 65502, 65469, 32735, 66, 32801}},
      {50, {32768, 49287, 65503, 65503, 65472, 32736, 63, 32798}},
      {99, {32768, 55937, 65534, 65535, 65534, 32768, 1, 32717}},
  };
  const int index[8] = {0, 512, 1023, 1024, 1025, 2048, 3072, 4095};
  // Forward and back: each shape after another one, and the same shape twice in a row.
  for (int pass = 0; pass < 8; ++pass) {
    // The passes run through cases 0, 1, 2, 3, 3, 2, 1, 0. The table is new each time, so a wrong
    // value on the way back would mean that the fill depends on an earlier call.
    const Case& c = cases[pass < 4 ? pass : 7 - pass];
    WaveTable t;
    fillWaveTable(t, wave::TRI, c.shape, true);
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(t[index[k]], c.at[k]) << "shape " << c.shape << " entry " << index[k];
  }
}

TEST(WaveTables, OverlaysMixHalvesOfTheCycleWithFasterCopies) {
  WaveTable t;
  fillWaveTable(t, wave::PULSE, 50, true);
  // Each source is halved before the sum, which keeps it within 16 bits: 65535 / 2 + 65535 / 2 =
  // 65534, and a high half over a low one gives 32767. The overlay changes the table in place, so
  // the plain square is filled again before the next one.
  applyOctaveOverlay(t, 2);
  // The four quarters of a square with its octave.
  const uint16_t quarters[4] = {0, 32767, 32767, 65534};
  for (int i = 0; i < WAVE_TABLE_SIZE; ++i) ASSERT_EQ(t[i], quarters[i / 1024]) << i;

  fillWaveTable(t, wave::PULSE, 50, true);
  applyOctaveOverlay(t, 4);
  const uint16_t eighths[8] = {0, 32767, 0, 32767, 32767, 65534, 32767, 65534};
  for (int i = 0; i < WAVE_TABLE_SIZE; ++i) ASSERT_EQ(t[i], eighths[i / 512]) << i;

  // Three cycles of 1366 entries, the third cut short.
  fillWaveTable(t, wave::PULSE, 50, true);
  // Entry 2048 shows that the fast copy restarts at 1366 and 2732. It reads 3 x (2048 - 1366) =
  // 2046, still in the low half, giving 32767. Plain 3 x 2048 wrapped at 4096 would read entry
  // 2048 and give 65534.
  applyThreeCycleOverlay(t);
  const struct {
    int k;
    uint16_t v;
  } edges[] = {{0, 0},        {682, 0},      {683, 32767},  {1365, 32767}, {1366, 0},
               {2047, 0},     {2048, 32767}, {2049, 65534}, {2731, 65534}, {2732, 32767},
               {3414, 32767}, {3415, 65534}, {4095, 65534}};
  for (const auto& e : edges) EXPECT_EQ(t[e.k], e.v) << e.k;
}

TEST(WaveOscillator, A4HasStep653AndThePhaseMovesBeforeTheRead) {
  WaveOscillator osc(8100, FULL_GAIN, wave::SAW, 50, false, false, false);
  EXPECT_EQ(osc.control, 8100);
  EXPECT_EQ(osc.voice().motion.step(), 653);  // 653 * 44100 / 65536 = 439.4 Hz
  // The second step is set 20 units above the control even though detune is off here; the ticks
  // below use the first phase alone.
  EXPECT_EQ(osc.voice().motion.step2(), pitchTables().step[8120]);
  const WaveTable& t = osc.voice().table;
  // Counting starts at 1 because the first tick already reads at phase 653, entry 40. The cast
  // repeats the 16-bit wrap, first met at n = 101: 65953 becomes 417, entry 26.
  for (uint32_t n = 1; n <= 300; ++n)
    ASSERT_EQ(osc.tick(0), t[static_cast<uint16_t>(n * 653) >> 4]) << n;
}

TEST(WaveOscillator, DetuneMixesASecondPhaseTwentyUnitsHigher) {
  WaveOscillator osc(8100, FULL_GAIN, wave::SAW, 50, false, false, true);
  const uint16_t step2 = osc.voice().motion.step2();
  EXPECT_EQ(step2, pitchTables().step[8120]);
  // If both steps were equal, the mix below could not tell a second phase from the first one read
  // twice.
  EXPECT_NE(step2, 653);
  const WaveTable& t = osc.voice().table;
  for (uint32_t n = 1; n <= 300; ++n) {
    const uint16_t a = t[static_cast<uint16_t>(n * 653) >> 4];
    const uint16_t b = t[static_cast<uint16_t>(n * step2) >> 4];
    ASSERT_EQ(osc.tick(0), a / 2 + b / 2) << n;
  }
}

TEST(WaveOscillator, PitchIsClampedAsUnsigned) {
  struct Case {
    uint16_t base;
    int16_t m;
    uint16_t control;
  };
  // -100 reads as 65436: the highest pitch. 0 and 1 give the lowest.
  const Case cases[] = {{0, -100, 29996},  {65436, 0, 29996}, {0, 0, 2},
                        {0, 1, 2},         {0, 2, 2},         {8000, 100, 8100},
                        {29996, 1, 29996}, {30000, 0, 29996}, {100, -200, 29996}};
  // The sum is taken in 16 bits before the clamp to 2 ... 29996, so 100 - 200 becomes 65436 and
  // lands at the top, not at the bottom.
  for (const Case& c : cases) {
    WaveOscillator osc(c.base, FULL_GAIN, wave::PULSE, 50, false, false, true);
    osc.modulate(c.m);
    EXPECT_EQ(osc.control, c.control) << c.base << " + " << c.m;
    EXPECT_EQ(osc.voice().motion.step(), pitchTables().step[c.control]);
  }
  // At the top the detuned phase reads past the table's end: the entry at 29999.
  WaveOscillator top(29996, FULL_GAIN, wave::SAW, 50, false, false, true);
  EXPECT_EQ(top.voice().motion.step(), 12432);
  EXPECT_EQ(top.voice().motion.step2(), 12432);
}

TEST(WaveOscillator, ModulationFollowsEachNewValue) {
  WaveOscillator osc(7200, FULL_GAIN, wave::SAW, 50, false, false, false);
  // Each amount is added to the base pitch 7200, not to the previous result: 900 twice gives 8100
  // both times, and the final 0 returns to 7200.
  const int16_t amounts[] = {0, 900, 900, -4800, -4800, 0, 5, 0};
  for (int16_t m : amounts) {
    osc.modulate(m);
    EXPECT_EQ(osc.control, 7200 + m);
    EXPECT_EQ(osc.voice().motion.step(), pitchTables().step[7200 + m]);
  }
}

TEST(LfoOscillator, RateRunsTwoOctavesDownAndNegativeSumsThreeOctavesUp) {
  struct Case {
    uint16_t rate;
    int16_t m;
    // Twice the sum of rate and modulation, kept to 16 bits and stored before any clamp: it stays
    // 0 or 30000 even where the step is taken from a limited pitch.
    uint16_t control;
    uint16_t step;
  };
  const Case cases[] = {
      {1, 0, 2, 1},        // StepTable[2] / 4 = 6 / 4
      {0, -1, 65534, 48},  // -2 mirrored to 2: StepTable[2] * 8
      {0, 0, 0, 1},        // p = 0 clamps to 2
      {12, 0, 24, static_cast<uint16_t>(pitchTables().step[24] / 4)},
      {4050, 0, 8100, 653 / 4},
      {0, -4050, 57436, static_cast<uint16_t>(653 * 8)},
      {0, -10000, 45536,
       static_cast<uint16_t>(pitchTables().step[20000] * 8)},  // 99456 kept to 16 bits
      {20000, 0, 40000,
       static_cast<uint16_t>(pitchTables().step[25536] * 8)},  // 40000 reads negative
      {14998, 0, 29996, 12432 / 4},
      {15000, 0, 30000, 12432 / 4},
  };
  // The control is read as signed to choose the branch. Rate 4050 gives 8100 and 653 / 4 = 163;
  // modulation -4050 gives -8100, mirrored to 8100, and 653 * 8 = 5224.
  for (const Case& c : cases) {
    LfoOscillator lfo(c.rate, FULL_GAIN, wave::TRI, 50, false, false);
    lfo.modulate(c.m);
    EXPECT_EQ(lfo.control, c.control) << c.rate << " + " << c.m;
    EXPECT_EQ(lfo.step(), c.step) << c.rate << " + " << c.m;
  }
}

TEST(LfoOscillator, SawStartsAtTheExtremeOfItsRamp) {
  // Rising below 50: the last entry before the wrap is 2047 (65519), phase 16 x 2047.
  LfoOscillator rising(1, FULL_GAIN, wave::SAW, 49, false, false);
  EXPECT_EQ(rising.phase(), 32752);
  EXPECT_EQ(rising.table()[2047], 65519);
  EXPECT_EQ(rising.table()[2048], 0);
  // Falling from 50: 2048 holds 0, phase 16 x 2048.
  LfoOscillator falling(1, FULL_GAIN, wave::SAW, 50, false, false);
  EXPECT_EQ(falling.phase(), 32768);
  EXPECT_EQ(falling.table()[2048], 0);
  EXPECT_EQ(falling.table()[2049], 65535);
  // Rate 1 steps by 1: the phase reaches the next table entry after 16 ticks.
  for (int n = 1; n < 16; ++n) ASSERT_EQ(rising.tick(0), 65519);
  EXPECT_EQ(rising.tick(0), 0);
  for (int n = 1; n < 16; ++n) ASSERT_EQ(falling.tick(0), 0);
  EXPECT_EQ(falling.tick(0), 65535);

  LfoOscillator tri(1, FULL_GAIN, wave::TRI, 50, false, false);
  EXPECT_EQ(tri.phase(), 0);
}

TEST(LfoOscillator, TwoOctavesUpIsFactorFourOrTwoAfterTheOctave) {
  WaveTable expected;
  fillWaveTable(expected, wave::PULSE, 50, false);
  applyOctaveOverlay(expected, 4);
  LfoOscillator up2(10, FULL_GAIN, wave::PULSE, 50, false, true);
  EXPECT_TRUE(std::equal(expected, expected + WAVE_TABLE_SIZE, up2.table()));

  fillWaveTable(expected, wave::PULSE, 50, false);
  applyOctaveOverlay(expected, 2);
  // The second call mixes a table that is already mixed, so the result is not that of factor 4.
  // Entry 1024 becomes about 32766 here, while a single overlay of 4 leaves it at 0.
  applyOctaveOverlay(expected, 2);
  LfoOscillator both(10, FULL_GAIN, wave::PULSE, 50, true, true);
  EXPECT_TRUE(std::equal(expected, expected + WAVE_TABLE_SIZE, both.table()));
}

TEST(LfoOscillator, FileWaveCodeGivesAStillLfo) {
  // Run with both octave flags off and both on: overlays of an all-zero table must leave it all
  // zero. The output rests at 0, not at the middle value 32768.
  for (bool up : {false, true}) {
    LfoOscillator lfo(500, FULL_GAIN, wave::FILE, 50, up, up);
    EXPECT_EQ(zerosIn(lfo.table()), WAVE_TABLE_SIZE);
    for (int n = 0; n < 5000; ++n) ASSERT_EQ(lfo.tick(0), 0);
  }
}

}  // namespace
}  // namespace quenor
