/*
 * Checks the wave table that a HarmonicOscillator builds from sixteen levels and two octave
 * switches, then how it plays that table. Expected tables come from a sine computed here or from
 * entries worked out beforehand. The last test follows phase, detuning and pitch modulation
 * through successive calls, so its ticks and modulations depend on their order.
 */
#include "engine/harmonic_oscillator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/pitch_tables.h"

namespace quenor {
namespace {

using Levels = std::array<int16_t, 16>;

// The other fifteen levels are zero. A level of 1 is already full scale, since levels are weighed
// against their sum: 1 / 1.
const Levels SINE = {1};

// Copies the table, so that == compares entries rather than pointers.
std::vector<uint16_t> tableOf(const HarmonicOscillator& osc) {
  return {osc.voice().table, osc.voice().table + WAVE_TABLE_SIZE};
}

std::vector<uint16_t> sineTable() {
  std::vector<uint16_t> sine;
  // The cast drops the fraction, and the sum stays within 1 ... 65535: index 3072 gives -32767 +
  // 32768 = 1.
  for (int i = 0; i < WAVE_TABLE_SIZE; ++i)
    sine.push_back(static_cast<uint16_t>(std::sin(i * TABLE_ANGLE) * 32767 + 32768));
  return sine;
}

TEST(HarmonicOscillator, FundamentalAloneIsTheSineTable) {
  HarmonicOscillator osc(6000, FULL_GAIN, SINE, false, false, false);
  const auto table = tableOf(osc);
  EXPECT_EQ(table, sineTable());
  EXPECT_EQ(table[0], 32768);
  EXPECT_EQ(table[256], 45307);
  EXPECT_EQ(table[1024], 65535);
  EXPECT_EQ(table[2048], 32768);
  EXPECT_EQ(table[3072], 1);
}

TEST(HarmonicOscillator, TablesFromLevels) {
  struct Case {
    const char* name;
    Levels levels;
    // An overlay averages each entry with the one at 2 or 4 times its index, halving before
    // adding: +1 oct at 512 is 55937 / 2 + 65535 / 2 = 60735.
    bool octaveUp, twoOctavesUp;
    std::vector<std::pair<int, uint16_t>> entries;  // index, value
  };
  // Each harmonic adds its sine entry, offset included, times level / sum. For 1, 2, 3 entry 0
  // runs 5461, 16383, 32767. A sum of 0 or -5 leaves the levels undivided: -5 x 65535 keeps 5 in
  // 16 bits.
  const Case cases[] = {
      // Sixteen 0 levels add nothing: the table is silence, with the octave overlays too.
      {"all zero", {}, false, false, {{0, 32768}, {1024, 32768}, {3072, 32768}}},
      {"all zero, +1 and +2 oct", {}, true, true, {{0, 32768}, {700, 32768}}},
      // Each harmonic at a = 0.5, truncated after each one is added.
      {"50, 50",
       {50, 50},
       false,
       false,
       {{0, 32768}, {512, 60735}, {1024, 49151}, {2048, 32768}, {3072, 16384}}},
      {"second harmonic alone", {0, 1}, false, false, {{0, 32768}, {256, 55937}, {512, 65535}}},
      {"1, 2, 3", {1, 2, 3}, false, false, {{0, 32767}, {100, 44176}, {700, 45417}, {3000, 45224}}},
      {"+1 oct", SINE, true, false, {{256, 50621}, {512, 60735}}},
      {"+2 oct: factor 4", SINE, false, true, {{256, 55420}, {512, 44352}}},
      {"+1 and +2 oct: factor 2 twice", SINE, true, true, {{256, 55677}, {512, 54942}}},
      // Levels from a file are not limited: every sum is kept to 16 bits.
      {"huge and negative",
       {32767, -32767},
       false,
       false,
       {{0, 0}, {1, 50}, {512, 9598}, {1024, 1}}},
      {"negative", {-5}, false, false, {{0, 32768}, {1, 32518}, {512, 47995}, {1024, 5}}},
  };
  for (const Case& c : cases) {
    HarmonicOscillator osc(6000, FULL_GAIN, c.levels, c.octaveUp, c.twoOctavesUp, false);
    const auto table = tableOf(osc);
    for (auto [i, v] : c.entries) EXPECT_EQ(table[i], v) << c.name << " [" << i << "]";
    // Selected by name: renaming these cases would drop the whole-table check.
    if (std::string(c.name).starts_with("all zero")) {
      EXPECT_EQ(table, std::vector<uint16_t>(WAVE_TABLE_SIZE, 32768)) << c.name;
    }
  }
}

TEST(HarmonicOscillator, TicksAndModulatesAsTheWaveOscillator) {
  HarmonicOscillator plain(8100, FULL_GAIN, SINE, false, false, false);
  EXPECT_EQ(plain.control, 8100);
  EXPECT_EQ(plain.voice().motion.step(), 653);
  const auto sine = sineTable();
  EXPECT_EQ(plain.tick(0), sine[653 >> 4]);  // the phase moves before the read
  EXPECT_EQ(plain.tick(0), sine[1306 >> 4]);

  HarmonicOscillator detuned(8100, FULL_GAIN, SINE, false, false, true);
  const uint16_t step2 = pitchTables().step[8120];
  EXPECT_EQ(detuned.voice().motion.step2(), step2);
  // Each voice is halved separately, so two odd entries lose 1 in total.
  EXPECT_EQ(detuned.tick(0), sine[653 >> 4] / 2 + sine[step2 >> 4] / 2);

  plain.modulate(-8200);  // 8100 - 8200 = -100 reads as 65436: the highest pitch
  EXPECT_EQ(plain.control, 29996);
  // Amounts apply to the base 8100, not to the last control: this gives 0, raised to 2.
  plain.modulate(-8100);
  EXPECT_EQ(plain.control, 2);
  plain.modulate(100);
  EXPECT_EQ(plain.control, 8200);
  EXPECT_EQ(plain.voice().motion.step(), pitchTables().step[8200]);
}

}  // namespace
}  // namespace quenor
