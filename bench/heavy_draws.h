// The heaviest of the presets `quenor-render --random any --seed 1 --count 300` draws, ranked by
// the render's time per frame on this build and machine when the benchmark starts, so that the
// benchmark follows the engine instead of a list of seeds picked by hand. QUENOR_HEAVY_SEEDS
// (comma-separated seeds) names them instead, so that two builds compared side by side measure
// the same sounds (bench/make_compare.sh passes the seeds the build before ranked heaviest).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/ids.h"
#include "engine/sample_buffer.h"
#include "patch/randomize.h"
#include "patch/synth.h"

namespace quenor::bench {

inline SampleBuffer& sharedBuffer() {
  static const auto buffer = std::make_unique<SampleBuffer>();
  return *buffer;
}

// The preset that `--random any --seed S` writes for seed S: a roll from the default Patch (a
// near-silent draw is drawn again there; none of the heaviest is one).
inline Patch randomAny(uint64_t seed) {
  Synth synth(sharedBuffer().bytes());
  Dice dice(seed);
  rollRandom(synth, SoundKind::Any, dice, PatchLocks());
  return synth.patch;
}

// The least of three renders' time per frame, in nanoseconds.
inline double renderTimePerFrame(const Patch& patch) {
  Synth synth(sharedBuffer().bytes());
  synth.patch = patch;
  double least = 0;
  for (int round = 0; round < 3; ++round) {
    synth.renderer.clearStages();
    synth.renderer.frameCapacity = SAMPLE_BUFFER_FRAMES;
    synth.buildGraph();
    const uint32_t frames = std::min(synth.renderer.frameCapacity, MAX_RENDER_FRAMES);
    const auto start = std::chrono::steady_clock::now();
    synth.renderer.render(effect::OFF);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    const double perFrame = took.count() / std::max(frames, 1u);
    if (round == 0 || perFrame < least) least = perFrame;
  }
  return least;
}

// Seeds 1 ... 300, the `count` heaviest first.
inline std::vector<uint64_t> heaviestDraws(int count) {
  std::vector<uint64_t> seeds;
  if (const char* named = std::getenv("QUENOR_HEAVY_SEEDS")) {
    std::string list = named;
    size_t at = 0;
    while (at < list.size() && static_cast<int>(seeds.size()) < count) {
      const size_t comma = list.find(',', at);
      seeds.push_back(std::stoull(list.substr(at, comma - at)));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    return seeds;
  }
  std::vector<std::pair<double, uint64_t>> ranked;
  for (uint64_t seed = 1; seed <= 300; ++seed)
    ranked.emplace_back(renderTimePerFrame(randomAny(seed)), seed);
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a > b; });
  for (int i = 0; i < count && i < static_cast<int>(ranked.size()); ++i)
    seeds.push_back(ranked[i].second);
  return seeds;
}

// Ranked once for every benchmark of the program.
inline const std::vector<uint64_t>& heaviestThree() {
  static const std::vector<uint64_t> seeds = heaviestDraws(3);
  return seeds;
}

}  // namespace quenor::bench
