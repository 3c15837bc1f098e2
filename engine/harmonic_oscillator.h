// A table oscillator whose cycle is the sum of the first sixteen harmonics at given levels, from
// an .OSC file (an oscillator set to File; Make reads it) or from the custom oscillator
// designer's sliders.
#pragma once

#include <array>
#include <cstdint>

#include "engine/generator.h"
#include "engine/table_oscillators.h"

namespace quenor {

class HarmonicOscillator final : public BlockStage<HarmonicOscillator> {
 public:
  // pitch: pitch index (2400 = C0); levels: harmonic 1 first, only their ratios count (they are
  // normalised by their sum, a sum below 1 counting as 1). The flags are "+1 oct", "+2 oct" and
  // "Detune".
  HarmonicOscillator(uint16_t pitch, uint16_t gain, const std::array<int16_t, 16>& levels,
                     bool octaveUp, bool twoOctavesUp, bool detune);

  uint16_t tick(uint16_t) override { return voice_.tick(); }
  void modulate(int16_t m) override;
  // The block loop's raw values (stepBlockOf).
  void runBlock(int n, const int16_t* amounts, const uint16_t*, uint16_t* y) {
    control = voice_.run(n, amounts, base, control, y);
  }

  const OscillatorVoice& voice() const { return voice_; }

 private:
  OscillatorVoice voice_;
};

}  // namespace quenor
