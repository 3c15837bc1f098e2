#include "engine/harmonic_oscillator.h"

#include <algorithm>
#include <iterator>

#include "base/arith.h"
#include "engine/pitch_tables.h"
#include "engine/sample_buffer.h"

namespace quenor {

HarmonicOscillator::HarmonicOscillator(uint16_t pitch, uint16_t gain,
                                       const std::array<int16_t, 16>& levels, bool octaveUp,
                                       bool twoOctavesUp, bool detune)
    : BlockStage(pitch, gain) {
  voice_.detune = detune;
  pitchTables();

  // One sine cycle, values 1 ... 65535.
  const double* sines = sineCycle();
  WaveTable sine;
  for (int i = 0; i < WAVE_TABLE_SIZE; ++i)
    sine[i] = static_cast<uint16_t>(sines[i] * 32767 + 32768);

  double total = 0;
  for (int16_t level : levels) total += level;
  if (total < 1) total = 1;

  // Harmonic j reads the sine j times per cycle, scaled by its share of the total. Levels from a
  // file may be negative or far beyond 0 ... 99: each sum is kept to 16 bits.
  // A design of sixteen 0 levels adds no harmonic: its table is silence, not the empty table's
  // most negative value.
  WaveTable& table = voice_.table;
  if (std::all_of(levels.begin(), levels.end(), [](int16_t h) { return h == 0; }))
    std::fill(std::begin(table), std::end(table), SILENCE);
  for (int j = 1; j <= 16; ++j) {
    const int16_t h = levels[j - 1];
    if (h == 0) continue;
    const double a = h / total;
    int pos = 0;
    for (int i = 0; i < WAVE_TABLE_SIZE; ++i) {
      table[i] = wrapToU16(table[i] + sine[pos] * a);
      pos += j;
      if (pos >= WAVE_TABLE_SIZE) pos -= WAVE_TABLE_SIZE;
    }
  }

  if (octaveUp) applyOctaveOverlay(table, 2);
  if (twoOctavesUp) applyOctaveOverlay(table, octaveUp ? 2 : 4);
  voice_.motion.widePhase = voice_.motion.widePhase2 = 0;
  modulate(1);
  modulate(0);
}

void HarmonicOscillator::modulate(int16_t m) {
  control = voice_.setPitch(static_cast<uint16_t>(base + m), control);
}

}  // namespace quenor
