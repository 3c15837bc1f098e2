#include "engine/renderer.h"

#include <algorithm>
#include <cstring>

#include "base/ids.h"
#include "engine/filters.h"
#include "engine/random_sequence.h"
#include "engine/table_oscillators.h"
#include "notify/notifications.h"

namespace quenor {

Renderer::Renderer(uint8_t* buffer, uint32_t capacity)
    : frameCapacity(capacity), imageBase(buffer), sampleData(buffer) {
  effects.enter(effect::OFF, copyLeftToRight);
}

Renderer::~Renderer() { clearStages(); }

void Renderer::clearStages() {
  modulators.clear(true);
  sources.clear(true);
  processors.clear(true);
}

void Renderer::writeWaveHeader(uint32_t rate, int16_t channels, int16_t bits) {
  waveFormat = pcmFormat(rate, channels, bits);
  const uint32_t frames = channels ? sampleCount / static_cast<uint16_t>(channels) : 0;
  quenor::writeWaveHeader(imageBase, waveFormat, frames * waveFormat.nBlockAlign);
  sampleData = imageBase + WAVE_HEADER_BYTES;
}

uint32_t Renderer::dataBytes() const {
  if (waveFormat.nChannels == 0) return 0;
  return (sampleCount / waveFormat.nChannels) * waveFormat.nBlockAlign;
}

uint32_t Renderer::imageSize() const { return dataBytes() + WAVE_HEADER_BYTES; }

namespace {

// The render steps every stage of a graph in a fixed order, frame by frame. When every link reads
// a stage stepped earlier in the frame and at most one stage draws from the RandomSequence, the
// same values come out if each stage is instead stepped for a block of frames before the next
// one: a link then reads its source's output of the same frame from the block's buffer. Each
// stage then runs in a tight loop of its own, and the processor overlaps its frames instead of
// waiting on each frame's chain from the first stage to the last.
constexpr int MAX_STAGES = 3 * StageList<Generator>::CAPACITY;

struct BlockPlan {
  Generator* stages[MAX_STAGES];
  int count = 0;
  int sourcesBegin = 0;
  int processorsBegin = 0;
  uint16_t outputs[MAX_STAGES][BLOCK_FRAMES];  // each stage's scaled outputs for the block
  int16_t amounts[BLOCK_FRAMES];               // the modulation of the stage being stepped
  // sourceOf[k][j]: the plan index of the source of stage k's link j.
  int8_t sourceOf[MAX_STAGES][StageList<ModLink>::CAPACITY];
  // The index of a filter that the smoothing filter follows ("Post"), -1 without: the two then
  // run in one loop (see stepFilterAndSmoothing).
  int filterThenSmoothing = -1;
  bool isFilter[MAX_STAGES] = {};
  // A modulator that no link of a sounding stage reads, directly or through other modulators:
  // its values go nowhere, so it is not stepped. A noise LFO is stepped all the same: it draws
  // from the RandomSequence, whose state a render leaves as stepping every frame leaves it.
  bool unread[MAX_STAGES] = {};  // a StateVariableFilter, stepped through stepFilter
  // A Pulse, Saw or Tri oscillator that is the one source and feeds a filter as the first
  // processor, with no processor modulated by it: it is then stepped inside the filter's loop
  // (see stepFilter).
  WaveOscillator* oscillatorIntoFilter = nullptr;
};

int indexInPlan(const BlockPlan& plan, const Generator* g) {
  for (int k = 0; k < plan.count; ++k)
    if (plan.stages[k] == g) return k;
  return -1;
}

// Adds a list's stages; false when a stage's links rule the block order out.
bool addToPlan(BlockPlan& plan, const StageList<Generator>& list, int& randomDrawers) {
  for (Generator* g : list) {
    if (!g || indexInPlan(plan, g) >= 0) return false;  // a stage listed twice steps twice
    if (g->drawsRandomNumbers() && ++randomDrawers > 1) return false;
    int j = 0;
    for (const ModLink* link : g->inputs) {
      const int source = link ? indexInPlan(plan, link->source) : -1;
      if (source < 0) return false;  // itself or later
      plan.sourceOf[plan.count][j++] = static_cast<int8_t>(source);
    }
    plan.stages[plan.count++] = g;
  }
  return true;
}

bool makePlan(BlockPlan& plan, const Renderer& r) {
  int randomDrawers = 0;
  if (!addToPlan(plan, r.modulators, randomDrawers)) return false;
  plan.sourcesBegin = plan.count;
  if (!addToPlan(plan, r.sources, randomDrawers)) return false;
  plan.processorsBegin = plan.count;
  if (!addToPlan(plan, r.processors, randomDrawers)) return false;
  for (int k = plan.processorsBegin; k < plan.count; ++k)
    plan.isFilter[k] = dynamic_cast<const StateVariableFilter*>(plan.stages[k]) != nullptr;
  // Links read earlier stages only: from the last stage back, a modulator is read when a stage
  // read so far links to it.
  bool read[MAX_STAGES] = {};
  for (int k = plan.count - 1; k >= 0; --k) {
    if (k < plan.sourcesBegin) {
      plan.unread[k] = !read[k] && !plan.stages[k]->drawsRandomNumbers();
      if (plan.unread[k]) continue;
    }
    for (int j = 0; j < plan.stages[k]->inputs.count(); ++j) read[plan.sourceOf[k][j]] = true;
  }
  // The smoothing filter may be modulated by anything but the filter it follows.
  for (int k = plan.processorsBegin; k + 1 < plan.count; ++k) {
    const Generator* next = plan.stages[k + 1];
    if (!dynamic_cast<const StateVariableFilter*>(plan.stages[k]) ||
        !dynamic_cast<const SmoothingFilter*>(next))
      continue;
    if (std::none_of(plan.sourceOf[k + 1], plan.sourceOf[k + 1] + next->inputs.count(),
                     [&](int8_t source) { return source == k; }))
      plan.filterThenSmoothing = k;
    break;
  }
  const int source = plan.sourcesBegin;
  const int first = plan.processorsBegin;
  auto* oscillator = plan.processorsBegin - source == 1
                         ? dynamic_cast<WaveOscillator*>(plan.stages[source])
                         : nullptr;
  if (oscillator && first < plan.count && plan.isFilter[first]) {
    bool modulatesProcessor = false;
    for (int k = first; k < plan.count; ++k)
      for (int j = 0; j < plan.stages[k]->inputs.count(); ++j)
        modulatesProcessor |= plan.sourceOf[k][j] == source;
    if (!modulatesProcessor) plan.oscillatorIntoFilter = oscillator;
  }
  return true;
}

// The modulation amounts of stage k for the block's n frames into amounts; null for a stage
// without links.
const int16_t* amountsOf(const BlockPlan& plan, int k, int n, int16_t* amounts) {
  const Generator& g = *plan.stages[k];
  if (g.inputs.empty()) return nullptr;
  const int8_t* sourceOf = plan.sourceOf[k];
  sumModulation(
      g.inputs, [&](int j) { return plan.outputs[sourceOf[j]]; }, n, amounts);
  return amounts;
}

// Steps filter k for n frames as its own stepBlock would, frame i's input from input(i); with the
// smoothing filter after it in the same loop when the plan says so (the smoothing filter's
// recurrence then runs while the filter's keeps the processor waiting, instead of after it in a
// loop of its own). Returns the index of the last stage stepped.
template <typename Input>
int stepFilter(BlockPlan& plan, int k, Input&& input, int n) {
  auto& filter = static_cast<StateVariableFilter&>(*plan.stages[k]);
  int16_t filterAmounts[BLOCK_FRAMES];
  const int16_t* fa = amountsOf(plan, k, n, filterAmounts);
  uint16_t* filtered = plan.outputs[k];
  if (k != plan.filterThenSmoothing) {
    filter.stepBlockFrom(n, fa, input, [&](int i, uint16_t v) { filtered[i] = v; });
    return k;
  }
  auto& smoothing = static_cast<SmoothingFilter&>(*plan.stages[k + 1]);
  int16_t smoothingAmounts[BLOCK_FRAMES];
  const int16_t* sa = amountsOf(plan, k + 1, n, smoothingAmounts);
  uint16_t* smoothed = plan.outputs[k + 1];
  const uint16_t g = smoothing.gain;
  filter.stepBlockFrom(n, fa, input, [&](int i, uint16_t v) {
    filtered[i] = v;
    if (sa) smoothing.modulate(sa[i]);
    smoothed[i] = mulHigh16(smoothing.tick(v), g);
  });
  if (n > 0) smoothing.output = smoothed[n - 1];
  return k + 1;
}

// The plan's one oscillator stepped for n frames inside the loop of the filter it feeds, as its
// own stepBlock would step it: the frames of a table oscillator cost little beside the filter's
// recurrence, and its values go to the filter without a pass or a store of their own (no
// processor reads them). Returns the index of the last stage stepped.
template <bool MODULATED, bool DETUNE>
int stepOscillatorIntoFilter(BlockPlan& plan, const int16_t* amounts, int n) {
  WaveFrames<MODULATED, DETUNE> frames(*plan.oscillatorIntoFilter, amounts);
  const int last = stepFilter(plan, plan.processorsBegin, frames, n);
  frames.finish(n);
  return last;
}

// The variant for the oscillator's links and detune.
int stepOscillatorIntoFilter(BlockPlan& plan, int n) {
  int16_t oscAmounts[BLOCK_FRAMES];
  const int16_t* amounts = amountsOf(plan, plan.sourcesBegin, n, oscAmounts);
  const bool detune = plan.oscillatorIntoFilter->voice().detune;
  if (amounts)
    return detune ? stepOscillatorIntoFilter<true, true>(plan, amounts, n)
                  : stepOscillatorIntoFilter<true, false>(plan, amounts, n);
  return detune ? stepOscillatorIntoFilter<false, true>(plan, amounts, n)
                : stepOscillatorIntoFilter<false, false>(plan, amounts, n);
}

// Steps stage k for n frames with the given inputs (null: 0), its modulation summed from the
// block's outputs of its links' sources.
void stepPlanned(BlockPlan& plan, int k, const uint16_t* input, int n) {
  const int16_t* amounts = amountsOf(plan, k, n, plan.amounts);
  plan.stages[k]->stepBlock(n, amounts, input, plan.outputs[k]);
}

}  // namespace

bool Renderer::render(int16_t effectId) {
  sampleData = imageBase;
  uint32_t frames = frameCapacity;
  if (frames > MAX_RENDER_FRAMES) {
    frames = MAX_RENDER_FRAMES;
    errorBox("Warning", "Length truncated!");
  }
  sampleCount = 2 * frames;
  writeWaveHeader(ENGINE_RATE, 2, 16);

  ProgressBox progress;
  openProgress(&progress, "Generating");
  const uint32_t interval = sampleCount / 50;  // frames / 25, rounded down
  uint32_t frameCounter = 0;
  int16_t percent = 0;
  randomSequence().seed(666);
  // Counts n frames: the bar steps by 4 % each time the counter reaches the interval (never
  // when the interval is 0, below 25 frames).
  auto countFrames = [&](uint32_t n) {
    while (interval != 0 && n >= interval - frameCounter) {
      n -= interval - frameCounter;
      frameCounter = 0;
      percent = static_cast<int16_t>(percent + 4);
      stepProgress(&progress, percent);
    }
    frameCounter += n;
  };
  uint16_t* out = samples();

  // An id without a routine (a damaged file's word) is "Off": never the buffer's old samples.
  const EffectRoutine found = effects.find(effectId);
  const EffectRoutine routine = found ? found : effects.find(effect::OFF);
  bool rightWritten = false;  // the store already did what the routine would do
  BlockPlan plan;
  if (makePlan(plan, *this)) {
    // "Off" copies every left sample to the right: the store writes both at once, and the
    // routine's second pass over the sound is left out.
    const bool copyRight = routine == copyLeftToRight;
    rightWritten = copyRight;
    uint16_t sum[BLOCK_FRAMES];
    for (uint32_t f0 = 0; f0 < frames; f0 += BLOCK_FRAMES) {
      const int n = static_cast<int>(std::min<uint32_t>(BLOCK_FRAMES, frames - f0));
      countFrames(static_cast<uint32_t>(n));
      for (int k = 0; k < plan.sourcesBegin; ++k)
        if (!plan.unread[k]) stepPlanned(plan, k, nullptr, n);
      int k = plan.processorsBegin;  // the next processor to step
      const uint16_t* value = sum;
      if (plan.oscillatorIntoFilter) {
        k = stepOscillatorIntoFilter(plan, n);
        value = plan.outputs[k++];
      } else {
        const int sourceCount = plan.processorsBegin - plan.sourcesBegin;
        if (sourceCount == 0) std::fill(sum, sum + n, uint16_t{0});
        for (int j = plan.sourcesBegin; j < plan.processorsBegin; ++j) {
          stepPlanned(plan, j, nullptr, n);
          const uint16_t* o = plan.outputs[j];
          if (sourceCount == 1)
            value = o;  // the one source's outputs are the sum
          else if (j == plan.sourcesBegin)
            std::copy(o, o + n, sum);
          else
            for (int i = 0; i < n; ++i) sum[i] = static_cast<uint16_t>(sum[i] + o[i]);
        }
      }
      for (; k < plan.count; ++k) {
        if (plan.isFilter[k])
          k = stepFilter(
              plan, k, [value](int i) { return value[i]; }, n);
        else
          stepPlanned(plan, k, value, n);
        value = plan.outputs[k];
      }
      // A frame at a time as one little-endian 32-bit word: the left sample is its lower half.
      // Without "Off" the upper half (the right sample) is written back as it was.
      uint8_t* frame = sampleData + 4 * static_cast<std::size_t>(f0);
      if (copyRight) {
        for (int i = 0; i < n; ++i) {
          const uint32_t word = value[i] | static_cast<uint32_t>(value[i]) << 16;
          std::memcpy(frame + 4 * i, &word, 4);
        }
      } else {
        for (int i = 0; i < n; ++i) {
          uint32_t word;
          std::memcpy(&word, frame + 4 * i, 4);
          word = (word & 0xFFFF0000u) | value[i];
          std::memcpy(frame + 4 * i, &word, 4);
        }
      }
    }
  } else {
    // The lists are fixed for the whole render: take them as plain arrays once.
    Generator* const* mods = modulators.begin();
    const int16_t modCount = modulators.count();
    Generator* const* srcs = sources.begin();
    const int16_t srcCount = sources.count();
    Generator* const* procs = processors.begin();
    const int16_t procCount = processors.count();
    for (uint32_t f = 0; f < frames; ++f) {
      countFrames(1);
      for (int16_t i = 0; i < modCount; ++i) stepStage(*mods[i], 0);
      uint16_t sum = 0;
      for (int16_t i = 0; i < srcCount; ++i) {
        stepStage(*srcs[i], 0);
        sum = static_cast<uint16_t>(sum + srcs[i]->output);
      }
      uint16_t value = sum;
      for (int16_t i = 0; i < procCount; ++i) {
        stepStage(*procs[i], value);
        value = procs[i]->output;
      }
      out[2 * f] = value;
    }
  }

  if (routine && !rightWritten) routine(*this, ENGINE_RATE, 2, 16);
  closeProgress(&progress);
  return true;
}

void copyLeftToRight(Renderer& r, uint32_t, int16_t, int16_t) {
  // A frame at a time as one little-endian 32-bit word: the left sample is its lower half.
  uint8_t* p = r.sampleData;
  const uint32_t frames = r.sampleCount / 2;
  for (uint32_t f = 0; f < frames; ++f) {
    uint32_t word;
    std::memcpy(&word, p + 4 * static_cast<std::size_t>(f), 4);
    word = (word & 0xFFFFu) | (word << 16);
    std::memcpy(p + 4 * static_cast<std::size_t>(f), &word, 4);
  }
}

}  // namespace quenor
