// Whole sounds, compared by content hash: any change to a sample of a fixed preset in any output
// format shows here. Set QUENOR_PRINT_GOLDEN=1 to print the current hashes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "patch/synth.h"
#include "tests/support/recording_sink.h"
#include "tests/support/test_patches.h"

namespace quenor {
namespace {

using testing::everythingOn;
using testing::noisyFlange;
using testing::panAndGlide;

// Lies in the unnamed namespace, so it doesn't clash with a function of the same name in another
// test file.
uint64_t fnv1a(const uint8_t* p, std::size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// patch is a function and not a value, so the Patch is built when the test runs, not when the
// table is. Lambdas fit here only while they capture nothing.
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
  // Replaces the whole patch, output settings included, so the three assignments of the row's
  // format must come after it.
  synth.patch = g.patch();
  synth.patch.outputRate = g.rate;
  synth.patch.stereo = g.stereo;
  synth.patch.sixteenBit = g.sixteenBit;
  ASSERT_TRUE(synth.make());
  // The hash covers the WAV header as well as the samples, so a change of format or length alters
  // it too.
  const uint64_t hash = fnv1a(synth.renderer.imageBase, synth.renderer.imageSize());
  if (std::getenv("QUENOR_PRINT_GOLDEN"))
    std::printf("%s %d %d %d 0x%016llxull\n", g.name, g.rate, g.stereo, g.sixteenBit,
                static_cast<unsigned long long>(hash));
  EXPECT_EQ(hash, g.hash) << g.name;
  EXPECT_TRUE(sink.boxes.empty());
}

// A selection and not every combination: 44100 Hz appears only as 16-bit stereo and 11025 Hz only
// as 8 bit. A new row needs a mix of name and format not yet listed.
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
      // The patch name repeats between rows, so the format is added to keep each test name unique.
      return std::string(info.param.name) + "_" + std::to_string(info.param.rate) + "_" +
             std::to_string(info.param.stereo) + "_" + std::to_string(info.param.sixteenBit);
    });

}  // namespace
}  // namespace quenor
