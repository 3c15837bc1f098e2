// A block of sample bytes from the C allocator, so that a reader can grow and shrink it in place:
// what the WAV reader hands over and the SampleOscillator plays.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace quenor {

struct FreeSampleBlock {
  void operator()(uint8_t* p) const noexcept { std::free(p); }
};
using SampleBlock = std::unique_ptr<uint8_t[], FreeSampleBlock>;

// Every loaded block has this many bytes beyond its data (zeroed).
constexpr uint32_t SAMPLE_BLOCK_SLACK = 16;

}  // namespace quenor
