#include "engine/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/byte_io.h"
#include "base/ids.h"
#include "engine/amplifier.h"
#include "engine/envelope.h"
#include "engine/filters.h"
#include "engine/harmonic_oscillator.h"
#include "engine/noise_source.h"
#include "engine/sample_oscillator.h"
#include "engine/table_oscillators.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

// A source that returns a fixed raw value and counts its ticks.
class Fixed final : public Generator {
 public:
  explicit Fixed(uint16_t raw, uint16_t gain = FULL_GAIN) : Generator(0, gain), raw_(raw) {}
  uint16_t tick(uint16_t) override {
    ++ticks;
    return raw_;
  }
  uint32_t ticks = 0;

 private:
  uint16_t raw_;
};

// Records every modulation amount and every input it is ticked with; returns input + add.
class Probe final : public Generator {
 public:
  explicit Probe(uint16_t add = 0) : Generator(0, FULL_GAIN), add_(add) {}
  uint16_t tick(uint16_t input) override {
    inputs_seen.push_back(input);
    return static_cast<uint16_t>(input + add_);
  }
  void modulate(int16_t amount) override { amounts.push_back(amount); }
  std::vector<int16_t> amounts;
  std::vector<uint16_t> inputs_seen;

 private:
  uint16_t add_;
};

class RendererTest : public ::testing::Test {
 protected:
  SampleBuffer buffer;
  Renderer renderer{buffer.bytes(), SAMPLE_BUFFER_FRAMES};
  testing::RecordingSink sink;

  uint16_t left(uint32_t f) const { return renderer.samples()[2 * f]; }
  uint16_t right(uint32_t f) const { return renderer.samples()[2 * f + 1]; }
  // Fills the whole data area (as seen after the header) with a marker value.
  void fillData(uint16_t value) {
    uint16_t* words = reinterpret_cast<uint16_t*>(buffer.bytes() + WAVE_HEADER_BYTES);
    std::fill(words, words + (SAMPLE_BUFFER_BYTES - WAVE_HEADER_BYTES) / 2, value);
  }
};

TEST_F(RendererTest, ConstructionPointsIntoTheBuffer) {
  EXPECT_EQ(renderer.frameCapacity, 970200u);
  EXPECT_EQ(renderer.imageBase, buffer.bytes());
  EXPECT_EQ(renderer.sampleData, buffer.bytes());
  EXPECT_TRUE(renderer.modulators.empty());
  EXPECT_TRUE(renderer.sources.empty());
  EXPECT_TRUE(renderer.processors.empty());
}

TEST_F(RendererTest, HeaderForFFramesIsByteExact) {
  for (uint32_t frames : {0u, 1u, 26u, 17648u}) {
    renderer.frameCapacity = frames;
    renderer.render(effect::OFF);
    const uint8_t* h = renderer.imageBase;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h), 4), "RIFF");
    EXPECT_EQ(getU32(h + 4), 4 * frames + 36);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 8), 8), "WAVEfmt ");
    EXPECT_EQ(getU32(h + 16), 16u);
    EXPECT_EQ(getU16(h + 20), 1);        // PCM
    EXPECT_EQ(getU16(h + 22), 2);        // channels
    EXPECT_EQ(getU32(h + 24), 44100u);   // rate
    EXPECT_EQ(getU32(h + 28), 176400u);  // bytes per second
    EXPECT_EQ(getU16(h + 32), 4);        // block align
    EXPECT_EQ(getU16(h + 34), 16);       // bits
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h + 36), 4), "data");
    EXPECT_EQ(getU32(h + 40), 4 * frames);  // dataBytes
    EXPECT_EQ(renderer.sampleCount, 2 * frames);
    EXPECT_EQ(renderer.imageSize(), 4 * frames + 44);
    EXPECT_EQ(renderer.sampleData, renderer.imageBase + 44);
    const PCMWAVEFORMAT f = readFormatRecord(h + 20);
    EXPECT_EQ(f.nBlockAlign, renderer.waveFormat.nBlockAlign);
    EXPECT_EQ(f.nAvgBytesPerSec, renderer.waveFormat.nAvgBytesPerSec);
  }
}

TEST_F(RendererTest, HeaderCountsWholeFramesOnly) {
  // An odd sample count in mono 16-bit and in stereo 8-bit: the last partial frame is dropped.
  struct Case {
    uint32_t samples;
    int16_t channels, bits;
    uint32_t rate, dataBytes, perSecond;
    uint16_t blockAlign;
  };
  const Case cases[] = {{7, 1, 16, 22050, 14, 44100, 2},
                        {7, 2, 8, 11025, 6, 22050, 2},
                        {7, 2, 16, 44100, 12, 176400, 4},
                        {9, 1, 8, 11025, 9, 11025, 1}};
  for (const Case& c : cases) {
    renderer.sampleCount = c.samples;
    renderer.writeWaveHeader(c.rate, c.channels, c.bits);
    EXPECT_EQ(getU32(renderer.imageBase + 40), c.dataBytes);
    EXPECT_EQ(getU32(renderer.imageBase + 4), c.dataBytes + 36);
    EXPECT_EQ(renderer.waveFormat.nBlockAlign, c.blockAlign);
    EXPECT_EQ(renderer.waveFormat.nAvgBytesPerSec, c.perSecond);
    EXPECT_EQ(renderer.imageSize(), c.dataBytes + 44);
  }
}

TEST_F(RendererTest, ZeroFramesStillWritesHeaderAndOpensAndClosesProgress) {
  auto* src = new Fixed(1000);
  renderer.sources.add(src);
  renderer.frameCapacity = 0;
  EXPECT_TRUE(renderer.render(effect::OFF));
  EXPECT_EQ(renderer.sampleCount, 0u);
  EXPECT_EQ(getU32(renderer.imageBase + 40), 0u);
  EXPECT_EQ(renderer.imageSize(), 44u);
  EXPECT_EQ(src->ticks, 0u);
  EXPECT_EQ(sink.events,
            (std::vector<std::string>{"status:Generating", "progress:0 blocks 0", "status:Ready"}));
}

TEST_F(RendererTest, OverLongRenderIsCutTo485099FramesWithOneWarning) {
  for (uint32_t capacity : {485100u, 970200u}) {
    renderer.clearStages();
    sink.boxes.clear();
    fillData(0x1234);
    auto* src = new Fixed(5001);  // output 5000
    renderer.sources.add(src);
    renderer.frameCapacity = capacity;
    EXPECT_TRUE(renderer.render(effect::OFF));
    EXPECT_EQ(sink.boxLines(), std::vector<std::string>{"Warning|Length truncated!"});
    EXPECT_EQ(sink.boxes[0].flags, 0x2030u);
    EXPECT_EQ(src->ticks, 485099u);
    EXPECT_EQ(renderer.sampleCount, 970198u);
    EXPECT_EQ(renderer.frameCapacity, capacity);  // unchanged by the render
    EXPECT_EQ(left(485098), 5000);
    EXPECT_EQ(right(485098), 5000);
    EXPECT_EQ(left(485099), 0x1234);  // the first frame past the end is not written
  }
}

TEST_F(RendererTest, ExactlyTheLimitIsNotWarned) {
  renderer.frameCapacity = 485099;
  renderer.render(effect::OFF);
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(renderer.sampleCount, 970198u);
}

TEST_F(RendererTest, ProgressSteps) {
  auto expectedFor = [](int steps) {
    std::vector<int> v{0};  // openProgress steps with 0
    for (int i = 1; i <= steps; ++i) v.push_back(std::min(4 * i, 100));
    return v;
  };
  struct Case {
    uint32_t frames;
    int steps;
  };
  // Below 25 frames the interval is 0 and the counter never equals it. 26 frames: interval 1,
  // 4, 8 ... 104, shown clamped to 100. 50 frames: interval 2, 25 steps.
  const Case cases[] = {{1, 0}, {24, 0}, {25, 25}, {26, 26}, {50, 25}, {51, 25}, {17648, 25}};
  for (const Case& c : cases) {
    sink.percents.clear();
    renderer.frameCapacity = c.frames;
    renderer.render(effect::OFF);
    EXPECT_EQ(sink.percents, expectedFor(c.steps)) << c.frames << " frames";
  }
}

TEST_F(RendererTest, EmptyProcessorsStoreTheSumAndSourcesWrap) {
  // 30000 + 40000 = 70000 - 65536 = 4464.
  auto* a = new Fixed(30001);
  auto* b = new Fixed(40001);
  renderer.sources.add(a);
  renderer.sources.add(b);
  renderer.frameCapacity = 3;
  renderer.render(effect::OFF);
  EXPECT_EQ(a->output, 30000);
  EXPECT_EQ(b->output, 40000);
  for (uint32_t f = 0; f < 3; ++f) {
    EXPECT_EQ(left(f), 4464);
    EXPECT_EQ(right(f), 4464);
  }
}

TEST_F(RendererTest, NoSourcesGiveZeroAndProcessorsChainInOrder) {
  auto* p1 = new Probe(100);
  auto* p2 = new Probe(7);
  renderer.processors.add(p1);
  renderer.processors.add(p2);
  renderer.frameCapacity = 2;
  renderer.render(effect::OFF);
  // Sum 0 -> p1 returns 100, scaled by 65535 to 99 -> p2 returns 106, scaled to 105.
  EXPECT_EQ(p1->inputs_seen, (std::vector<uint16_t>{0, 0}));
  EXPECT_EQ(p2->inputs_seen, (std::vector<uint16_t>{99, 99}));
  EXPECT_EQ(left(0), 105);
  EXPECT_TRUE(p1->amounts.empty());  // a stage without inputs is never modulated
}

TEST_F(RendererTest, ModulationSumIsTheUpperHalfOfAWrappingSignedSum) {
  struct Case {
    uint16_t out1;
    int16_t depth1;
    uint16_t out2;
    int16_t depth2;
    int16_t amount;
  };
  const Case cases[] = {
      {32768, 100, 0, 0, 50},                 // a source at mid swing adds depth / 2
      {65535, -32768, 32768, 32767, -16384},  // -2147450880 + 1073709056 = -1073741824
      {65535, 32767, 65535, 32767, -3},       // 4294770690 wraps to -196606
      {1, -1, 0, 0, -1},                      // -1 >> 16 keeps the sign
      {65535, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Fixed s1(0), s2(0);
    s1.output = c.out1;
    s2.output = c.out2;
    Probe target;
    target.addInput(&s1, c.depth1);
    target.addInput(&s2, c.depth2);
    stepStage(target, 0);
    ASSERT_EQ(target.amounts.size(), 1u);
    EXPECT_EQ(target.amounts[0], c.amount) << c.out1 << " x " << c.depth1;
  }
}

TEST_F(RendererTest, LinksReadOutputsAsTheyStandWhenTheTargetIsStepped) {
  // A modulator linked to a source sees the previous frame's output (0 before the first frame);
  // a processor linked to the same source sees this frame's. 65534 x 32767 >> 16 = 32766.
  auto* early = new Probe;
  auto* src = new Fixed(65535, 65535);  // output 65534
  auto* late = new Probe;
  early->addInput(src, 0x7FFF);
  late->addInput(src, 0x7FFF);
  renderer.modulators.add(early);
  renderer.sources.add(src);
  renderer.processors.add(late);
  renderer.frameCapacity = 3;
  renderer.render(effect::OFF);
  EXPECT_EQ(early->amounts, (std::vector<int16_t>{0, 32766, 32766}));
  EXPECT_EQ(late->amounts, (std::vector<int16_t>{32766, 32766, 32766}));
}

TEST_F(RendererTest, EffectOffAndAnyIdWithoutARoutineCopyLeftToRight) {
  // A damaged file's word applies "Off": the right channel never keeps the buffer's old samples.
  for (int16_t id : {effect::OFF, int16_t{3099}, int16_t{0}, int16_t{-1}, int16_t{3105}}) {
    renderer.clearStages();
    fillData(0xABCD);
    renderer.sources.add(new Fixed(12346));  // output 12345
    renderer.frameCapacity = 100;
    renderer.render(id);
    for (uint32_t f = 0; f < 100; ++f) {
      EXPECT_EQ(left(f), 12345);
      EXPECT_EQ(right(f), 12345) << "effect " << id;
    }
  }
}

TEST_F(RendererTest, EffectTableCallsTheEnteredRoutineWithTheEngineFormat) {
  static uint32_t seenRate;
  static int16_t seenChannels, seenBits;
  renderer.effects.enter(effect::ECHO, [](Renderer&, uint32_t rate, int16_t ch, int16_t bits) {
    seenRate = rate;
    seenChannels = ch;
    seenBits = bits;
  });
  renderer.frameCapacity = 10;
  renderer.render(effect::ECHO);
  EXPECT_EQ(seenRate, 44100u);
  EXPECT_EQ(seenChannels, 2);
  EXPECT_EQ(seenBits, 16);
  EXPECT_EQ(renderer.effects.find(effect::OFF), &copyLeftToRight);
  EXPECT_EQ(renderer.effects.find(3099), nullptr);
}

// A graph with every kind of stage the engine has, noise included, built the way Make builds it.
// secondNoise adds a second stage drawing from the RandomSequence; backwardLink links the LFO to
// the filter, which is stepped later in the frame and so is read as it was a frame earlier.
// smoothingLink modulates the smoothing filter by the osc envelope (1), by the filter it follows
// (2), whose output of the same frame it then reads, or by the saw (3). oneSource keeps the saw
// alone, with its links or without; post false leaves the smoothing filter out. noiseLfo makes
// the LFO a gliding noise, which the noise source then reads; lfoBetween puts a Saw LFO between
// the two (modulated by the first, read by the noise source); noiseProcessor appends a held noise
// after the amplifier, a processor that draws.
struct GraphOptions {
  bool secondNoise = false;
  bool backwardLink = false;
  int16_t pre = 20;
  int smoothingLink = 0;
  bool oneSource = false;
  bool sawLinks = true;
  bool post = true;
  bool noiseLfo = false;
  bool lfoBetween = false;
  bool noiseProcessor = false;
  // The Saw LFO between the noises also read the osc envelope, a stage outside the group, by
  // its last link.
  bool betweenReadsEnvelope = false;
  // The saw and a Pulse oscillator are the two sources (linked to the LFO and the osc envelope
  // when pulseLinks is set).
  bool twoOscillators = false;
  bool pulseLinks = true;
};

void buildMixedGraph(Renderer& r, GraphOptions o = {}) {
  const uint32_t ampTimes[5] = {5, 100, 0, 50, 0};
  const uint16_t ampLevels[5] = {255 << 8, 128 << 8, 128 << 8, 0, 0};
  auto* amp = new Envelope(1, FULL_GAIN, ampTimes, ampLevels);
  const uint32_t oscTimes[5] = {20, 30, 0, 0, 0};
  const uint16_t oscLevels[5] = {200 << 8, 0, 0, 0, 0};
  auto* osc = new Envelope(1, FULL_GAIN, oscTimes, oscLevels);
  Generator* lfo =
      o.noiseLfo ? static_cast<Generator*>(new NoiseSource(5000, FULL_GAIN, false, false, false))
                 : new LfoOscillator(40, FULL_GAIN, wave::TRI, 50, false, false);
  lfo->addInput(osc, 300);
  r.modulators.add(amp);
  r.modulators.add(osc);
  r.modulators.add(lfo);
  Generator* between = nullptr;
  if (o.lfoBetween) {
    between = new LfoOscillator(900, FULL_GAIN, wave::SAW, 50, true, false);
    between->addInput(lfo, 700);
    if (o.betweenReadsEnvelope) between->addInput(osc, 400);
    r.modulators.add(between);
  }
  auto* saw = new WaveOscillator(7200, 21845, wave::SAW, 50, false, true, true);
  if (o.sawLinks) {
    saw->addInput(lfo, 1200);
    saw->addInput(osc, -600);
  }
  r.sources.add(saw);
  if (o.twoOscillators) {
    auto* pulse = new WaveOscillator(6000, 21845, wave::PULSE, 30, true, false, false);
    if (o.pulseLinks) {
      pulse->addInput(lfo, -900);
      pulse->addInput(osc, 800);
    }
    r.sources.add(pulse);
  } else if (!o.oneSource) {
    auto* noise = new NoiseSource(9000, 21845, true, false, false);
    noise->addInput(lfo, 2000);
    if (between) noise->addInput(between, -1500);
    r.sources.add(noise);
    if (o.secondNoise)
      r.sources.add(new NoiseSource(6000, 21845, false, false, true));
    else
      r.sources.add(new WaveOscillator(6000, 21845, wave::PULSE, 30, true, false, false));
  }
  auto* svf = new StateVariableFilter(90, FULL_GAIN, 200, 128, 60, 127, o.pre);
  svf->addInput(osc, 64);
  svf->addInput(lfo, -40);
  r.processors.add(svf);
  auto* smoothing = new SmoothingFilter(90, FULL_GAIN, 200);
  if (o.smoothingLink == 1) smoothing->addInput(osc, 700);
  if (o.smoothingLink == 2) smoothing->addInput(svf, 900);
  if (o.smoothingLink == 3) smoothing->addInput(saw, 900);
  if (o.post)
    r.processors.add(smoothing);
  else
    delete smoothing;
  auto* out = new Amplifier(0xFE00, 0xFE00);
  out->base = 0;
  out->addInput(amp, 0x7FFF);
  r.processors.add(out);
  if (o.noiseProcessor) r.processors.add(new NoiseSource(7000, 30000, true, false, true));
  if (o.backwardLink) lfo->addInput(svf, 500);
  r.frameCapacity = amp->lengthFrames;
}

// The render loop's definition, one frame at a time: the oracle for the render's block order.
std::vector<uint16_t> stepFrameByFrame(Renderer& r, uint32_t frames) {
  randomSequence().seed(666);
  std::vector<uint16_t> left;
  for (uint32_t f = 0; f < frames; ++f) {
    for (Generator* g : r.modulators) stepStage(*g, 0);
    uint16_t sum = 0;
    for (Generator* g : r.sources) {
      stepStage(*g, 0);
      sum = static_cast<uint16_t>(sum + g->output);
    }
    for (Generator* g : r.processors) {
      stepStage(*g, sum);
      sum = g->output;
    }
    left.push_back(sum);
  }
  return left;
}

// The output and control of every stage, in list order.
std::vector<uint16_t> stageStates(const Renderer& r) {
  std::vector<uint16_t> states;
  for (const StageList<Generator>* list : {&r.modulators, &r.sources, &r.processors})
    for (const Generator* g : *list) {
      states.push_back(g->output);
      states.push_back(g->control);
    }
  return states;
}

TEST_F(RendererTest, RenderingTheRebuiltGraphTwiceIsBitIdentical) {
  buildMixedGraph(renderer);
  const uint32_t frames = renderer.frameCapacity;
  ASSERT_GT(frames, 5000u);
  renderer.render(effect::OFF);
  const std::vector<uint16_t> first(renderer.samples(), renderer.samples() + 2 * frames);

  // Not rebuilt: the stages go on from where they stopped, so the sound differs.
  renderer.render(effect::OFF);
  EXPECT_FALSE(std::equal(first.begin(), first.end(), renderer.samples()));

  renderer.clearStages();
  buildMixedGraph(renderer);
  renderer.render(effect::OFF);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), renderer.samples()));
  // The sound is not trivial: it moves, and the end of the amp envelope brings it to silence.
  const auto [lo, hi] = std::minmax_element(first.begin(), first.end());
  EXPECT_LT(*lo, 20000);
  EXPECT_GT(*hi, 45000);
  EXPECT_EQ(first[2 * (frames - 1)], 32512);
}

TEST_F(RendererTest, RenderGivesWhatSteppingFrameByFrameGives) {
  // Graphs the render steps a block at a time (links only to earlier stages) and ones it must
  // step frame by frame (a link to a later stage, a processor drawing beside another stage).
  GraphOptions noiseLfo, noisesReadingNoise, stageBetweenNoises, drawingProcessor;
  noiseLfo.noiseLfo = noisesReadingNoise.noiseLfo = stageBetweenNoises.noiseLfo = true;
  noisesReadingNoise.secondNoise = true;
  stageBetweenNoises.lfoBetween = true;
  drawingProcessor.noiseProcessor = true;
  GraphOptions betweenReadingEnvelope = stageBetweenNoises;
  betweenReadingEnvelope.betweenReadsEnvelope = true;
  const GraphOptions graphs[] = {
      {},
      {false, false, 0},
      // Stages that draw: stepped together frame by frame inside the blocks, the stages they
      // read before them (the envelopes), those that read them after (the filter).
      {true, false, 20},
      noiseLfo,
      noisesReadingNoise,
      stageBetweenNoises,
      drawingProcessor,
      betweenReadingEnvelope,
      {false, true, 20},
      {false, false, 0, 1},
      {false, false, 20, 2},
      // The one oscillator stepped inside the filter's loop: modulated or not, driven or not,
      // with or without the smoothing filter; and not when a processor reads the oscillator.
      {false, false, 0, 0, true},
      {false, false, 20, 1, true, false},
      {false, false, 0, 0, true, true, false},
      {false, false, 20, 0, true, false, false},
      {false, false, 20, 3, true},
      // Two oscillators as the two sources, both stepped inside the filter's loop: each
      // modulated or not, driven or not, with or without the smoothing filter; and not when a
      // processor reads one of them.
      {false, false, 20, 0, false, true, true, false, false, false, false, true},
      {false, false, 0, 0, false, false, false, false, false, false, false, true},
      {false, false, 20, 1, false, true, true, false, false, false, false, true, false},
      {false, false, 0, 0, false, false, true, false, false, false, false, true, false},
      {false, false, 20, 3, false, true, true, false, false, false, false, true}};
  for (const GraphOptions& g : graphs) {
    for (uint32_t frames : {1u, 127u, 128u, 129u, 6000u}) {
      renderer.clearStages();
      buildMixedGraph(renderer, g);
      const std::vector<uint16_t> expected = stepFrameByFrame(renderer, frames);
      const uint16_t lastOutput = renderer.processors[0]->output;
      const uint16_t smoothingControl = renderer.processors[1]->control;
      const uint16_t smoothingOutput = renderer.processors[1]->output;
      const uint16_t sawControl = renderer.sources[0]->control;
      const uint16_t sawOutput = renderer.sources[0]->output;
      const std::vector<uint16_t> states = stageStates(renderer);
      const uint16_t nextDraw = randomSequence().next();
      renderer.clearStages();
      buildMixedGraph(renderer, g);
      renderer.frameCapacity = frames;
      renderer.render(effect::OFF);
      std::vector<uint16_t> rendered, rightSide;
      for (uint32_t f = 0; f < frames; ++f) rendered.push_back(left(f));
      for (uint32_t f = 0; f < frames; ++f) rightSide.push_back(right(f));
      EXPECT_EQ(rendered, expected)
          << "second noise " << g.secondNoise << ", backward link " << g.backwardLink << ", pre "
          << g.pre << ", smoothing link " << g.smoothingLink << ", noise LFO " << g.noiseLfo
          << ", between " << g.lfoBetween << ", noise processor " << g.noiseProcessor
          << ", between reads envelope " << g.betweenReadsEnvelope << ", " << frames;
      // "Off": the right half of every frame is its left, on either path.
      EXPECT_EQ(rightSide, rendered) << "second noise " << g.secondNoise << ", noise LFO "
                                     << g.noiseLfo << ", noise processor " << g.noiseProcessor
                                     << ", backward link " << g.backwardLink << ", " << frames;
      EXPECT_EQ(renderer.processors[0]->output, lastOutput);
      EXPECT_EQ(renderer.processors[1]->control, smoothingControl);
      EXPECT_EQ(renderer.processors[1]->output, smoothingOutput);
      EXPECT_EQ(renderer.sources[0]->control, sawControl);
      EXPECT_EQ(renderer.sources[0]->output, sawOutput);
      // Every stage ends as stepping frame by frame leaves it, and so does the RandomSequence.
      EXPECT_EQ(stageStates(renderer), states);
      EXPECT_EQ(randomSequence().next(), nextDraw);
    }
  }
}

// A modulator read only through another modulator still sounds; one that no sounding stage reads
// is not stepped, and the sound is the same as stepping everything frame by frame.
TEST_F(RendererTest, ModulatorsThatNothingReadsAreNotStepped) {
  const auto build = [](Renderer& r) {
    const uint32_t times[5] = {5, 60, 0, 0, 0};
    const uint16_t levels[5] = {255 << 8, 0, 0, 0, 0};
    auto* amp = new Envelope(1, FULL_GAIN, times, levels);
    auto* viaLfo = new Envelope(1, FULL_GAIN, times, levels);  // read only by the LFO
    auto* lfo = new LfoOscillator(60, FULL_GAIN, wave::TRI, 50, false, false);
    lfo->addInput(viaLfo, 4000);
    auto* idleEnv = new Envelope(1, FULL_GAIN, times, levels);
    auto* idleLfo = new LfoOscillator(90, FULL_GAIN, wave::SAW, 50, false, false);
    idleLfo->addInput(idleEnv, 3000);  // nothing reads this pair
    for (Generator* g : std::initializer_list<Generator*>{amp, viaLfo, lfo, idleEnv, idleLfo})
      r.modulators.add(g);
    auto* saw = new WaveOscillator(7200, 40000, wave::SAW, 50, false, false, false);
    saw->addInput(lfo, 2000);
    r.sources.add(saw);
    auto* out = new Amplifier(0xFE00, 0xFE00);
    out->base = 0;
    out->addInput(amp, 0x7FFF);
    r.processors.add(out);
    r.frameCapacity = amp->lengthFrames;
  };
  build(renderer);
  const uint32_t frames = renderer.frameCapacity;
  const std::vector<uint16_t> expected = stepFrameByFrame(renderer, frames);
  renderer.clearStages();
  build(renderer);
  renderer.render(effect::OFF);
  std::vector<uint16_t> rendered;
  for (uint32_t f = 0; f < frames; ++f) rendered.push_back(left(f));
  EXPECT_EQ(rendered, expected);
  EXPECT_NE(renderer.modulators[2]->output, 0);  // the LFO that the saw reads moved
  EXPECT_EQ(renderer.modulators[4]->output, 0);  // the idle one never did
}

TEST_F(RendererTest, ClearingDeletesStagesAndTheirLinks) {
  static int destroyed;
  destroyed = 0;
  struct Counted final : Generator {
    Counted() : Generator(0, 0) {}
    ~Counted() override { ++destroyed; }
    uint16_t tick(uint16_t) override { return 0; }
  };
  auto* a = new Counted;
  auto* b = new Counted;
  b->addInput(a, 5);
  renderer.modulators.add(a);
  renderer.processors.add(b);
  renderer.clearStages();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(renderer.modulators.count(), 0);
  EXPECT_EQ(renderer.processors.count(), 0);
}

// Each stage stepped a block at a time gives what modulate and tick give frame by frame.
TEST(StepBlock, EveryStageStepsABlockAsItStepsFrameByFrame) {
  using Factory = std::unique_ptr<Generator> (*)();
  const Factory factories[] = {
      [] {
        static const uint32_t times[5] = {2, 7, 0, 3, 1};
        static const uint16_t levels[5] = {255 << 8, 30 << 8, 200 << 8, 0, 90 << 8};
        return std::unique_ptr<Generator>(new Envelope(1, FULL_GAIN, times, levels));
      },
      [] {
        return std::unique_ptr<Generator>(
            new WaveOscillator(7200, 40000, wave::SAW, 50, false, true, true));
      },
      [] {
        return std::unique_ptr<Generator>(
            new LfoOscillator(300, FULL_GAIN, wave::TRI, 20, true, false));
      },
      [] {
        return std::unique_ptr<Generator>(new HarmonicOscillator(
            6100, 50000, std::array<int16_t, 16>{40, 0, 25, 9}, true, false, true));
      },
      [] {
        SampleBlock block(static_cast<uint8_t*>(std::malloc(2 * 5 + SAMPLE_BLOCK_SLACK)));
        for (uint32_t i = 0; i < 5; ++i)
          putU16(block.get() + 2 * i, static_cast<uint16_t>(9000 * i));
        return std::unique_ptr<Generator>(
            new SampleOscillator(std::move(block), 5, 30000, 100, 60000));
      },
      [] { return std::unique_ptr<Generator>(new NoiseSource(9000, 50000, true, false, false)); },
      [] { return std::unique_ptr<Generator>(new NoiseSource(7000, 50000, false, true, true)); },
      [] {
        return std::unique_ptr<Generator>(
            new StateVariableFilter(100, FULL_GAIN, 230, 100, 50, 155, 0));
      },
      [] {
        return std::unique_ptr<Generator>(
            new StateVariableFilter(100, FULL_GAIN, 230, 100, 50, 155, 96));
      },
      [] {  // runs away to NaN
        return std::unique_ptr<Generator>(
            new StateVariableFilter(255, FULL_GAIN, -32768, 0, 255, 0, 0));
      },
      [] { return std::unique_ptr<Generator>(new SmoothingFilter(100, FULL_GAIN, 0)); },
      [] { return std::unique_ptr<Generator>(new Amplifier(0xFE00, 0xFE00)); },
      [] { return std::unique_ptr<Generator>(new Probe(3)); },  // the base class's loop
  };
  constexpr int FRAMES = 3000;
  std::vector<int16_t> amounts(FRAMES);
  std::vector<uint16_t> inputs(FRAMES);
  uint32_t state = 12345;
  for (int i = 0; i < FRAMES; ++i) {
    state = state * 1103515245u + 12345u;
    // Runs of equal amounts, as slow modulators give, broken by jumps.
    amounts[i] = i % 37 < 20 && i > 0 ? amounts[i - 1] : static_cast<int16_t>(state >> 16);
    inputs[i] = static_cast<uint16_t>(state >> 8);
  }
  const int chunks[] = {1, 7, 128, 129, 300, 1000, 1435};
  int index = 0;
  for (Factory make : factories) {
    for (bool modulated : {false, true}) {
      randomSequence().seed(666);
      std::unique_ptr<Generator> a = make();
      std::vector<uint16_t> expected(FRAMES);
      for (int i = 0; i < FRAMES; ++i) {
        if (modulated) a->modulate(amounts[i]);
        expected[i] = mulHigh16(a->tick(inputs[i]), a->gain);
      }
      randomSequence().seed(666);
      std::unique_ptr<Generator> b = make();
      std::vector<uint16_t> got(FRAMES);
      for (int done = 0, c = 0; done < FRAMES; ++c) {
        const int n = std::min(chunks[c % 7], FRAMES - done);
        b->stepBlock(n, modulated ? amounts.data() + done : nullptr, inputs.data() + done,
                     got.data() + done);
        EXPECT_EQ(b->output, got[done + n - 1]);
        done += n;
      }
      EXPECT_EQ(got, expected) << "stage " << index << (modulated ? " modulated" : "");
      EXPECT_EQ(b->control, a->control);
    }
    ++index;
  }
  // Without an input array the stage is ticked with 0.
  Probe zero(5);
  uint16_t out[3];
  zero.stepBlock(3, nullptr, nullptr, out);
  EXPECT_EQ(zero.inputs_seen, (std::vector<uint16_t>{0, 0, 0}));
}

TEST(StageList, HoldsAtMost32InOrderAndIterates) {
  StageList<ModLink> list;
  ModLink links[40];
  for (ModLink& l : links) list.add(&l);
  EXPECT_EQ(list.count(), 32);
  list.reset();
  for (int i = 0; i < 32; ++i) EXPECT_EQ(list.next(), &links[i]);
  EXPECT_EQ(list.next(), nullptr);
  EXPECT_EQ(list.next(), nullptr);
  list.clear(false);  // only forgets: the links are not heap objects
  EXPECT_TRUE(list.empty());
  list.reset();
  EXPECT_EQ(list.next(), nullptr);
}

}  // namespace
}  // namespace quenor
