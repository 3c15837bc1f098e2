// The stage base class and its modulation links, and the fixed-size list both are kept in.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/arith.h"

namespace quenor {

constexpr uint16_t FULL_GAIN = 0xFFFF;  // the callers' gain value -1

// Frames a stage is stepped for at a time when the render runs in blocks, and the most that one
// call of the modulation sum or a stage's block loop works on in its local arrays.
constexpr int BLOCK_FRAMES = 128;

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
  // before that stage has run. Stages derive from BlockStage so that the loop calls their own
  // tick and modulate directly.
  virtual void stepBlock(int n, const int16_t* amounts, const uint16_t* input, uint16_t* out);

  // True for a stage that draws from the engine's RandomSequence: when two or more do, the render
  // steps them together frame by frame, since their draws interleave frame by frame.
  virtual bool drawsRandomNumbers() const { return false; }

  // Appends a link from source with the given depth; the stage owns it.
  void addInput(Generator* source, int16_t depth) { inputs.add(new ModLink{source, depth}); }

  uint16_t output = 0;  // this frame's value after gain, offset binary
  uint16_t control;     // what modulate derived: pitch index, cut-off, factor ...
  uint16_t base;        // the construction-time control value
  uint16_t gain;        // output = (raw * gain) >> 16
  StageList<ModLink> inputs;
};

// One link's share of a modulation sum: source output x depth exactly, as (output - 32768) x
// depth + 32768 x depth: both factors of the first product are signed 16-bit, which vector code
// multiplies eight at a time. The sum is kept unsigned so that its wrap is defined.
inline uint32_t modulationTerm(uint16_t output, int16_t depth) {
  const auto centred = static_cast<int16_t>(output ^ 0x8000u);
  return static_cast<uint32_t>(static_cast<int32_t>(centred) * depth) +
         static_cast<uint32_t>(32768 * static_cast<int32_t>(depth));
}
// The amount a stage is modulated with: the upper half of the wrapped sum of its links' terms.
inline int16_t modulationAmount(uint32_t sum) {
  return static_cast<int16_t>(static_cast<int32_t>(sum) >> 16);
}

// The modulation amounts of n consecutive frames (n <= BLOCK_FRAMES) for a stage's links: for
// each frame the upper half of the sum of source output x depth, formed as signed 32-bit and
// wrapping. outputsOf(j) gives the n source outputs of link j.
template <typename OutputsOf>
inline void sumModulation(const StageList<ModLink>& inputs, OutputsOf outputsOf, int n,
                          int16_t* amounts) {
  // Lambdas, not function pointers: through a pointer the loops below are not vectorised.
  const auto term = [](uint16_t output, int16_t depth) { return modulationTerm(output, depth); };
  const auto amount = [](uint32_t sum) { return modulationAmount(sum); };
  // One and two links, what Make's graphs have, in one pass each.
  if (inputs.count() == 1) {
    const uint16_t* a = outputsOf(0);
    const int16_t da = inputs[0]->depth;
    for (int i = 0; i < n; ++i) amounts[i] = amount(term(a[i], da));
    return;
  }
  if (inputs.count() == 2) {
    const uint16_t* a = outputsOf(0);
    const uint16_t* b = outputsOf(1);
    const int16_t da = inputs[0]->depth, db = inputs[1]->depth;
    for (int i = 0; i < n; ++i) amounts[i] = amount(term(a[i], da) + term(b[i], db));
    return;
  }
  uint32_t acc[BLOCK_FRAMES] = {};
  for (int16_t j = 0; j < inputs.count(); ++j) {
    const uint16_t* src = outputsOf(j);
    for (int i = 0; i < n; ++i) acc[i] += term(src[i], inputs[j]->depth);
  }
  for (int i = 0; i < n; ++i) amounts[i] = amount(acc[i]);
}

// Steps a stage for one frame with the given input, exactly as the render loop does: the
// modulation sum of the links' current outputs to modulate, tick, gain.
inline void stepStage(Generator& g, uint16_t input) {
  if (!g.inputs.empty()) {
    int16_t amount;
    sumModulation(
        g.inputs, [&](int j) { return &g.inputs[static_cast<int16_t>(j)]->source->output; }, 1,
        &amount);
    g.modulate(amount);
  }
  uint16_t raw = g.tick(input);
  g.output = mulHigh16(raw, g.gain);
}

// The loop behind stepBlock, for a stage class whose tick and modulate the compiler can see. The
// values go through local arrays: stores into them cannot touch the stage's own 16-bit fields,
// so its phase or accumulator can stay in a register from one frame to the next. A stage whose
// state a load through a pointer might alias gives its own loop over the same tick and modulate,
// runBlock(n, amounts, input, raw values), which holds that state in locals.
template <typename Stage>
inline void stepBlockOf(Stage& g, int n, const int16_t* amounts, const uint16_t* input,
                        uint16_t* out) {
  int16_t m[BLOCK_FRAMES];
  uint16_t in[BLOCK_FRAMES];
  uint16_t y[BLOCK_FRAMES];
  for (int done = 0; done < n; done += BLOCK_FRAMES) {
    const int count = n - done < BLOCK_FRAMES ? n - done : BLOCK_FRAMES;
    if constexpr (requires { g.runBlock(count, m, in, y); }) {
      // runBlock holds the stage's state in locals: it reads the arrays where they are.
      g.runBlock(count, amounts ? amounts + done : nullptr, input ? input + done : nullptr, y);
      const uint16_t gain = g.gain;
      for (int i = 0; i < count; ++i) out[done + i] = mulHigh16(y[i], gain);
      continue;
    }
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

// The base of a stage class: gives it the block loop over its own tick and modulate, which the
// compiler calls directly since the class is final.
template <typename Stage>
class BlockStage : public Generator {
 public:
  using Generator::Generator;
  void stepBlock(int n, const int16_t* amounts, const uint16_t* input, uint16_t* out) override {
    stepBlockOf(static_cast<Stage&>(*this), n, amounts, input, out);
  }
};

}  // namespace quenor
