#include "soundfiles/wave_reader.h"
#include "soundfiles/file_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/byte_io.h"
#include "notify/notifications.h"
#include "tests/soundfiles/sound_file_fixtures.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

using testing::pcm16;
using testing::RecordingSink;
using testing::TempFolder;
using testing::waveBytes;
using testing::WaveSpec;

std::vector<uint16_t> samplesOf(const SampleBlock& block, uint32_t count) {
  std::vector<uint16_t> out;
  for (uint32_t i = 0; i < count; ++i) out.push_back(getU16(block.get() + 2 * i));
  return out;
}

// A block as loadWaveFile makes it: the bytes and 16 more.
SampleBlock blockOf(const std::vector<uint8_t>& bytes) {
  SampleBlock block(static_cast<uint8_t*>(std::malloc(bytes.size() + SAMPLE_BLOCK_SLACK)));
  if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
  return block;
}

PCMWAVEFORMAT formatOf(uint16_t blockAlign, uint16_t channels) {
  PCMWAVEFORMAT f;
  f.nBlockAlign = blockAlign;
  f.nChannels = channels;
  return f;
}

TEST(WaveReader, EachLayoutLoadsAndConverts) {
  struct Case {
    const char* name;
    uint16_t channels, blockAlign, bits;
    std::vector<uint8_t> data;
    std::vector<uint16_t> expected;
  };
  const Case cases[] = {
      // 16-bit: v + 32767 kept to 16 bits, so -32768 wraps to the top of the range.
      {"16-bit mono",
       1,
       2,
       16,
       pcm16({0, -32768, 32767, -1, 1}),
       {32767, 65535, 65534, 32766, 32768}},
      {"8-bit mono", 1, 1, 8, {0, 128, 255, 1}, {0, 32768, 65280, 256}},
      {"8-bit mono, odd last byte dropped", 1, 1, 8, {10, 20, 30}, {2560, 5120}},
      // ((L with its lowest bit cleared) + R) x 128.
      {"8-bit stereo", 2, 2, 8, {128, 128, 255, 255, 1, 0, 0, 1}, {32768, 65152, 0, 128}},
      // (left >> 1) + (right >> 1) of the converted values.
      {"16-bit stereo", 2, 4, 16, pcm16({-32768, 32767, 0, 0, -1, 1}), {65534, 32766, 32767}},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    WaveSpec spec;
    spec.channels = c.channels;
    spec.blockAlign = c.blockAlign;
    spec.bits = c.bits;
    spec.rate = 22050;
    spec.data = c.data;
    const std::string path = folder.write("x.wav", waveBytes(spec));

    PCMWAVEFORMAT format;
    uint32_t length = 0;
    SampleBlock block = loadWaveFile(path, format, length);
    ASSERT_TRUE(block) << c.name;
    EXPECT_EQ(length, c.data.size()) << c.name;
    EXPECT_EQ(format.nChannels, c.channels) << c.name;
    EXPECT_EQ(format.nBlockAlign, c.blockAlign) << c.name;
    EXPECT_EQ(format.nSamplesPerSec, 22050u) << c.name;
    EXPECT_EQ(format.wBitsPerSample, c.bits) << c.name;
    EXPECT_EQ(std::memcmp(block.get(), c.data.data(), c.data.size()), 0) << c.name;

    uint32_t count = length;
    block = toEngineSamples(std::move(block), format, count);
    ASSERT_TRUE(block) << c.name;
    EXPECT_EQ(count, c.expected.size()) << c.name;
    EXPECT_EQ(samplesOf(block, count), c.expected) << c.name;
  }
}

// Byte counts that do not fill the last frame use whole frames only and touch nothing beyond the
// block (the sanitizer build checks the last part).
TEST(WaveReader, PartialFramesAreLeftOut) {
  struct Case {
    uint16_t blockAlign, channels;
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> expected;
  };
  const Case cases[] = {
      {2, 1, {0, 0, 7}, {32767}},
      {4, 2, {0, 0, 0, 0, 9}, {32766}},
      {4, 2, {0, 0, 0, 0, 9, 9}, {32766}},
      {4, 2, {0, 0, 0, 0, 9, 9, 9}, {32766}},
      {4, 2, {0, 0, 0}, {}},
      {2, 2, {255, 255, 3}, {65152}},
      {1, 1, {200}, {}},
      {2, 1, {}, {}},
      {1, 1, {}, {}},
  };
  for (const Case& c : cases) {
    uint32_t count = static_cast<uint32_t>(c.bytes.size());
    SampleBlock block =
        toEngineSamples(blockOf(c.bytes), formatOf(c.blockAlign, c.channels), count);
    ASSERT_TRUE(block) << c.blockAlign << "/" << c.channels << " " << c.bytes.size();
    EXPECT_EQ(samplesOf(block, count), c.expected)
        << c.blockAlign << "/" << c.channels << " " << c.bytes.size();
  }
}

TEST(WaveReader, UnsupportedLayoutsAreRefused) {
  const std::pair<uint16_t, uint16_t> pairs[] = {{3, 1}, {6, 2},          // 24-bit
                                                 {2, 0}, {1, 0}, {0, 0},  // no channels
                                                 {4, 1}, {1, 2}, {8, 2}, {2, 6}};
  for (auto [align, channels] : pairs) {
    uint32_t count = 12;
    SampleBlock block =
        toEngineSamples(blockOf(std::vector<uint8_t>(12, 1)), formatOf(align, channels), count);
    EXPECT_FALSE(block) << align << "/" << channels;
    EXPECT_EQ(count, 0u);
  }
}

TEST(WaveReader, ChunksAroundTheRecordAreSkipped) {
  WaveSpec list;
  list.listChunk = true;
  list.data = pcm16({100, -100});
  WaveSpec longFmt;
  longFmt.fmtExtra = 2;  // an 18-byte fmt chunk (cbSize)
  longFmt.data = pcm16({100, -100});
  WaveSpec both = list;
  both.fmtExtra = 2;
  for (const WaveSpec& spec : {list, longFmt, both}) {
    TempFolder folder;
    PCMWAVEFORMAT format;
    uint32_t length = 0;
    SampleBlock block = loadWaveFile(folder.write("x.wav", waveBytes(spec)), format, length);
    ASSERT_TRUE(block);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(format.nBlockAlign, 2);
    uint32_t count = length;
    block = toEngineSamples(std::move(block), format, count);
    EXPECT_EQ(samplesOf(block, count), (std::vector<uint16_t>{32867, 32667}));
  }
}

TEST(WaveReader, EmptyDataChunkLoadsWithCountZero) {
  TempFolder folder;
  WaveSpec spec;
  PCMWAVEFORMAT format;
  uint32_t length = 99;
  SampleBlock block = loadWaveFile(folder.write("x.wav", waveBytes(spec)), format, length);
  ASSERT_TRUE(block);
  EXPECT_EQ(length, 0u);
  uint32_t count = length;
  block = toEngineSamples(std::move(block), format, count);
  EXPECT_TRUE(block);
  EXPECT_EQ(count, 0u);
}

TEST(WaveReader, ShortDataFailsWithTheWaitCursorOff) {
  RecordingSink sink;
  TempFolder folder;
  WaveSpec spec;
  spec.data.assign(999, 0);
  spec.declaredLength = 1000;
  const std::string path = folder.write("x.wav", waveBytes(spec));

  std::vector<uint8_t> dest(1000);
  PCMWAVEFORMAT format;
  EXPECT_EQ(readWaveData(path, format, dest.data(), 1000), 0u);
  EXPECT_EQ(sink.waitOnCount, 1);
  EXPECT_EQ(sink.waitOffCount, 1);

  uint32_t length = 0;
  EXPECT_FALSE(loadWaveFile(path, format, length));
  EXPECT_EQ(sink.waitOnCount, sink.waitOffCount);
  EXPECT_EQ(waitDepth(), 0);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST(WaveReader, ReadWaveDataCopiesAtMostMaxBytesAndReturnsTheDeclaredLength) {
  RecordingSink sink;
  TempFolder folder;
  WaveSpec spec;
  spec.data = {1, 2, 3, 4, 5, 6};
  const std::string path = folder.write("x.wav", waveBytes(spec));
  std::vector<uint8_t> dest(6, 0xEE);
  PCMWAVEFORMAT format;
  EXPECT_EQ(readWaveData(path, format, dest.data(), 4), 6u);
  EXPECT_EQ(dest, (std::vector<uint8_t>{1, 2, 3, 4, 0xEE, 0xEE}));
  EXPECT_EQ(sink.waitOnCount, 1);
  EXPECT_EQ(sink.waitOffCount, 1);
}

// A damaged header that claims almost 4 GB in a file of a few bytes is refused before any
// memory is taken or any data copied: the copy, which turns the wait cursor on, never starts.
TEST(WaveReader, LengthBeyondTheFileIsRefusedBeforeAllocating) {
  RecordingSink sink;
  TempFolder folder;
  WaveSpec spec;
  spec.data = {1, 2, 3, 4};
  spec.declaredLength = 0xFFFFFFF0u;
  PCMWAVEFORMAT format;
  uint32_t length = 0;
  EXPECT_FALSE(loadWaveFile(folder.write("x.wav", waveBytes(spec)), format, length));
  EXPECT_EQ(sink.waitOnCount, 0);
}

TEST(WaveReader, MissingPartsFail) {
  std::vector<uint8_t> good = waveBytes(WaveSpec{.data = pcm16({1, 2})});
  const auto replaced = [&](const char* from, const char* to) {
    std::vector<uint8_t> b = good;
    auto it = std::search(b.begin(), b.end(), from, from + 4);
    std::copy(to, to + 4, it);
    return b;
  };
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"no WAVE", replaced("WAVE", "WAVX")},
      {"no fmt", replaced("fmt ", "fmtX")},
      {"no data", replaced("data", "dat_")},
      {"empty file", {}},
  };
  for (const auto& [name, bytes] : cases) {
    RecordingSink sink;
    TempFolder folder;
    PCMWAVEFORMAT format;
    uint32_t length = 0;
    const std::string path = folder.write("x.wav", bytes);
    EXPECT_FALSE(loadWaveFile(path, format, length)) << name;
    uint8_t dest[4];
    EXPECT_EQ(readWaveData(path, format, dest, 4), 0u) << name;
    EXPECT_EQ(waitDepth(), 0) << name;
  }
  TempFolder folder;
  PCMWAVEFORMAT format;
  uint32_t length = 0;
  EXPECT_FALSE(loadWaveFile(folder.file("absent.wav"), format, length));
  EXPECT_FALSE(loadWaveFile(folder.path().string(), format, length));  // a folder
}

TEST(WaveReader, EveryTruncationFailsCleanlyOrLoads) {
  RecordingSink sink;
  TempFolder folder;
  WaveSpec spec;
  spec.listChunk = true;
  spec.data = pcm16({5, -5, 500});
  const std::vector<uint8_t> full = waveBytes(spec);
  for (std::size_t n = 0; n <= full.size(); ++n) {
    const std::string path =
        folder.write("x.wav", std::vector<uint8_t>(full.begin(), full.begin() + n));
    PCMWAVEFORMAT format;
    uint32_t length = 0;
    SampleBlock block = loadWaveFile(path, format, length);
    // The data chunk comes last, so only the whole file holds its declared length.
    EXPECT_EQ(static_cast<bool>(block), n == full.size()) << n;
    EXPECT_EQ(waitDepth(), 0) << n;
  }
  EXPECT_EQ(sink.waitOnCount, sink.waitOffCount);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST(WaveReader, FindTagSearchesThroughAnyBytes) {
  TempFolder folder;
  struct Case {
    std::string content;
    const char* tag;
    long endsAt;  // -1: not found
  };
  const Case cases[] = {
      {"RIFFxxxxWAVEfmt ", "WAVE", 12},
      {"abcWAVWAVE", "WAVE", 10},
      {"WAV", "WAVE", -1},
      {"", "data", -1},
      {std::string("da\0ta", 5) + "data", "data", 9},
      // The window starts as four blanks: a tag that begins with blanks matches early.
      {"fmt ", "  fm", 2},
  };
  for (const Case& c : cases) {
    const std::string path =
        folder.write("t.bin", std::vector<uint8_t>(c.content.begin(), c.content.end()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(findTag(f, c.tag), c.endsAt >= 0) << c.content;
    if (c.endsAt >= 0) {
      EXPECT_EQ(std::ftell(f), c.endsAt) << c.content;
    }
    std::fclose(f);
  }
}

TEST(NearPresetPath, NameGoesIntoThePresetsFolder) {
  struct Case {
    const char* path;
    const char* preset;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\SOUNDS\\BELL.WAV", "D:\\PRESETS\\X.SYN", "D:\\PRESETS\\BELL.WAV"},
      {"C:\\SOUNDS\\BELL.WAV", "", "BELL.WAV"},
      {"C:BELL.WAV", "D:X.SYN", "D:BELL.WAV"},
      {"/home/a/sounds/bell.wav", "/home/b/presets/x.syn", "/home/b/presets/bell.wav"},
      {"bell.wav", "x.syn", "bell.wav"},
      {"sounds/bell.wav", "", "bell.wav"},
      {"C:\\SOUNDS\\BELL.WAV", "D:\\PRESETS\\", "D:\\PRESETS\\BELL.WAV"},
  };
  for (const Case& c : cases) EXPECT_EQ(nearPresetPath(c.path, c.preset), c.expected) << c.path;
}

TEST(NearPresetPath, FindsANameThatDiffersOnlyInCase) {
  TempFolder folder;
  folder.write("bell.wav", {1});
  const std::string folderPath = folder.path().string() + "/";
  EXPECT_EQ(nearPresetPath("C:\\SOUNDS\\BELL.WAV", folderPath + "X.SYN"), folderPath + "bell.wav");
  EXPECT_EQ(nearPresetPath("C:\\SOUNDS\\GONG.WAV", folderPath + "X.SYN"), folderPath + "GONG.WAV");

  folder.write("BELL.WAV", {2});  // the exact name wins
  EXPECT_EQ(nearPresetPath("C:\\SOUNDS\\BELL.WAV", folderPath + "X.SYN"), folderPath + "BELL.WAV");

  std::filesystem::create_directory(folder.path() / "gong.wav");  // folders are not files
  EXPECT_EQ(nearPresetPath("GONG.WAV", folderPath + "X.SYN"), folderPath + "GONG.WAV");

  // A preset folder that does not exist gives the plain result.
  EXPECT_EQ(nearPresetPath("BELL.WAV", folderPath + "nowhere/X.SYN"),
            folderPath + "nowhere/BELL.WAV");
}

}  // namespace
}  // namespace quenor
