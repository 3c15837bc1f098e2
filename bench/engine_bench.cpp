// Render speed of the engine for graphs that Make builds from a Patch (Synth::buildGraph), each
// rendered for the length its Amp envelope gives, without the stereo effect and the passes after
// the render: the heaviest patch the panel can set, the default patch, the explosion example, and
// the three heaviest of the presets `quenor-render --random any --seed 1 --count 300` draws, as
// ranked when the program starts (bench/heavy_draws.h; Render/any-S for seed S). Reported as
// time_per_frame and as x_realtime (seconds of sound rendered per second of processor time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include <string>

#include "base/ids.h"
#include "bench/heavy_draws.h"
#include "patch/synth.h"
#include "presets/example_presets.h"
#include "tests/support/test_patches.h"

namespace quenor {
namespace {

using bench::sharedBuffer;

void renderGraph(benchmark::State& state, const Patch& patch) {
  Synth synth(sharedBuffer().bytes());
  synth.patch = patch;
  uint32_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    synth.renderer.clearStages();
    synth.renderer.frameCapacity = SAMPLE_BUFFER_FRAMES;
    synth.buildGraph();
    frames = std::min(synth.renderer.frameCapacity, MAX_RENDER_FRAMES);
    state.ResumeTiming();
    synth.renderer.render(effect::OFF);
    benchmark::DoNotOptimize(synth.renderer.samples()[2 * (frames - 1)]);
  }
  const double rendered = static_cast<double>(frames) * state.iterations();
  state.SetItemsProcessed(static_cast<int64_t>(rendered));
  state.counters["time_per_frame"] =
      benchmark::Counter(rendered, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_realtime"] =
      benchmark::Counter(rendered / ENGINE_RATE, benchmark::Counter::kIsRate);
}

const int registered = [] {
  const struct {
    const char* name;
    Patch (*patch)();
  } graphs[] = {
      {"Render/heaviest", testing::heaviestPatch},
      {"Render/default", [] { return Patch(); }},
      {"Render/explosion", presets::explosion},
  };
  for (const auto& g : graphs)
    benchmark::RegisterBenchmark(g.name, renderGraph, g.patch())->Unit(benchmark::kMillisecond);
  for (uint64_t seed : bench::heaviestThree())
    benchmark::RegisterBenchmark(("Render/any-" + std::to_string(seed)).c_str(), renderGraph,
                                 bench::randomAny(seed))
        ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace
}  // namespace quenor
