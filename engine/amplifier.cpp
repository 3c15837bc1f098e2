/*
 * Builds the stage with control and offset ready for zero modulation.
 */
#include "engine/amplifier.h"

namespace quenor {

Amplifier::Amplifier(uint16_t base, uint16_t gain) : BlockStage(base, gain) {
  modulate(1);
  modulate(0);
}

}  // namespace quenor
