#include "engine/sample_oscillator.h"

#include <cmath>

#include "base/arith.h"
#include "base/byte_io.h"
#include "notify/notifications.h"

namespace quenor {

SampleOscillator::SampleOscillator(const std::string& path, int16_t rateOffset, uint16_t gain,
                                   const std::string& presetPath)
    : Generator(static_cast<uint16_t>(rateOffset), gain) {
  uint32_t bytes = 0;
  data_ = loadWaveFile(path, format_, bytes);
  if (!data_) data_ = loadWaveFile(nearPresetPath(path, presetPath), format_, bytes);
  position_ = 0;
  // At most 4294967295 / 44100, about 97391 samples a frame: always finite.
  baseIncrement_ = format_.nSamplesPerSec / 44100.0;
  if (data_) {
    count_ = bytes;
    data_ = toEngineSamples(std::move(data_), format_, count_);
  }
  if (!data_) {
    count_ = 0;
    baseIncrement_ = 0;
    errorBox("Error", "Unable to load .WAV %s", path.c_str());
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

void SampleOscillator::stepBlock(int n, const int16_t* amounts, const uint16_t* input,
                                 uint16_t* out) {
  stepBlockOf(*this, n, amounts, input, out);
}

}  // namespace quenor
