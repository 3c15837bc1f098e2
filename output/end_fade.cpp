/*
 * Scales both channels' distance from the midpoint 32768, walking backwards from the end.
 */
#include "output/end_fade.h"

#include "base/arith.h"
#include "engine/renderer.h"

namespace quenor {

namespace {
constexpr uint32_t FADE_FRAMES = 18;
}

void applyEndFade(Renderer& r) {
  if (r.sampleCount <= 38) return;
  uint16_t* s = r.samples();
  const uint32_t frames = r.sampleCount / 2;
  // The last frame gets gain 0, the one before it 1/36, the eighteenth from the end 17/36.
  double g = 0.0;
  for (uint32_t i = 0; i < FADE_FRAMES; ++i) {
    const uint32_t f = frames - 1 - i;
    for (uint32_t c = 0; c < 2; ++c) {
      uint16_t& v = s[2 * f + c];
      v = wrapToU16((static_cast<double>(v) - 32768) * g + 32768);
    }
    g += 1.0 / 36;
  }
}

}  // namespace quenor
