// Whole Makes: the default patch, and the heaviest patch the panel can set (every oscillator and
// the LFO on with links and detune, own Osc and Filters envelopes, a driven Post filter, Flange,
// Boost, Opt Amp, x2 at 44100 Hz stereo 16-bit), each with the length its envelope gives.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/ids.h"
#include "notify/notifications.h"
#include "patch/synth.h"

namespace quenor {
namespace {

Patch heaviestPatch() {
  Patch p;
  for (int k = 0; k < 3; ++k) {
    OscillatorSettings& o = p.oscillators[k];
    o.mute = 0;
    o.waveform = static_cast<int16_t>(k);  // Pulse, Saw, Tri
    o.detune = 1;
    o.octaveUp = 1;
    o.lfoDepth = 120;
    o.envDepth = -80;
    o.frequency = static_cast<int16_t>(k * 700);
  }
  p.oscillators[LFO].envDepth = 50;
  for (EnvelopeSettings& e : p.envelopes) {
    e.time = {200, 1500, 1500, 1500, 800};
    e.level = {255, 180, 220, 120, 0};
    e.likeAmp = 0;
  }
  p.filter.emphasis = 200;
  p.filter.lfoDepth = 40;
  p.filter.preGain = 64;
  p.filterPosition = filterpos::POST;
  p.effect = effect::FLANGE;
  p.boostAmp = 1;
  p.optimiseAmp = 1;
  p.lengthX2 = 1;
  p.outputRate = rate::HZ_44100;
  p.stereo = 1;
  p.sixteenBit = 1;
  return p;
}

void runMake(benchmark::State& state, const Patch& patch) {
  auto buffer = std::make_unique<SampleBuffer>();
  Synth synth(buffer->bytes());
  synth.patch = patch;
  for (auto _ : state) {
    synth.make();
    benchmark::DoNotOptimize(synth.renderer.imageBase[44]);
  }
  const auto& f = synth.renderer.waveFormat;
  const uint32_t frames = synth.renderer.dataBytes() / f.nBlockAlign;
  const double seconds = static_cast<double>(frames) / f.nSamplesPerSec;
  state.counters["sound_s"] = seconds;
  state.counters["x_realtime"] = benchmark::Counter(
      seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MakeDefaultPatch(benchmark::State& state) { runMake(state, Patch()); }
void BM_MakeHeaviestPatch(benchmark::State& state) { runMake(state, heaviestPatch()); }

BENCHMARK(BM_MakeDefaultPatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeHeaviestPatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quenor
