#include "engine/amplifier.h"

namespace quenor {

Amplifier::Amplifier(uint16_t base, uint16_t gain) : Generator(base, gain) {
  modulate(1);
  modulate(0);
}

void Amplifier::stepBlock(int n, const int16_t* amounts, const uint16_t* input, uint16_t* out) {
  stepBlockOf(*this, n, amounts, input, out);
}

}  // namespace quenor
