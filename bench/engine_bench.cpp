// Render speed of the engine over the longest sound a render makes (485099 frames, 11 s at
// 44.1 kHz), for the heaviest graph Make can build and for the default patch's graph. Reported
// as time_per_frame and as x_realtime (seconds of sound rendered per second of processor time).
#include <benchmark/benchmark.h>

#include "base/ids.h"
#include "engine/amplifier.h"
#include "engine/envelope.h"
#include "engine/filters.h"
#include "engine/renderer.h"
#include "engine/table_oscillators.h"

namespace quenor {
namespace {

Envelope* envelope(const uint32_t (&times)[5], const uint16_t (&levels)[5]) {
  return new Envelope(1, FULL_GAIN, times, levels);
}

// The final stage exactly as Make appends it.
void addFinalAmplifier(Renderer& r, Generator* ampEnv) {
  auto* amp = new Amplifier(0xFE00, 0xFE00);
  amp->base = 0;
  amp->addInput(ampEnv, 0x7FFF);
  r.processors.add(amp);
}

// Every stage and link Make can put into one graph: the three envelopes of their own, the LFO
// with its envelope link, three detuned oscillators with LFO and envelope links each, the driven
// filter with both links, the smoothing filter and the final amplifier.
void buildHeaviest(Renderer& r) {
  auto* ampEnv =
      envelope({300, 2000, 2000, 2000, 2000}, {255 << 8, 200 << 8, 180 << 8, 150 << 8, 120 << 8});
  auto* oscEnv =
      envelope({1000, 2000, 1500, 2000, 2000}, {180 << 8, 40 << 8, 220 << 8, 90 << 8, 30 << 8});
  auto* filterEnv =
      envelope({500, 2000, 2000, 1000, 2000}, {255 << 8, 60 << 8, 200 << 8, 100 << 8, 50 << 8});
  r.modulators.add(ampEnv);
  r.modulators.add(oscEnv);
  r.modulators.add(filterEnv);
  auto* lfo = new LfoOscillator(12, FULL_GAIN, wave::TRI, 50, false, false);
  lfo->addInput(oscEnv, 1200);  // depth(100)
  r.modulators.add(lfo);

  const int16_t waves[3] = {wave::SAW, wave::PULSE, wave::TRI};
  const uint16_t pitches[3] = {7200, 7207, 6000};
  for (int k = 0; k < 3; ++k) {
    auto* osc = new WaveOscillator(pitches[k], 21845, waves[k], 40, k == 1, k == 2, true);
    osc->addInput(lfo, 300);      // depth(25)
    osc->addInput(oscEnv, 1439);  // depth(120)
    r.sources.add(osc);
  }

  // lowHigh -28, bandMix 0: x = 100, y = 128.
  auto* svf = new StateVariableFilter(96, FULL_GAIN, 180, 155, 128, 100, 64);
  svf->addInput(filterEnv, 64);
  svf->addInput(lfo, 20);
  r.processors.add(svf);
  r.processors.add(new SmoothingFilter(96, FULL_GAIN, 180));
  addFinalAmplifier(r, ampEnv);
}

// The default patch: oscillator 1 alone (Saw at C4), the Amp envelope 0/400 ms from 255, the
// filter at 64 with the Filters envelope "Like Amp" at depth 64, all low-pass.
void buildDefault(Renderer& r) {
  auto* ampEnv = envelope({0, 400, 0, 0, 0}, {255 << 8, 0, 0, 0, 0});
  r.modulators.add(ampEnv);
  r.sources.add(new WaveOscillator(7200, 65535, wave::SAW, 50, false, false, false));
  auto* svf = new StateVariableFilter(64, FULL_GAIN, 0, 255, 0, 0, 0);
  svf->addInput(ampEnv, 64);
  r.processors.add(svf);
  addFinalAmplifier(r, ampEnv);
}

SampleBuffer& sharedBuffer() {
  static SampleBuffer buffer;
  return buffer;
}

template <void (*Build)(Renderer&)>
void renderGraph(benchmark::State& state) {
  Renderer r(sharedBuffer().bytes(), SAMPLE_BUFFER_FRAMES);
  for (auto _ : state) {
    state.PauseTiming();
    r.clearStages();
    Build(r);
    r.frameCapacity = MAX_RENDER_FRAMES;
    state.ResumeTiming();
    r.render(effect::OFF);
    benchmark::DoNotOptimize(r.samples()[2 * (MAX_RENDER_FRAMES - 1)]);
  }
  const double frames = static_cast<double>(MAX_RENDER_FRAMES) * state.iterations();
  state.SetItemsProcessed(static_cast<int64_t>(frames));
  state.counters["time_per_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_realtime"] =
      benchmark::Counter(frames / ENGINE_RATE, benchmark::Counter::kIsRate);
}

BENCHMARK(renderGraph<buildHeaviest>)->Name("Render/heaviest")->Unit(benchmark::kMillisecond);
BENCHMARK(renderGraph<buildDefault>)->Name("Render/default")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quenor
