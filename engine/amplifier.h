// The last stage of every sound: scales the offset-binary sample about silence by control / 65536.
// With gain 0 it is also Make's placeholder source when no oscillator sounds.
#pragma once

#include <cstdint>

#include "engine/generator.h"

namespace quenor {

class Amplifier final : public BlockStage<Amplifier> {
 public:
  // base: the factor before modulation (Make passes 0xFE00, then sets base to 0).
  Amplifier(uint16_t base, uint16_t gain);

  // ((x * control) >> 16) + offset, kept to 16 bits: about 32768 + (x - 32768) * control / 65536.
  uint16_t tick(uint16_t x) override { return scaled(x, control, offset); }
  // v = base + 2m; control = v; offset = 32768 - v / 2.
  void modulate(int16_t m) override { factorFor(m, control, offset); }

  // The block loop's raw values (stepBlockOf), with control and offset in locals.
  void runBlock(int n, const int16_t* amounts, const uint16_t* input, uint16_t* y) {
    uint16_t c = control, off = offset;
    for (int i = 0; i < n; ++i) {
      if (amounts) factorFor(amounts[i], c, off);
      y[i] = scaled(input ? input[i] : 0, c, off);
    }
    control = c;
    offset = off;
  }

  uint16_t offset = 0;

 private:
  static uint16_t scaled(uint16_t x, uint16_t c, uint16_t off) {
    return static_cast<uint16_t>(((static_cast<uint32_t>(x) * c) >> 16) + off);
  }
  void factorFor(int16_t m, uint16_t& c, uint16_t& off) const {
    const uint16_t v = static_cast<uint16_t>(base + 2 * m);
    c = v;
    off = static_cast<uint16_t>(32768 - (v >> 1));
  }
};

}  // namespace quenor
