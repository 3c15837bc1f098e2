// The stereo effects by id: the routine that the render applies after the last frame.
#pragma once

#include <cstdint>

namespace quenor {

class Renderer;
using EffectRoutine = void (*)(Renderer&, uint32_t rate, int16_t channels, int16_t bits);

// Effect id -> routine. An id without an entry applies nothing.
class EffectTable {
 public:
  static constexpr int CAPACITY = 8;
  void enter(int16_t id, EffectRoutine routine);
  EffectRoutine find(int16_t id) const;

 private:
  struct Entry {
    int16_t id = 0;
    EffectRoutine routine = nullptr;
  };
  Entry entries_[CAPACITY] = {};
  int count_ = 0;
};

}  // namespace quenor
