// A source with nothing to play: its raw value is silence (32768) in every frame, so the stage
// gives its share of the mix's offset without a sound of its own. Make builds it where an
// oscillator is counted in the levels but has nothing to play, and as the only source when no
// oscillator sounds.
#pragma once

#include <cstdint>

#include "engine/generator.h"
#include "engine/sample_buffer.h"

namespace quenor {

class SilentSource final : public BlockStage<SilentSource> {
 public:
  // gain: the oscillator's level; 65535 for the only source, whose output is then 32767, the
  // output of any single oscillator at rest.
  explicit SilentSource(uint16_t gain) : BlockStage(0, gain) {}

  uint16_t tick(uint16_t) override { return SILENCE; }
};

}  // namespace quenor
