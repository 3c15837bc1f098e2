// The one sample buffer of the program and the format the engine renders into it: 44100 Hz,
// 16-bit, stereo, offset binary, behind a 44-byte RIFF/WAVE header, so that the buffer is a
// playable in-memory WAV file.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace quenor {

static_assert(std::endian::native == std::endian::little,
              "sample data is read and written in place as little-endian 16-bit values");

constexpr uint32_t SAMPLE_BUFFER_BYTES = 3880800;  // 970,200 frames of 4 bytes
constexpr uint32_t SAMPLE_BUFFER_FRAMES = SAMPLE_BUFFER_BYTES / 4;
constexpr uint32_t MAX_RENDER_FRAMES = 485099;  // not 485100
constexpr uint32_t ENGINE_RATE = 44100;
constexpr uint16_t SILENCE = 32768;  // internal offset-binary zero

// The sample buffer: allocated once, kept for the whole run, all zero at the start. Held as 16-bit
// words so that the sample data (at byte 44, word 22) is properly aligned 16-bit storage. Taken
// zeroed from the C allocator, which for a block this large maps fresh zero pages: a page is
// touched first when a sound reaches it, so a short sound costs its own pages, not 3.88 MB of
// zero-filling.
class SampleBuffer {
 public:
  SampleBuffer() : words_(static_cast<uint16_t*>(std::calloc(SAMPLE_BUFFER_BYTES / 2, 2))) {
    if (!words_) throw std::bad_alloc();
  }
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words_.get()); }

 private:
  struct Free {
    void operator()(uint16_t* p) const noexcept { std::free(p); }
  };
  std::unique_ptr<uint16_t[], Free> words_;
};

}  // namespace quenor
