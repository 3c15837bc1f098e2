#include "engine/sample_oscillator.h"

#include <cmath>
#include <utility>

#include "base/arith.h"
#include "base/byte_io.h"

namespace quenor {

SampleOscillator::SampleOscillator(SampleBlock samples, uint32_t count, uint32_t rate,
                                   int16_t rateOffset, uint16_t gain)
    : BlockStage(static_cast<uint16_t>(rateOffset), gain), data_(std::move(samples)) {
  position_ = 0;
  if (data_) {
    count_ = count;
    // At most 4294967295 / 44100, about 97391 samples a frame: always finite.
    baseIncrement_ = rate / 44100.0;
  }
  modulate(1);
  modulate(0);
}

void SampleOscillator::modulate(int16_t m) {
  const auto v = static_cast<int16_t>(base + m);
  control = static_cast<uint16_t>(v);
  // Linear in v: 2400 doubles the speed, -1200 halves it, -2400 stands still.
  increment_ = v == 0 ? baseIncrement_ : baseIncrement_ * (v / 2400.0) + baseIncrement_;
}

uint16_t SampleOscillator::tick(uint16_t) {
  if (baseIncrement_ == 0 || count_ == 0) return 32768;
  const uint32_t i = truncToUint32(position_);
  const uint32_t j = i + 1 < count_ ? i + 1 : 0;
  const double frac = position_ - i;

  position_ += increment_;
  const double end = count_;
  // The loop wrap: fmod is exactly "subtract count until below count" but takes one step however
  // far a fast rate has carried the position.
  if (position_ >= end)
    position_ = std::fmod(position_, end);
  else if (position_ < 0)
    position_ = 0;

  return clampToU16(sample(i) * (1 - frac) + sample(j) * frac);
}

}  // namespace quenor
