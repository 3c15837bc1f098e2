#include "engine/renderer.h"

#include <algorithm>
#include <cstring>

#include "base/ids.h"
#include "engine/filters.h"
#include "engine/noise_source.h"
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
// a stage stepped earlier in the frame, the same values come out if each stage is instead stepped
// for a block of frames before the next one: a link then reads its source's output of the same
// frame from the block's buffer. Each stage then runs in a tight loop of its own, and the
// processor overlaps its frames instead of waiting on each frame's chain from the first stage to
// the last. Stages that draw from the RandomSequence are the exception when there are two or more
// of them: their draws must interleave frame by frame as they do in the plain loop, so they, and
// the stages linked between them, are stepped together a frame at a time within each block (the
// lockstep group); the stages they read are stepped before them, those that read them after.
constexpr int MAX_STAGES = 3 * StageList<Generator>::CAPACITY;
constexpr int8_t LOCKSTEP = -1;  // an entry of BlockPlan::order: the lockstep group's turn

// A stage of the lockstep group as its frame loop takes it.
struct LockstepMember {
  Generator* stage;
  NoiseSource* noise;  // the stage when it is a NoiseSource: stepped without a virtual call
  uint16_t* out;       // its outputs in the block's buffers
  bool modulated;
  // Links to other members: the modulation is then summed frame by frame from the link sources'
  // outputs and depths below; otherwise a block at a time into amounts first.
  bool readsMembers;
  int linkCount;
  int8_t memberOf[StageList<ModLink>::CAPACITY];  // link j's source as a member, -1 if none
  const uint16_t* linkOutputs[StageList<ModLink>::CAPACITY];
  int16_t depths[StageList<ModLink>::CAPACITY];
  int16_t amounts[BLOCK_FRAMES];
};

struct BlockPlan {
  Generator* stages[MAX_STAGES];
  int count = 0;
  int sourcesBegin = 0;
  int processorsBegin = 0;
  uint16_t outputs[MAX_STAGES][BLOCK_FRAMES];  // each stage's scaled outputs for the block
  int16_t amounts[BLOCK_FRAMES];               // the modulation of the stage being stepped
  // sourceOf[k][j]: the plan index of the source of stage k's link j.
  int8_t sourceOf[MAX_STAGES][StageList<ModLink>::CAPACITY];
  // The modulators and sources in the order they are stepped in a block: plan indices, and
  // LOCKSTEP once for the lockstep group. Unread modulators and the oscillator stepped inside
  // the filter's loop are left out.
  int8_t order[MAX_STAGES + 1];
  int orderCount = 0;
  // The lockstep group in render order (empty with fewer than two stages that draw).
  LockstepMember lockstep[MAX_STAGES];
  int lockstepCount = 0;
  bool lockstepOfNoises = false;  // every member a NoiseSource: see stepNoisesInDrawOrder
  // The index of a filter that the smoothing filter follows ("Post"), -1 without: the two then
  // run in one loop (see stepFilterAndSmoothing).
  int filterThenSmoothing = -1;
  bool isFilter[MAX_STAGES] = {};  // a StateVariableFilter, stepped through stepFilter
  // A modulator that no link of a sounding stage reads, directly or through other modulators:
  // its values go nowhere, so it is not stepped. A noise LFO is stepped all the same: it draws
  // from the RandomSequence, whose state a render leaves as stepping every frame leaves it.
  bool unread[MAX_STAGES] = {};
  // A Pulse, Saw or Tri oscillator that is the one source and feeds a filter as the first
  // processor, with no processor modulated by it: it is then stepped inside the filter's loop
  // (see stepFilter).
  WaveOscillator* oscillatorIntoFilter = nullptr;
  // The same for two such oscillators that are the two sources, read by no stage: both are
  // stepped inside the filter's loop, oscillatorIntoFilter and this one.
  WaveOscillator* secondIntoFilter = nullptr;
};

int indexInPlan(const BlockPlan& plan, const Generator* g) {
  for (int k = 0; k < plan.count; ++k)
    if (plan.stages[k] == g) return k;
  return -1;
}

// Adds a list's stages; false when a stage's links rule the block order out.
bool addToPlan(BlockPlan& plan, const StageList<Generator>& list) {
  for (Generator* g : list) {
    if (!g || indexInPlan(plan, g) >= 0) return false;  // a stage listed twice steps twice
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

// The lockstep group and the order of the modulators and sources; false when a processor draws
// beside another stage that draws (a processor's input would tie the whole chain to the group).
bool orderModulatorsAndSources(BlockPlan& plan) {
  const int end = plan.processorsBegin;
  int drawers = 0;
  for (int k = 0; k < plan.count; ++k) drawers += plan.stages[k]->drawsRandomNumbers();
  bool after[MAX_STAGES] = {};     // reads a stage that draws, directly or through others
  bool together[MAX_STAGES] = {};  // also read by one: a member of the lockstep group
  if (drawers > 1) {
    for (int k = end; k < plan.count; ++k)
      if (plan.stages[k]->drawsRandomNumbers()) return false;
    for (int k = 0; k < end; ++k) {
      after[k] = plan.stages[k]->drawsRandomNumbers();
      for (int j = 0; j < plan.stages[k]->inputs.count(); ++j)
        after[k] |= after[plan.sourceOf[k][j]];
    }
    bool reachesDrawer[MAX_STAGES] = {};
    for (int k = end - 1; k >= 0; --k) {
      reachesDrawer[k] |= plan.stages[k]->drawsRandomNumbers();
      if (!reachesDrawer[k]) continue;
      for (int j = 0; j < plan.stages[k]->inputs.count(); ++j)
        reachesDrawer[plan.sourceOf[k][j]] = true;
    }
    for (int k = 0; k < end; ++k) together[k] = after[k] && reachesDrawer[k];
  }
  const auto stepped = [&](int k) {
    return !plan.unread[k] && plan.stages[k] != plan.oscillatorIntoFilter &&
           plan.stages[k] != plan.secondIntoFilter;
  };
  // First the stages that read no stage that draws: the group may read them, they read nothing
  // of it. Then the group, then the stages that read it.
  for (int k = 0; k < end; ++k)
    if (!after[k] && stepped(k)) plan.order[plan.orderCount++] = static_cast<int8_t>(k);
  if (drawers > 1) {
    plan.order[plan.orderCount++] = LOCKSTEP;
    int8_t member[MAX_STAGES];
    for (int k = 0; k < end; ++k) member[k] = together[k] ? plan.lockstepCount++ : -1;
    plan.lockstepCount = 0;
    plan.lockstepOfNoises = true;
    for (int k = 0; k < end; ++k) {
      if (!together[k]) continue;
      LockstepMember& m = plan.lockstep[plan.lockstepCount++];
      Generator* g = plan.stages[k];
      m.stage = g;
      m.noise = dynamic_cast<NoiseSource*>(g);
      plan.lockstepOfNoises &= m.noise != nullptr;
      m.out = plan.outputs[k];
      m.modulated = !g->inputs.empty();
      m.readsMembers = false;
      m.linkCount = g->inputs.count();
      for (int j = 0; j < m.linkCount; ++j) {
        const int source = plan.sourceOf[k][j];
        m.readsMembers |= together[source];
        m.memberOf[j] = member[source];
        m.linkOutputs[j] = plan.outputs[source];
        m.depths[j] = g->inputs[static_cast<int16_t>(j)]->depth;
      }
    }
  }
  for (int k = 0; k < end; ++k)
    if (after[k] && !together[k] && stepped(k))
      plan.order[plan.orderCount++] = static_cast<int8_t>(k);
  return true;
}

bool makePlan(BlockPlan& plan, const Renderer& r) {
  if (!addToPlan(plan, r.modulators)) return false;
  plan.sourcesBegin = plan.count;
  if (!addToPlan(plan, r.sources)) return false;
  plan.processorsBegin = plan.count;
  if (!addToPlan(plan, r.processors)) return false;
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
  auto* second = plan.processorsBegin - source == 2
                     ? dynamic_cast<WaveOscillator*>(plan.stages[source + 1])
                     : nullptr;
  oscillator = second ? dynamic_cast<WaveOscillator*>(plan.stages[source]) : nullptr;
  if (oscillator && first < plan.count && plan.isFilter[first]) {
    bool read = false;
    for (int k = source; k < plan.count; ++k)
      for (int j = 0; j < plan.stages[k]->inputs.count(); ++j)
        read |= plan.sourceOf[k][j] == source || plan.sourceOf[k][j] == source + 1;
    if (!read) {
      plan.oscillatorIntoFilter = oscillator;
      plan.secondIntoFilter = second;
    }
  }
  return orderModulatorsAndSources(plan);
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

// The plan's two oscillators stepped for n frames inside the filter's loop, their values summed.
int stepPairIntoFilter(BlockPlan& plan, int n) {
  int16_t amountsA[BLOCK_FRAMES];
  int16_t amountsB[BLOCK_FRAMES];
  WavePairFrames frames(*plan.oscillatorIntoFilter, amountsOf(plan, plan.sourcesBegin, n, amountsA),
                        *plan.secondIntoFilter,
                        amountsOf(plan, plan.sourcesBegin + 1, n, amountsB));
  const int last = stepFilter(plan, plan.processorsBegin, frames, n);
  frames.finish(n);
  return last;
}

// The variant for the oscillator's links and detune.
int stepOscillatorIntoFilter(BlockPlan& plan, int n) {
  if (plan.secondIntoFilter) return stepPairIntoFilter(plan, n);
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

// The modulation of a member at frame i of the block, from its link sources' outputs.
int16_t amountAt(const LockstepMember& member, int i) {
  uint32_t sum = 0;
  for (int j = 0; j < member.linkCount; ++j)
    sum += modulationTerm(member.linkOutputs[j][i], member.depths[j]);
  return modulationAmount(sum);
}

// The lockstep group when every member is a NoiseSource, stepped as stepLockstep steps it with
// the frames between draws in runs of their own: the draws of the block are taken in the order of
// their frames, members of one frame in render order, which is the order frame-by-frame stepping
// gives them. A noise's modulation counts only at its draws (a glide's new rate) and for control
// at the block's end, so it is summed for those frames only; a draw that reads another member
// first has that member's outputs run up to its own frame.
void stepNoisesInDrawOrder(BlockPlan& plan, int n) {
  LockstepMember* members = plan.lockstep;
  const int count = plan.lockstepCount;
  int done[MAX_STAGES];    // frames of the block each member has stepped
  int drawAt[MAX_STAGES];  // the frame of each member's next draw
  uint16_t raw[BLOCK_FRAMES];
  const auto runTo = [&](int m, int end) {  // the member's ticks up to frame end, none drawing
    const int from = done[m];
    if (end <= from) return;
    members[m].noise->tickBetweenDraws(end - from, raw);
    const uint16_t gain = members[m].noise->gain;
    for (int i = 0; i < end - from; ++i) members[m].out[from + i] = mulHigh16(raw[i], gain);
    done[m] = end;
  };
  for (int m = 0; m < count; ++m) {
    done[m] = 0;
    drawAt[m] = members[m].noise->ticksBeforeDraw();
  }
  for (;;) {
    int m = 0;
    for (int c = 1; c < count; ++c)
      if (drawAt[c] < drawAt[m]) m = c;  // the first of equals: render order
    const int i = drawAt[m];
    if (i >= n) break;
    LockstepMember& member = members[m];
    runTo(m, i);
    if (member.modulated) {
      // The members it reads come earlier in render order and draw later than frame i (or drew
      // at it already): their frames up to i need no draw.
      for (int j = 0; j < member.linkCount; ++j)
        if (member.memberOf[j] >= 0) runTo(member.memberOf[j], i + 1);
      member.noise->modulate(amountAt(member, i));
    }
    member.out[i] = mulHigh16(member.noise->tick(0), member.noise->gain);
    done[m] = i + 1;
    drawAt[m] = i + 1 + member.noise->ticksBeforeDraw();
  }
  for (int m = 0; m < count; ++m) runTo(m, n);
  if (n > 0)
    for (int m = 0; m < count; ++m) {
      if (members[m].modulated) members[m].noise->modulate(amountAt(members[m], n - 1));
      members[m].noise->output = members[m].out[n - 1];
    }
}

// Steps the lockstep group for n frames a frame at a time, each frame's members in render order,
// as the plain loop steps them: their draws from the RandomSequence come in the same order. A
// member linked to stages outside the group only reads outputs already in the block's buffers,
// so its modulation is summed a block at a time first.
// Kept out of the render's block loop: inlined there, it cost the graphs without noise 2 to 4 %.
[[gnu::noinline]] void stepLockstep(BlockPlan& plan, int n) {
  if (plan.lockstepOfNoises) {
    stepNoisesInDrawOrder(plan, n);
    return;
  }
  LockstepMember* members = plan.lockstep;
  const int count = plan.lockstepCount;
  for (int m = 0; m < count; ++m) {
    LockstepMember& member = members[m];
    if (member.modulated && !member.readsMembers)
      sumModulation(
          member.stage->inputs, [&](int j) { return member.linkOutputs[j]; }, n, member.amounts);
  }
  for (int i = 0; i < n; ++i) {
    for (int m = 0; m < count; ++m) {
      LockstepMember& member = members[m];
      int16_t amount = 0;
      if (member.readsMembers) {
        uint32_t sum = 0;
        for (int j = 0; j < member.linkCount; ++j)
          sum += modulationTerm(member.linkOutputs[j][i], member.depths[j]);
        amount = modulationAmount(sum);
      } else if (member.modulated) {
        amount = member.amounts[i];
      }
      uint16_t raw;
      if (NoiseSource* noise = member.noise) {
        if (member.modulated) noise->modulate(amount);
        raw = noise->tick(0);
      } else {
        if (member.modulated) member.stage->modulate(amount);
        raw = member.stage->tick(0);
      }
      member.out[i] = mulHigh16(raw, member.stage->gain);
    }
  }
  if (n > 0)
    for (int m = 0; m < count; ++m) members[m].stage->output = members[m].out[n - 1];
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
      for (int e = 0; e < plan.orderCount; ++e) {
        if (plan.order[e] == LOCKSTEP)
          stepLockstep(plan, n);
        else
          stepPlanned(plan, plan.order[e], nullptr, n);
      }
      int k = plan.processorsBegin;  // the next processor to step
      const uint16_t* value = sum;
      if (plan.oscillatorIntoFilter) {
        k = stepOscillatorIntoFilter(plan, n);
        value = plan.outputs[k++];
      } else {
        const int sourceCount = plan.processorsBegin - plan.sourcesBegin;
        if (sourceCount == 0) std::fill(sum, sum + n, uint16_t{0});
        for (int j = plan.sourcesBegin; j < plan.processorsBegin; ++j) {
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
