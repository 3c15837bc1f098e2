#include "engine/noise_source.h"

namespace quenor {

NoiseSource::NoiseSource(uint16_t pitch, uint16_t gain, bool octaveUp, bool twoOctavesUp,
                         bool stepped)
    : BlockStage(pitch, gain),
      random_(&randomSequence()),
      periods_(pitchTables().period),
      stepped_(stepped) {
  shift_ = static_cast<uint16_t>(2 + (octaveUp ? 1 : 0) + (twoOctavesUp ? 1 : 0));
  hold_ = holdFor(clampPitch(pitch));  // a held noise keeps this rate for good
  modulate(1);
  modulate(0);
}

}  // namespace quenor
