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

// Built on first use and shared for the rest of the run.
const PitchTables& pitchTables();

// Clamps a pitch index to 2 ... 29996 comparing as unsigned, so a negative sum gives 29996.
constexpr uint16_t clampPitch(uint16_t v) {
  return v < MIN_PITCH ? MIN_PITCH : (v > MAX_PITCH ? MAX_PITCH : v);
}

}  // namespace quenor
