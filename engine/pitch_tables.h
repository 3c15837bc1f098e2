// The shared pitch tables, indexed by pitch index (hundredths of a semitone, 2400 = C0).
#pragma once

#include <cstdint>

namespace quenor {

constexpr uint16_t PITCH_TABLE_SIZE = 30000;
constexpr uint16_t MIN_PITCH = 2;  // pitch indices are clamped to 2 ... 29996
constexpr uint16_t MAX_PITCH = 29996;
constexpr uint16_t DETUNE_OFFSET = 20;  // the detuned second phase runs 20 pitch units higher

struct PitchTables {
  uint16_t step[PITCH_TABLE_SIZE];    // phase increment per sample, 65536 units a cycle, 44.1 kHz
  uint16_t period[PITCH_TABLE_SIZE];  // samples per cycle
};

// The tables' recipe with the given pow(x, y) and round(x): the program's are made with the
// C library's, by the compiler where it can evaluate them.
template <typename Pow, typename Round>
constexpr PitchTables buildPitchTables(Pow pow, Round round) {
  PitchTables t{};
  // 440 Hz * 2^((k - 57) / 12), rounded to two decimals: 16.35, 17.32 ... 1046.5.
  double note[73] = {};
  for (int k = 0; k <= 72; ++k) note[k] = round(440.0 * pow(2.0, (k - 57) / 12.0) * 100.0) / 100.0;

  // C0 ... B5 in hundredths of a semitone, interpolating linearly in frequency.
  const double stepPerHz = 65536.0 / 44100.0;
  for (int k = 0; k < 72; ++k) {
    double g = note[k];
    const double dg = (note[k + 1] - note[k]) / 100.0;
    for (int j = 0; j < 100; ++j) {
      const int p = 2400 + 100 * k + j;
      t.period[p] = static_cast<uint16_t>(44100.0 / g);
      t.step[p] = static_cast<uint16_t>(stepPerHz * g);
      g += dg;
    }
  }
  // The two octaves below C0.
  for (int p = 0; p < 2400; ++p) {
    t.step[p] = static_cast<uint16_t>(t.step[p + 2400] >> 2);
    t.period[p] = static_cast<uint16_t>(t.period[p + 2400] << 2);
  }
  // From C6 up each entry is the one an octave lower, doubled; later entries build on earlier ones.
  for (int p = 9600; p < 13200; ++p) {
    t.step[p] = static_cast<uint16_t>(t.step[p - 1200] * 2);
    t.period[p] = static_cast<uint16_t>(t.period[p - 1200] >> 1);
  }
  for (int p = 13200; p < PITCH_TABLE_SIZE; ++p) {
    t.step[p] = t.step[13199];
    t.period[p] = t.period[13199];
  }
  return t;
}

// Shared for the whole run: made at build time where the compiler can, else on first use.
const PitchTables& pitchTables();

// Clamps a pitch index to 2 ... 29996 comparing as unsigned, so a negative sum gives 29996.
constexpr uint16_t clampPitch(uint16_t v) {
  return v < MIN_PITCH ? MIN_PITCH : (v > MAX_PITCH ? MAX_PITCH : v);
}

}  // namespace quenor
