#include "engine/pitch_tables.h"

#include <cmath>

namespace quenor {

namespace {

PitchTables buildPitchTables() {
  PitchTables t{};
  // 440 Hz * 2^((k - 57) / 12), rounded to two decimals: 16.35, 17.32 ... 1046.5.
  double note[73];
  for (int k = 0; k <= 72; ++k)
    note[k] = std::round(440.0 * std::pow(2.0, (k - 57) / 12.0) * 100.0) / 100.0;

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

}  // namespace

const PitchTables& pitchTables() {
  static const PitchTables tables = buildPitchTables();
  return tables;
}

}  // namespace quenor
