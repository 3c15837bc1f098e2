// A source that loops the samples of a WAV file (an oscillator set to File with a .WAV name) at a
// speed set by the oscillator's "Frq:" value.
#pragma once

#include <cstdint>
#include <string>

#include "base/byte_io.h"
#include "engine/generator.h"
#include "engine/renderer.h"
#include "soundfiles/file_paths.h"
#include "soundfiles/wave_reader.h"

namespace quenor {

class SampleOscillator final : public Generator {
 public:
  // rateOffset: "Frq:" -2400 ... 2400; 0 plays at the file's own rate, 2400 twice as fast,
  // -2400 stands still. path is tried first, then nearPresetPath(path, presetPath); a file that
  // cannot be loaded or converted is reported in an "Error" box and plays silence (32768).
  SampleOscillator(const std::string& path, int16_t rateOffset, uint16_t gain,
                   const std::string& presetPath = "");

  // Linear interpolation between the sample at the position and the next one, the last sample
  // leading back to the first.
  uint16_t tick(uint16_t) override;
  void modulate(int16_t m) override;
  void stepBlock(int n, const int16_t* amounts, const uint16_t* input, uint16_t* out) override;

  uint32_t count() const { return count_; }
  double position() const { return position_; }
  double increment() const { return increment_; }
  double baseIncrement() const { return baseIncrement_; }
  const PCMWAVEFORMAT& format() const { return format_; }

 private:
  uint16_t sample(uint32_t i) const {
    return getU16(data_.get() + 2 * static_cast<std::size_t>(i));
  }

  SampleBlock data_;          // engine samples, u16 little-endian, one channel
  uint32_t count_ = 0;        // samples in data_
  double position_ = 0;       // playback position in samples, 0 <= position < count
  double increment_ = 0;      // advance per frame after modulation
  double baseIncrement_ = 0;  // the file's rate / 44100; 0 when nothing was loaded
  PCMWAVEFORMAT format_;
};

}  // namespace quenor
