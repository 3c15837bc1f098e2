// Whole Makes: the default patch, and the heaviest patch the panel can set (every oscillator and
// the LFO on with links and detune, own Osc and Filters envelopes, a driven Post filter, Flange,
// Boost, Opt Amp, x2 at 44100 Hz stereo 16-bit), each with the length its envelope gives.
#include <benchmark/benchmark.h>

#include <memory>

#include "notify/notifications.h"
#include "patch/synth.h"
#include "tests/support/test_patches.h"

namespace quenor {
namespace {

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
void BM_MakeHeaviestPatch(benchmark::State& state) { runMake(state, testing::heaviestPatch()); }

BENCHMARK(BM_MakeDefaultPatch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeHeaviestPatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quenor
