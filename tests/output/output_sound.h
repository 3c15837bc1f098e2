// A sound in the program's sample buffer, filled directly by the output tests: set up as the
// render leaves it (header for 44100 Hz, 2 channels, 16 bits; 2 samples per frame).
#pragma once

#include <cstdint>
#include <string>

#include "base/byte_io.h"
#include "engine/renderer.h"

namespace quenor::testing {

struct OutputSound {
  SampleBuffer buffer;
  Renderer r{buffer.bytes(), SAMPLE_BUFFER_FRAMES};

  // A rendered sound of `frames` frames, every sample silent.
  void start(uint32_t frames) {
    r.sampleCount = 2 * frames;
    r.writeWaveHeader(ENGINE_RATE, 2, 16);
    for (uint32_t i = 0; i < r.sampleCount; ++i) r.samples()[i] = SILENCE;
  }
  uint32_t frames() const { return r.sampleCount / 2; }
  uint16_t& left(uint32_t k) { return r.samples()[2 * k]; }
  uint16_t& right(uint32_t k) { return r.samples()[2 * k + 1]; }
  uint16_t& sample(uint32_t i) { return r.samples()[i]; }

  // Header fields as stored in the image.
  std::string tag(uint32_t offset) const {
    return std::string(reinterpret_cast<const char*>(r.imageBase) + offset, 4);
  }
  uint32_t u32At(uint32_t offset) const { return getU32(r.imageBase + offset); }
  uint16_t u16At(uint32_t offset) const { return getU16(r.imageBase + offset); }
  uint16_t channels() const { return u16At(22); }
  uint32_t rate() const { return u32At(24); }
  uint32_t bytesPerSecond() const { return u32At(28); }
  uint16_t blockAlign() const { return u16At(32); }
  uint16_t bits() const { return u16At(34); }
  uint32_t dataBytes() const { return u32At(40); }
};

}  // namespace quenor::testing
