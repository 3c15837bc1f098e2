// Whole Makes (the render, the stereo effect, the output passes and the conversion to the
// output format), as quenor-render runs them: every example preset, the heaviest patch the panel
// can set (every oscillator and the LFO on with links and detune, own Osc and Filters envelopes,
// a driven Post filter, Flange, Boost, Opt Amp, x2 at 44100 Hz stereo 16-bit) and the three
// heaviest draws of `--random any --seed 1 --count 300` (bench/heavy_draws.h), each at its own
// output settings and the length its envelope gives; MakeShown/ the same with the wave views
// drawn, as the window's Make. Reported as time_per_frame (of the 44.1 kHz render) and
// x_realtime (seconds of sound per second of processor time).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/heavy_draws.h"
#include "notify/notifications.h"
#include "patch/synth.h"
#include "presets/example_presets.h"
#include "tests/support/test_patches.h"

namespace quenor {
namespace {

// A sink that draws no wave views, as quenor-render's.
struct QuietSink final : NotificationSink {
  bool showsWaves() const override { return false; }
};
// One that takes the columns and throws them away, as a window whose views draw them.
struct ShownSink final : NotificationSink {
  void waveDrawn(int, const std::vector<WaveColumn>& columns) override {
    benchmark::DoNotOptimize(columns.data());
  }
};

void runMake(benchmark::State& state, const Patch& patch, bool shown) {
  QuietSink quiet;
  ShownSink drawn;
  NotificationSink* previous = installSink(shown ? static_cast<NotificationSink*>(&drawn) : &quiet);
  auto buffer = std::make_unique<SampleBuffer>();
  Synth synth(buffer->bytes());
  synth.patch = patch;
  uint32_t renderedFrames = 0;
  for (auto _ : state) {
    synth.make();
    benchmark::DoNotOptimize(synth.renderer.imageBase[44]);
  }
  installSink(previous);
  // The render's frames: the Amp envelope's length, at most the buffer's.
  synth.renderer.clearStages();
  synth.renderer.frameCapacity = SAMPLE_BUFFER_FRAMES;
  synth.buildGraph();
  renderedFrames = std::min(synth.renderer.frameCapacity, MAX_RENDER_FRAMES);
  synth.renderer.clearStages();
  const auto& f = synth.renderer.waveFormat;
  const uint32_t frames = synth.renderer.dataBytes() / f.nBlockAlign;
  const double seconds = static_cast<double>(frames) / f.nSamplesPerSec;
  const double rendered = static_cast<double>(renderedFrames) * state.iterations();
  state.counters["sound_s"] = seconds;
  state.counters["time_per_frame"] =
      benchmark::Counter(rendered, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["x_realtime"] = benchmark::Counter(
      seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const int registered = [] {
  struct Named {
    std::string name;
    Patch patch;
  };
  std::vector<Named> patches = {
      {"default", Patch()},
      {"heaviest", testing::heaviestPatch()},
      {"coin", presets::coin()},
      {"laser", presets::laser()},
      {"explosion", presets::explosion()},
      {"jump", presets::jump()},
      {"powerup", presets::powerUp()},
      {"hit", presets::hit()},
      {"blip", presets::blip()},
      {"chime", presets::chime()},
  };
  for (uint64_t seed : bench::heaviestThree())
    patches.push_back({"any-" + std::to_string(seed), bench::randomAny(seed)});
  for (const Named& p : patches) {
    for (bool shown : {false, true}) {
      const std::string name = (shown ? "MakeShown/" : "Make/") + p.name;
      benchmark::RegisterBenchmark(name.c_str(), runMake, p.patch, shown)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return 0;
}();

}  // namespace
}  // namespace quenor
