// A source that loops the samples of a WAV file (an oscillator set to File with a .WAV name) at a
// speed set by the oscillator's "Frq:" value. Make loads the file (patch/sound_files.h).
#pragma once

#include <cstdint>

#include "base/byte_io.h"
#include "base/sample_block.h"
#include "engine/generator.h"

namespace quenor {

class SampleOscillator final : public BlockStage<SampleOscillator> {
 public:
  // samples: count engine samples (unsigned 16-bit offset binary, little-endian, one channel) at
  // rate Hz; an empty block (a file that could not be loaded) plays silence (32768), as does a
  // count of 0. rateOffset: "Frq:" -2400 ... 2400; 0 plays at the file's own rate, 2400 twice as
  // fast, -2400 stands still.
  SampleOscillator(SampleBlock samples, uint32_t count, uint32_t rate, int16_t rateOffset,
                   uint16_t gain);

  // Linear interpolation between the sample at the position and the next one, the last sample
  // leading back to the first.
  uint16_t tick(uint16_t) override;
  void modulate(int16_t m) override;

  uint32_t count() const { return count_; }
  double position() const { return position_; }
  double increment() const { return increment_; }
  double baseIncrement() const { return baseIncrement_; }

 private:
  uint16_t sample(uint32_t i) const {
    return getU16(data_.get() + 2 * static_cast<std::size_t>(i));
  }

  SampleBlock data_;          // engine samples, u16 little-endian, one channel
  uint32_t count_ = 0;        // samples in data_
  double position_ = 0;       // playback position in samples, 0 <= position < count
  double increment_ = 0;      // advance per frame after modulation
  double baseIncrement_ = 0;  // the file's rate / 44100; 0 when nothing was loaded
};

}  // namespace quenor
