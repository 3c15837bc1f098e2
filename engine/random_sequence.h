// The engine's pseudo-random sequence, one per thread, reseeded by every render.
#pragma once

#include <cstdint>

namespace quenor {

class RandomSequence {
 public:
  void seed(uint32_t value) { state_ = value; }
  uint16_t next() {  // 0 ... 32767
    state_ = state_ * 22695477u + 1u;
    return static_cast<uint16_t>((state_ >> 16) & 32767u);
  }

 private:
  uint32_t state_ = 0;
};

// The calling thread's sequence.
RandomSequence& randomSequence();

}  // namespace quenor
