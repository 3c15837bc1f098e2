// The output passes over the longest sound a render makes (485,099 frames). Every iteration
// starts from the same freshly rendered buffer, refilled outside the timed region, because each
// pass works in place. The "time_per_frame" counter is the time per input frame (shown with an
// SI prefix: "2.5n" is 2.5 ns).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/renderer.h"
#include "output/boost.h"
#include "output/conversion.h"
#include "output/stereo_effects.h"

namespace quenor {
namespace {

// A quiet two-tone sound with a little noise, left and right alike: its peak stays near 9000
// from silence, so the amplitude optimisation really scales it (gain about 3.6).
std::vector<uint16_t> makeRenderedSound(uint32_t frames) {
  std::vector<uint16_t> s(2 * static_cast<std::size_t>(frames));
  uint32_t seed = 1;
  for (uint32_t k = 0; k < frames; ++k) {
    seed = seed * 22695477u + 1u;
    const double t = static_cast<double>(k) / ENGINE_RATE;
    const double v = 6000.0 * std::sin(2 * std::numbers::pi * 220.0 * t) +
                     2500.0 * std::sin(2 * std::numbers::pi * 1375.0 * t) +
                     static_cast<double>((seed >> 16) & 511) - 256.0;
    const uint16_t value = static_cast<uint16_t>(static_cast<int32_t>(v) + 32768);
    s[2 * k] = value;
    s[2 * k + 1] = value;
  }
  return s;
}

struct Bench {
  SampleBuffer buffer;
  Renderer r{buffer.bytes(), SAMPLE_BUFFER_FRAMES};
  std::vector<uint16_t> rendered = makeRenderedSound(MAX_RENDER_FRAMES);

  // The buffer as the render leaves it: header for 44100 Hz stereo 16-bit, then the frames.
  void refill(uint32_t frames) {
    r.sampleCount = 2 * frames;
    r.writeWaveHeader(ENGINE_RATE, 2, 16);
    std::memcpy(r.sampleData, rendered.data(), 4 * static_cast<std::size_t>(frames));
  }
};

Bench& bench() {
  static Bench b;
  return b;
}

template <typename Pass>
void runPass(benchmark::State& state, uint32_t frames, Pass pass) {
  Bench& b = bench();
  for (auto _ : state) {
    state.PauseTiming();
    b.refill(frames);
    state.ResumeTiming();
    pass(b.r);
    benchmark::DoNotOptimize(b.r.imageBase);
    benchmark::ClobberMemory();
  }
  state.counters["time_per_frame"] = benchmark::Counter(
      static_cast<double>(frames),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AddFlange(benchmark::State& state) {
  runPass(state, MAX_RENDER_FRAMES, [](Renderer& r) { addFlange(r, ENGINE_RATE, 2, 16); });
}
void BM_AddChorus(benchmark::State& state) {
  runPass(state, MAX_RENDER_FRAMES, [](Renderer& r) { addChorus(r, ENGINE_RATE, 2, 16); });
}
void BM_AddEcho(benchmark::State& state) {
  runPass(state, MAX_RENDER_FRAMES, [](Renderer& r) { addEcho(r, ENGINE_RATE, 2, 16); });
}
void BM_BoostOutput(benchmark::State& state) {
  runPass(state, MAX_RENDER_FRAMES, [](Renderer& r) { boostOutput(r); });
}
void BM_OptimizeAmplitude(benchmark::State& state) {
  runPass(state, MAX_RENDER_FRAMES, [](Renderer& r) { optimizeAmplitude(r); });
}
void BM_ConvertOutput22050Stereo8(benchmark::State& state) {
  runPass(state, MAX_RENDER_FRAMES, [](Renderer& r) { convertOutput(r, 22050, 1, true, false); });
}
void BM_ConvertOutput44100Stereo16(benchmark::State& state) {
  runPass(state, MAX_RENDER_FRAMES, [](Renderer& r) { convertOutput(r, 44100, 0, true, true); });
}
void BM_ConvertOutput11025Mono8(benchmark::State& state) {
  runPass(state, MAX_RENDER_FRAMES, [](Renderer& r) { convertOutput(r, 11025, 2, false, false); });
}
// The longest sound the doubling accepts: 44 + 4 * 970188 bytes fit the buffer.
void BM_DoubleLength(benchmark::State& state) {
  runPass(state, 485094, [](Renderer& r) { doubleLength(r); });
}

BENCHMARK(BM_AddFlange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddChorus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddEcho)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostOutput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimizeAmplitude)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOutput22050Stereo8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOutput44100Stereo16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOutput11025Mono8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleLength)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quenor
