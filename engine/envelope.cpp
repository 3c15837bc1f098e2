#include "engine/envelope.h"

#include <cmath>

namespace quenor {

namespace {

// trunc(time * 44.1) with the low 32 bits kept. Even the largest time, 4294967295 ms, gives a
// product below 2^38, so the truncation to 64 bits is exact and defined.
uint32_t framesFor(uint32_t ms) {
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<double>(ms) * 44.1));
}

// trunc(65536 * (level - prev) / frames) with the low 32 bits kept. |65536 * difference| is below
// 2^32, so the quotient fits a 64-bit integer; wrapping it to 32 bits is what the accumulator,
// itself modulo 2^32, makes of it.
int32_t deltaFor(uint16_t level, uint16_t prev, uint32_t frames) {
  const double d = 65536.0 * (static_cast<double>(level) - static_cast<double>(prev)) /
                   static_cast<double>(frames);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(d)));
}

}  // namespace

Envelope::Envelope(uint16_t base, uint16_t gain, const uint32_t times[STAGES],
                   const uint16_t levels[STAGES])
    : BlockStage(base, gain) {
  uint16_t prev = 0;
  for (int i = 0; i < STAGES; ++i) {
    durations_[i] = framesFor(times[i]);
    deltas_[i] = durations_[i] == 0 ? 0 : deltaFor(levels[i], prev, durations_[i]);
    levels_[i] = levels[i];
    prev = levels[i];
  }
  durations_[STAGES] = HOLD_FRAMES;
  deltas_[STAGES] = 0;
  levels_[STAGES] = 0;
  stage_ = 0;
  remaining_ = durations_[0];
  delta_ = deltas_[0];
  acc_ = 0;

  // The sound runs to the end of the stage after the last non-zero level (the release to that
  // stage's level), or to the end of the fifth stage.
  int last = -1;
  for (int i = 0; i < STAGES; ++i)
    if (levels_[i] != 0) last = i;
  if (last != STAGES - 1) ++last;
  double sum = 0.0;
  for (int i = 0; i <= last; ++i) sum += durations_[i];
  if (sum > 4294967040.0) sum = 4294967040.0;
  lengthFrames = (static_cast<uint32_t>(sum) + 16u) & ~15u;
}

}  // namespace quenor
