// Whole sounds, compared by content hash: any change to a sample of a fixed preset in any output
// format shows here. Set QUENOR_PRINT_GOLDEN=1 to print the current hashes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/ids.h"
#include "patch/synth.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

uint64_t fnv1a(const uint8_t* p, std::size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

Patch noisyFlange() {
  Patch p;
  p.oscillators[0].waveform = wave::NOISE;
  p.oscillators[1].mute = 0;
  p.oscillators[1].waveform = wave::PULSE;
  p.oscillators[1].pulseWidth = 20;
  p.oscillators[1].lfoDepth = 60;
  p.effect = effect::FLANGE;
  p.filter.emphasis = 180;
  return p;
}

Patch everythingOn() {
  Patch p;
  for (int k = 0; k < 3; ++k) {
    p.oscillators[k].mute = 0;
    p.oscillators[k].waveform = static_cast<int16_t>(k);
    p.oscillators[k].detune = 1;
    p.oscillators[k].twoOctavesUp = 1;
    p.oscillators[k].lfoDepth = static_cast<int16_t>(40 * (k + 1));
    p.oscillators[k].envDepth = -30;
  }
  p.oscillators[LFO].waveform = wave::SAW;
  p.oscillators[LFO].envDepth = 25;
  for (EnvelopeSettings& e : p.envelopes) {
    e.time = {30, 200, 150, 100, 120};
    e.level = {255, 100, 200, 40, 0};
    e.likeAmp = 0;
  }
  p.filter.preGain = 40;
  p.filter.lfoDepth = -50;
  p.filterPosition = filterpos::POST;
  p.effect = effect::ECHO;
  p.boostAmp = 1;
  p.lengthX2 = 1;
  return p;
}

Patch panAndGlide() {
  Patch p;
  p.oscillators[0].waveform = wave::TRI;
  p.oscillators[0].pulseWidth = 10;
  p.oscillators[0].octaveUp = 1;
  p.oscillators[2].mute = 0;
  p.oscillators[2].waveform = wave::NOISE;
  p.oscillators[2].amplitude = 40;
  p.oscillators[LFO].waveform = wave::NOISE;
  p.oscillators[LFO].frequency = 3000;
  p.filter.lowHigh = 60;
  p.filter.bandMix = 0;
  p.effect = effect::PAN;
  p.baseNote = 20;
  return p;
}

struct Golden {
  const char* name;
  Patch (*patch)();
  int16_t rate, stereo, sixteenBit;
  uint64_t hash;
};

class GoldenSound : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenSound, ImageHashIsUnchanged) {
  const Golden& g = GetParam();
  testing::RecordingSink sink;
  auto buffer = std::make_unique<SampleBuffer>();
  Synth synth(buffer->bytes());
  synth.patch = g.patch();
  synth.patch.outputRate = g.rate;
  synth.patch.stereo = g.stereo;
  synth.patch.sixteenBit = g.sixteenBit;
  ASSERT_TRUE(synth.make());
  const uint64_t hash = fnv1a(synth.renderer.imageBase, synth.renderer.imageSize());
  if (std::getenv("QUENOR_PRINT_GOLDEN"))
    std::printf("%s %d %d %d 0x%016llxull\n", g.name, g.rate, g.stereo, g.sixteenBit,
                static_cast<unsigned long long>(hash));
  EXPECT_EQ(hash, g.hash) << g.name;
  EXPECT_TRUE(sink.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Presets, GoldenSound,
    ::testing::Values(
        Golden{"default", [] { return Patch(); }, rate::HZ_22050, 1, 0, 0x6fc340ae8676f312ull},
        Golden{"default", [] { return Patch(); }, rate::HZ_44100, 1, 1, 0xf806e09e0e813842ull},
        Golden{"default", [] { return Patch(); }, rate::HZ_11025, 0, 0, 0xf922c9a3bbba3b23ull},
        Golden{"noisyFlange", noisyFlange, rate::HZ_44100, 1, 1, 0x108ff8f73f39461aull},
        Golden{"noisyFlange", noisyFlange, rate::HZ_22050, 0, 1, 0x3113757b8d8f9681ull},
        Golden{"everythingOn", everythingOn, rate::HZ_44100, 1, 1, 0xec9b66500f439ef3ull},
        Golden{"everythingOn", everythingOn, rate::HZ_11025, 1, 0, 0x4eb7964469d76b0bull},
        Golden{"panAndGlide", panAndGlide, rate::HZ_22050, 1, 1, 0x6718a3f7f376c96eull},
        Golden{"panAndGlide", panAndGlide, rate::HZ_11025, 0, 0, 0xa1dd3811a5a2ee41ull}),
    [](const ::testing::TestParamInfo<Golden>& info) {
      return std::string(info.param.name) + "_" + std::to_string(info.param.rate) + "_" +
             std::to_string(info.param.stereo) + "_" + std::to_string(info.param.sixteenBit);
    });

}  // namespace
}  // namespace quenor
