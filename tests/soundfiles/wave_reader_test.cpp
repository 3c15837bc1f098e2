#include "soundfiles/wave_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/byte_io.h"
#include "notify/notifications.h"
#include "soundfiles/byte_source.h"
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

// The sound output takes the samples where they stand: the layout says where the walk that
// loads a file finds them.
TEST(WaveReader, LayoutPointsAtTheDataTheLoaderCopies) {
  struct Case {
    const char* what;
    WaveSpec spec;
    uint32_t length;
    std::size_t dataOffset;
  };
  const Case cases[] = {
      {"plain 44-byte header", {.data = pcm16({100, -100})}, 4, 44},
      {"18-byte fmt and a LIST chunk",
       {.data = pcm16({100, -100}), .fmtExtra = 2, .listChunk = true},
       4,
       46 + 20},
      {"declared beyond the end", {.data = pcm16({1}), .declaredLength = 1000}, 1000, 44},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = waveBytes(c.spec);
    const auto layout = findWaveLayout(bytes);
    ASSERT_TRUE(layout) << c.what;
    EXPECT_EQ(layout->length, c.length) << c.what;
    EXPECT_EQ(layout->dataOffset, c.dataOffset) << c.what;
    EXPECT_EQ(layout->format.nSamplesPerSec, 44100u) << c.what;
    EXPECT_EQ(layout->format.wBitsPerSample, 16) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(c.dataOffset),
                                   bytes.end()),
              c.spec.data)
        << c.what;
  }
  EXPECT_FALSE(findWaveLayout(waveBytes({.data = pcm16({1}), .dataTag = false})));
  EXPECT_FALSE(findWaveLayout(std::vector<uint8_t>{'R', 'I', 'F', 'F'}));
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
  PCMWAVEFORMAT format;
  uint32_t length = 0;
  EXPECT_FALSE(loadWaveFile(folder.write("x.wav", waveBytes(spec)), format, length));
  EXPECT_FALSE(loadWaveBytes(waveBytes(spec), format, length));
  EXPECT_EQ(sink.waitOnCount, sink.waitOffCount);
  EXPECT_EQ(waitDepth(), 0);
  EXPECT_TRUE(sink.boxes.empty());
}

TEST(WaveReader, DataIsCopiedWithTheWaitCursorOn) {
  RecordingSink sink;
  TempFolder folder;
  WaveSpec spec;
  spec.data = {1, 2, 3, 4, 5, 6};
  PCMWAVEFORMAT format;
  uint32_t length = 0;
  SampleBlock block = loadWaveFile(folder.write("x.wav", waveBytes(spec)), format, length);
  ASSERT_TRUE(block);
  EXPECT_EQ(
      std::vector<uint8_t>(block.get(), block.get() + length + SAMPLE_BLOCK_SLACK),
      (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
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
    EXPECT_FALSE(loadWaveBytes(bytes, format, length)) << name;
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
      {"EEEE", "EEEE", 4},
      // The window starts as four blanks: a tag that begins with blanks matches early.
      {"fmt ", "  fm", 2},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes(c.content.begin(), c.content.end());
    ByteSource in(bytes);
    EXPECT_EQ(findTag(in, c.tag), c.endsAt >= 0) << c.content;
    if (c.endsAt >= 0) {
      EXPECT_EQ(in.left(), bytes.size() - c.endsAt) << c.content;
    }
  }
}

// A file is read in blocks of 64 KiB: a tag across the seam between two blocks is found, and the
// data after it comes from the right place.
TEST(WaveReader, FileBlocksJoinWithoutASeam) {
  for (std::size_t at : {ByteSource::FILE_BLOCK_BYTES - 3, ByteSource::FILE_BLOCK_BYTES - 1,
                         ByteSource::FILE_BLOCK_BYTES, 3 * ByteSource::FILE_BLOCK_BYTES + 2}) {
    WaveSpec spec;
    spec.listChunk = true;
    spec.data = pcm16({7, -7, 300});
    std::vector<uint8_t> bytes = waveBytes(spec);
    // Padding inside the LIST chunk's place moves "data" to start at byte `at`.
    const std::string_view tag = "data";
    const auto dataTag = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    bytes.insert(dataTag, at - static_cast<std::size_t>(dataTag - bytes.begin()), 'x');
    TempFolder folder;
    PCMWAVEFORMAT format;
    uint32_t length = 0;
    SampleBlock block = loadWaveFile(folder.write("x.wav", bytes), format, length);
    ASSERT_TRUE(block) << at;
    EXPECT_EQ(std::vector<uint8_t>(block.get(), block.get() + length), pcm16({7, -7, 300})) << at;
  }
}

// The program reads files, the fuzz target and these tests bytes: both give the same result for
// every cut of a file with every kind of part.
TEST(WaveReader, FileAndBytesAgree) {
  WaveSpec spec;
  spec.listChunk = true;
  spec.fmtExtra = 2;
  spec.channels = 2;
  spec.blockAlign = 4;
  spec.rate = 11025;
  spec.data = pcm16({5, -5, 500, 32767, -32768, 0});
  const std::vector<uint8_t> full = waveBytes(spec);
  TempFolder folder;
  for (std::size_t n = 0; n <= full.size(); ++n) {
    const std::vector<uint8_t> cut(full.begin(), full.begin() + n);
    PCMWAVEFORMAT a, b;
    uint32_t lengthA = 0, lengthB = 0;
    SampleBlock fromFile = loadWaveFile(folder.write("x.wav", cut), a, lengthA);
    SampleBlock fromBytes = loadWaveBytes(cut, b, lengthB);
    ASSERT_EQ(static_cast<bool>(fromFile), static_cast<bool>(fromBytes)) << n;
    if (!fromFile) continue;
    EXPECT_EQ(lengthA, lengthB);
    EXPECT_EQ(a.nChannels, b.nChannels);
    EXPECT_EQ(a.nSamplesPerSec, b.nSamplesPerSec);
    EXPECT_EQ(a.nBlockAlign, b.nBlockAlign);
    EXPECT_EQ(std::memcmp(fromFile.get(), fromBytes.get(), lengthA + SAMPLE_BLOCK_SLACK), 0);
  }
}

// A read that fails keeps the system's reason (a descriptor open for writing only: EBADF), in
// the block reads and in the straight read of a large rest alike.
TEST(WaveReader, AFailedFileReadKeepsItsErrno) {
  TempFolder folder;
  const std::string path = folder.write("x.wav", std::vector<uint8_t>(200000, 'x'));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ByteSource blocks(fd, 200000);
  EXPECT_FALSE(blocks.refill());
  EXPECT_EQ(blocks.error(), EBADF);
  ByteSource straight(fd, 200000);
  std::vector<uint8_t> out(150000);
  EXPECT_FALSE(straight.read(out.data(), out.size()));
  EXPECT_EQ(straight.error(), EBADF);
  ::close(fd);
}

}  // namespace
}  // namespace quenor
