/*
 * Pins the byte layout of a Patch's record block and how the block is decoded, then the change
 * flags, the observer and the base pitch. The 960 bytes are four oscillators of 220, three
 * envelopes of 22 and a filter of 14, with the low byte of a word first. Decoding overlays a Patch
 * in place, so what the input does not reach keeps its value.
 */
#include "patch/patch.h"

#include <gtest/gtest.h>

#include "base/byte_io.h"

namespace quenor {
namespace {

TEST(Patch, FreshRecordBlockHoldsTheDefaults) {
  const Patch patch;
  const auto block = patch.encodeRecordBlock();
  ASSERT_EQ(block.size(), 960u);

  struct Osc {
    std::size_t offset;
    int16_t mute, waveform, frequency;
  };
  // Offsets step by 220: 20 bytes of words and 200 of file path.
  for (const Osc& o : {Osc{0, 0, 1, 0}, Osc{220, 1, 1, 0}, Osc{440, 1, 1, 0}, Osc{660, 0, 2, 12}}) {
    SCOPED_TRACE(o.offset);
    EXPECT_EQ(static_cast<int16_t>(getU16(&block[o.offset + 0])), 0);  // lfoDepth
    EXPECT_EQ(getU16(&block[o.offset + 2]), 50);                       // pulseWidth
    EXPECT_EQ(static_cast<int16_t>(getU16(&block[o.offset + 4])), o.frequency);
    EXPECT_EQ(getU16(&block[o.offset + 6]), 255);  // amplitude
    EXPECT_EQ(getU16(&block[o.offset + 10]), o.mute);
    EXPECT_EQ(getU16(&block[o.offset + 18]), o.waveform);
    EXPECT_EQ(block[o.offset + 20], 'N');
    EXPECT_EQ(block[o.offset + 21], 'A');
    EXPECT_EQ(block[o.offset + 22], 0);
  }
  const int16_t likeAmp[3] = {0, 1, 1};
  for (int e = 0; e < 3; ++e) {
    // The envelopes follow the oscillators at 4 * 220 = 880. The third starts at 924 and ends at
    // 946, where the filter's seven words begin.
    const std::size_t at = 880 + 22 * e;
    const int16_t times[5] = {0, 400, 0, 0, 0}, levels[5] = {255, 0, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(getU16(&block[at + 2 * i]), times[i]);
      EXPECT_EQ(getU16(&block[at + 10 + 2 * i]), levels[i]);
    }
    EXPECT_EQ(getU16(&block[at + 20]), likeAmp[e]);
  }
  const int16_t filter[7] = {64, 64, 0, -128, -128, 0, 0};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(static_cast<int16_t>(getU16(&block[946 + 2 * i])), filter[i]) << i;
}

TEST(Patch, RecordBlockRoundTripsEveryByte) {
  std::array<uint8_t, RECORD_BLOCK_BYTES> bytes;
  // 7 is odd, so the pattern passes through all 256 byte values before it repeats, and a swapped
  // or dropped byte shows.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  // Every filePath gets a NUL somewhere, so the bytes after it must come back as they went in.
  for (std::size_t osc = 0; osc < 4; ++osc) bytes[osc * 220 + 20 + 50] = 0;
  Patch patch;
  patch.decodeRecordBlock(bytes);
  EXPECT_EQ(patch.encodeRecordBlock(), bytes);
}

TEST(Patch, FilePathWithoutNulIsCutTo199Characters) {
  std::array<uint8_t, RECORD_BLOCK_BYTES> bytes = Patch().encodeRecordBlock();
  // All 200 bytes are filled, leaving no room for a terminator, so decoding has to give up the
  // last one for the NUL.
  for (std::size_t i = 0; i < FILE_PATH_BYTES; ++i) bytes[20 + i] = 'x';
  Patch patch;
  patch.decodeRecordBlock(bytes);
  EXPECT_EQ(patch.oscillators[0].path(), std::string(199, 'x'));
  EXPECT_EQ(patch.oscillators[1].path(), "NA");
}

TEST(Patch, PartialBlockReplacesOnlyWhatItHolds) {
  Patch source;
  source.oscillators[0].lfoDepth = 0x1234;
  source.oscillators[0].pulseWidth = 0x5678;
  source.filter.cutoff = 200;
  auto bytes = source.encodeRecordBlock();

  Patch patch;
  // The three bytes are 34 12 78. pulseWidth starts at 50, 0x0032, and gets its low byte alone:
  // the high byte stays 00 and the result is 0x0078.
  patch.decodeRecordBlock(std::span<const uint8_t>(bytes.data(), 3));  // one word and a half
  EXPECT_EQ(patch.oscillators[0].lfoDepth, 0x1234);
  EXPECT_EQ(patch.oscillators[0].pulseWidth, 0x0078) << "the low byte only";
  EXPECT_EQ(patch.filter.cutoff, 64);
}

TEST(Patch, ChangeFlagsAndObserver) {
  struct Observer : PatchObserver {
    std::vector<bool> seen;
    std::vector<int16_t> beforeNotes;
    void changed(bool whole, const Patch& before) override {
      seen.push_back(whole);
      beforeNotes.push_back(before.baseNote);
    }
  } observer;

  Patch patch;
  patch.notifyChanged(true, patch);  // no observer: nothing happens
  EXPECT_EQ(patch.unsavedChanges, 0);
  EXPECT_EQ(patch.changedSinceMake, 0);
  patch.markChanged();
  EXPECT_EQ(patch.unsavedChanges, 1);
  EXPECT_EQ(patch.changedSinceMake, 1);

  patch.setObserver(&observer);
  Patch before = patch;
  // The live baseNote is still 48, so a recorded 12 shows that the observer gets the Patch passed
  // in and not the current one.
  before.baseNote = 12;
  patch.notifyChanged(false, before);
  patch.notifyChanged(true, patch);
  EXPECT_EQ(observer.seen, (std::vector<bool>{false, true}));
  EXPECT_EQ(observer.beforeNotes, (std::vector<int16_t>{12, 48}));
}

TEST(Patch, BasePitch) {
  Patch patch;
  // Each note adds 100 to the 2400 of note 0: 48 * 100 + 2400 = 7200.
  for (auto [note, pitch] : {std::pair{0, 2400}, {48, 7200}, {96, 12000}}) {
    patch.baseNote = static_cast<int16_t>(note);
    EXPECT_EQ(basePitch(patch), pitch);
  }
}

}  // namespace
}  // namespace quenor
