// The stage base class and its modulation links, and the fixed-size list both are kept in.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/arith.h"

namespace quenor {

constexpr uint16_t FULL_GAIN = 0xFFFF;  // the callers' gain value -1

// A list of at most 32 pointers, in the order they were added. add() past the 32nd entry is
// ignored: no graph that Make builds comes near the limit, and nothing may be written past it.
template <typename T>
class StageList {
 public:
  static constexpr int16_t CAPACITY = 32;

  StageList() = default;
  StageList(const StageList&) = delete;
  StageList& operator=(const StageList&) = delete;
  ~StageList() { clear(true); }

  void add(T* item) {
    if (count_ < CAPACITY) items_[count_++] = item;
  }
  // deleteItems: destroys every non-null entry first (stages through their virtual destructor).
  void clear(bool deleteItems) {
    if (deleteItems)
      for (int16_t i = 0; i < count_; ++i) delete items_[i];
    for (auto& item : items_) item = nullptr;
    count_ = 0;
    cursor_ = 0;
  }

  // The list's own iteration: reset(), then next() until it returns null.
  void reset() { cursor_ = 0; }
  T* next() { return cursor_ < count_ ? items_[cursor_++] : nullptr; }

  int16_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  T* operator[](int16_t i) const { return items_[i]; }
  T* const* begin() const { return items_; }
  T* const* end() const { return items_ + count_; }

 private:
  T* items_[CAPACITY] = {};
  int16_t cursor_ = 0;
  int16_t count_ = 0;
};

class Generator;

// A modulation link: the target stage owns it; the source is a stage of the Renderer's lists.
struct ModLink {
  Generator* source = nullptr;
  int16_t depth = 0;
};

// One stage of a sound. Once per frame the render loop may modulate it with the upper half of
// the sum of its inputs, ticks it, and scales the raw value by gain into output.
class Generator {
 public:
  // gain -1 (as the callers pass it) means 65535.
  Generator(uint16_t base, uint16_t gain) : control(base), base(base), gain(gain) {}
  virtual ~Generator() { inputs.clear(true); }
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;

  // Produces the next raw value; input is the incoming sample for processors, 0 otherwise.
  virtual uint16_t tick(uint16_t input) = 0;
  // Applies this frame's modulation amount (the default: control = base + amount, wrapping).
  virtual void modulate(int16_t amount) { control = static_cast<uint16_t>(base + amount); }
  // Steps the stage for n consecutive frames exactly as stepStage steps it once per frame: for
  // frame i, modulate(amounts[i]) unless amounts is null (a stage without inputs), then tick with
  // input[i] (0 when input is null), storing the scaled value in out[i]; output ends as out[n - 1].
  // The render uses it when no link of the graph needs another stage's output of the same frame
  // before that stage has run. Stages override it with stepBlockOf(*this, ...) so that the loop
  // calls their own tick and modulate directly.
  virtual void stepBlock(int n, const int16_t* amounts, const uint16_t* input, uint16_t* out);

  // Appends a link from source with the given depth; the stage owns it.
  void addInput(Generator* source, int16_t depth) { inputs.add(new ModLink{source, depth}); }

  uint16_t output = 0;  // this frame's value after gain, offset binary
  uint16_t control;     // what modulate derived: pitch index, cut-off, factor ...
  uint16_t base;        // the construction-time control value
  uint16_t gain;        // output = (raw * gain) >> 16
  StageList<ModLink> inputs;
};

// Steps a stage for one frame with the given input, exactly as the render loop does: the
// modulation sum as signed 32-bit (wrapping), its upper half to modulate, tick, gain.
inline void stepStage(Generator& g, uint16_t input) {
  if (!g.inputs.empty()) {
    uint32_t acc = 0;  // signed 32-bit sum, kept unsigned so the wrap is defined
    for (const ModLink* link : g.inputs)
      acc += static_cast<uint32_t>(link->source->output) *
             static_cast<uint32_t>(static_cast<int32_t>(link->depth));
    g.modulate(static_cast<int16_t>(static_cast<int32_t>(acc) >> 16));
  }
  uint16_t raw = g.tick(input);
  g.output = mulHigh16(raw, g.gain);
}

// The loop behind stepBlock, for a stage class whose tick and modulate the compiler can see. The
// values go through local arrays: stores into them cannot touch the stage's own 16-bit fields,
// so its phase or accumulator can stay in a register from one frame to the next.
template <typename Stage>
inline void stepBlockOf(Stage& g, int n, const int16_t* amounts, const uint16_t* input,
                        uint16_t* out) {
  constexpr int CHUNK = 128;
  int16_t m[CHUNK];
  uint16_t in[CHUNK];
  uint16_t y[CHUNK];
  for (int done = 0; done < n; done += CHUNK) {
    const int count = n - done < CHUNK ? n - done : CHUNK;
    if (amounts) std::copy(amounts + done, amounts + done + count, m);
    if (input) std::copy(input + done, input + done + count, in);
    if (amounts && input) {
      for (int i = 0; i < count; ++i) {
        g.modulate(m[i]);
        y[i] = g.tick(in[i]);
      }
    } else if (amounts) {
      for (int i = 0; i < count; ++i) {
        g.modulate(m[i]);
        y[i] = g.tick(0);
      }
    } else if (input) {
      for (int i = 0; i < count; ++i) y[i] = g.tick(in[i]);
    } else {
      for (int i = 0; i < count; ++i) y[i] = g.tick(0);
    }
    const uint16_t gain = g.gain;
    for (int i = 0; i < count; ++i) out[done + i] = mulHigh16(y[i], gain);
  }
  if (n > 0) g.output = out[n - 1];
}

inline void Generator::stepBlock(int n, const int16_t* amounts, const uint16_t* input,
                                 uint16_t* out) {
  stepBlockOf(*this, n, amounts, input, out);
}

}  // namespace quenor
