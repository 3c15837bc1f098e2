// The example presets in presets/: each file is what the preset writer makes of its Patch, loads
// as the window and quenor-render load it, and makes a valid, loud, unchanging sound in a small
// and a large output format. Set QUENOR_PRINT_GOLDEN=1 to print the current lengths and hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "output/conversion.h"
#include "patch/preset_file.h"
#include "patch/synth.h"
#include "presets/example_presets.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

// QUENOR_SOURCE_DIR comes from the build as a string, so the tests read the presets of the source
// tree whatever the working directory is.
const fs::path PRESET_DIR = fs::path(QUENOR_SOURCE_DIR) / "presets";

// FNV-1a, 64 bit: xor first, then multiply, with the product wrapping modulo 2^64. The hashes in
// the table below hold only for this order and these two constants; n = 0 returns the start value.
uint64_t fnv1a(const uint8_t* p, std::size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// A file that can't be opened gives an empty vector and no error, so a missing preset shows up as
// a difference in the comparison.
std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(ExamplePresets, FilesAreWhatTheWriterMakes) {
  for (const auto& preset : presets::EXAMPLE_PRESETS) {
    const fs::path path = PRESET_DIR / (std::string(preset.name) + ".syn");
    EXPECT_EQ(fileBytes(path), encodePreset(preset.make()))
        << path << " is stale: build and run quenor_make_presets";
  }
}

// Comparing two sets catches both directions, a file without a list entry and an entry without a
// file, and makes the directory's unspecified order harmless. Subfolders are not searched.
TEST(ExamplePresets, EveryPresetFileIsListed) {
  std::set<std::string> listed;
  for (const auto& preset : presets::EXAMPLE_PRESETS) listed.insert(preset.name);
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(PRESET_DIR))
    if (entry.path().extension() == ".syn") found.insert(entry.path().stem().string());
  EXPECT_EQ(found, listed);
}

// One row of the table at the end. rate is the code that outputFormatFor() turns into hertz, not a
// frequency itself.
struct Rendering {
  const char* name;
  int16_t rate, stereo, sixteenBit;
  uint32_t frames;  // of the output file
  uint64_t hash;    // of the whole WAV image
};

class ExamplePresetSound : public ::testing::TestWithParam<Rendering> {};

TEST_P(ExamplePresetSound, IsValidLoudAndUnchanged) {
  const Rendering& r = GetParam();
  testing::RecordingSink sink;
  // The Synth works in this buffer, so the buffer is declared first and destroyed last.
  auto buffer = std::make_unique<SampleBuffer>();
  Synth synth(buffer->bytes());
  // As quenor-render does: the output words of the file are not loaded, the caller's stay.
  synth.patch.outputRate = r.rate;
  synth.patch.stereo = r.stereo;
  synth.patch.sixteenBit = r.sixteenBit;
  // Loading also makes the sound: the image is read below without a call to make(). A failed load
  // ends the test here, before the image is touched.
  ASSERT_TRUE(synth.loadPreset((PRESET_DIR / (std::string(r.name) + ".syn")).string()));
  EXPECT_TRUE(sink.boxes.empty());

  const uint8_t* image = synth.renderer.imageBase;
  const uint32_t size = synth.renderer.imageSize();
  // Stops the test before size - 44 could wrap around, as both are unsigned.
  ASSERT_GT(size, 44u);
  const uint32_t hertz = outputFormatFor(r.rate).rate;
  const uint16_t channels = r.stereo ? 2 : 1, bytes = r.sixteenBit ? 2 : 1;
  ByteReader in(std::span<const uint8_t>(image, size));
  uint8_t tag[4];
  // Each read moves the reader on, so the checks below must stay in the order of the header's
  // fields. A read past the end gives an empty string, which matches no tag.
  auto nextTag = [&] { return in.bytes(tag, 4) ? std::string(tag, tag + 4) : std::string(); };
  EXPECT_EQ(nextTag(), "RIFF");
  EXPECT_EQ(in.u32(), size - 8);
  EXPECT_EQ(nextTag(), "WAVE");
  EXPECT_EQ(nextTag(), "fmt ");
  EXPECT_EQ(in.u32(), 16u);
  EXPECT_EQ(in.u16(), 1);  // PCM
  EXPECT_EQ(in.u16(), channels);
  EXPECT_EQ(in.u32(), hertz);
  // Bytes per second, then bytes per frame: 16-bit stereo has 2 * 2 = 4 bytes a frame, so 20736
  // frames are 82944 data bytes.
  EXPECT_EQ(in.u32(), hertz * channels * bytes);
  EXPECT_EQ(in.u16(), channels * bytes);
  EXPECT_EQ(in.u16(), 8 * bytes);
  EXPECT_EQ(nextTag(), "data");
  const uint32_t dataBytes = in.u32();
  EXPECT_EQ(dataBytes, size - 44);
  const uint32_t frames = dataBytes / (channels * bytes);

  // Loud: Opt Amp raises every example to near full scale; the halvings to 22050 Hz take off
  // some of the peak of bright sounds, never half of it.
  int peak = 0;
  for (uint32_t i = 0; i < dataBytes / bytes; ++i) {
    // Both formats are brought to one signed scale around zero. 16-bit silence is stored as +1,
    // hence the - 1; 8-bit samples are unsigned around 128, so 255 becomes 127 * 256 = 32512 and 0
    // becomes -32768. The sums are done in int, where even -32769 has an absolute value.
    const int v = r.sixteenBit ? static_cast<int16_t>(getU16(image + 44 + 2 * i)) - 1
                               : (image[44 + i] - 128) * 256;
    peak = std::max(peak, std::abs(v));
  }
  // Half of full scale. An 8-bit sample has to be at least 65 steps from 128 to pass, as 64 * 256
  // is exactly 16384.
  EXPECT_GT(peak, 16384) << r.name;

  const uint64_t hash = fnv1a(image, size);
  // Prints a row in the shape of the initialisers below; the checks still run afterwards.
  if (std::getenv("QUENOR_PRINT_GOLDEN"))
    std::printf("{\"%s\", %d, %d, %d, %u, 0x%016llxull},\n", r.name, r.rate, r.stereo, r.sixteenBit,
                frames, static_cast<unsigned long long>(hash));
  // Checked apart from the hash, so that a changed length can be told from changed samples.
  EXPECT_EQ(frames, r.frames) << r.name;
  EXPECT_EQ(hash, r.hash) << r.name;
}

// Each preset has two rows, 8 bit at rate 302 and 16 bit at rate 303, both stereo. The second has
// exactly twice the frames of the first.
INSTANTIATE_TEST_SUITE_P(
    Presets, ExamplePresetSound,
    ::testing::Values(Rendering{"coin", 302, 1, 0, 10368, 0xacec38aee26a9afbull},
                      Rendering{"coin", 303, 1, 1, 20736, 0x51f601452e68647aull},
                      Rendering{"laser", 302, 1, 0, 5960, 0xd82117e22c66fd29ull},
                      Rendering{"laser", 303, 1, 1, 11920, 0xab36c4062fdc5404ull},
                      Rendering{"explosion", 302, 1, 0, 31312, 0x8f7aba7b251176c0ull},
                      Rendering{"explosion", 303, 1, 1, 62624, 0xb19973567709323dull},
                      Rendering{"jump", 302, 1, 0, 6176, 0xf85bba8293e24b73ull},
                      Rendering{"jump", 303, 1, 1, 12352, 0x6bd58df44d2e685eull},
                      Rendering{"powerup", 302, 1, 0, 17864, 0xe769701e8f94cf63ull},
                      Rendering{"powerup", 303, 1, 1, 35728, 0xf1349754990e3cccull},
                      Rendering{"hit", 302, 1, 0, 3088, 0xb693e9d646fbd5bfull},
                      Rendering{"hit", 303, 1, 1, 6176, 0x3c3b32457242bc52ull},
                      Rendering{"blip", 302, 1, 0, 1544, 0xb830cf826e8befa5ull},
                      Rendering{"blip", 303, 1, 1, 3088, 0x08a8f4e1a13a9a1aull},
                      Rendering{"chime", 302, 1, 0, 19848, 0x83d93a1e730a3c1eull},
                      Rendering{"chime", 303, 1, 1, 39696, 0xf34e9179d91629beull}),
    [](const ::testing::TestParamInfo<Rendering>& info) {
      // Test names must be unique and hold only letters, digits and underscores, as in
      // coin_302_1_0.
      return std::string(info.param.name) + "_" + std::to_string(info.param.rate) + "_" +
             std::to_string(info.param.stereo) + "_" + std::to_string(info.param.sixteenBit);
    });

}  // namespace
}  // namespace quenor
