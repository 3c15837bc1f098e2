/*
 * Checks how the internal sound, unsigned 16-bit stereo around 32768, becomes the image to be
 * written, and how doubleLength stretches it beforehand. convertOutput works in place: it halves
 * the frame count as often as asked, mixes to mono if wanted, converts to 16 or 8 bits and leaves
 * a header that matches. Tests fill the buffer through OutputSound, convert once, then read
 * samples and header fields from the same memory. A sound must be started afresh before another
 * conversion, since the first leaves output values behind.
 */
#include "output/conversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/output/output_sound.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

using testing::OutputSound;
using testing::RecordingSink;

class Conversion : public ::testing::Test {
 protected:
  RecordingSink sink;
  OutputSound sound;
};

TEST_F(Conversion, SixteenBitStereoAt44100) {
  struct Case {
    uint16_t internal;
    int16_t output;
  };
  // 32767, not 32768, is taken off: silence becomes +1. 65535 (a full-positive sample) is held
  // to 32767, never wrapped to -32768 (a full-scale click).
  const Case cases[] = {{32768, 1},     {32767, 0},     {0, -32767},   {1, -32766},
                        {65534, 32767}, {65535, 32767}, {40000, 7233}, {256, -32511},
                        {65533, 32766}, {65535, 32767}};
  // Two values go into a frame, so the table needs an even number of rows; an odd last one would
  // lie past sampleCount.
  const uint32_t frames = std::size(cases) / 2;
  sound.start(frames);
  for (uint32_t i = 0; i < std::size(cases); ++i) sound.sample(i) = cases[i].internal;

  convertOutput(sound.r, 44100, 0, true, true);

  for (uint32_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(static_cast<int16_t>(sound.sample(i)), cases[i].output) << cases[i].internal;
  EXPECT_EQ(sound.tag(0), "RIFF");
  // The length at offset 4 leaves out the first 8 bytes of the image: 5 frames give 20 data bytes,
  // 56 here and 64 for the whole image.
  EXPECT_EQ(sound.u32At(4), 4 * frames + 36);
  EXPECT_EQ(sound.tag(8), "WAVE");
  EXPECT_EQ(sound.tag(12), "fmt ");
  EXPECT_EQ(sound.u32At(16), 16u);
  EXPECT_EQ(sound.u16At(20), 1u);
  EXPECT_EQ(sound.channels(), 2u);
  EXPECT_EQ(sound.rate(), 44100u);
  EXPECT_EQ(sound.bytesPerSecond(), 176400u);
  EXPECT_EQ(sound.blockAlign(), 4u);
  EXPECT_EQ(sound.bits(), 16u);
  EXPECT_EQ(sound.tag(36), "data");
  EXPECT_EQ(sound.dataBytes(), 4 * frames);
  EXPECT_EQ(sound.r.imageSize(), 4 * frames + 44);
  EXPECT_EQ(sound.r.sampleData, sound.r.imageBase + 44);
}

TEST_F(Conversion, EightBitValues) {
  struct Case {
    uint16_t internal;
    uint8_t output;
  };
  // (s + 127) >> 8, with 65280 and above pinned to 255 (never wrapped to 0).
  const Case cases[] = {{32768, 128}, {32767, 128}, {65279, 255}, {65280, 255}, {65408, 255},
                        {65409, 255}, {65535, 255}, {256, 1},     {129, 1},     {128, 0},
                        {0, 0},       {32641, 128}, {32640, 127}, {1000, 4}};
  const uint32_t frames = std::size(cases) / 2;
  sound.start(frames);
  for (uint32_t i = 0; i < std::size(cases); ++i) sound.sample(i) = cases[i].internal;

  convertOutput(sound.r, 44100, 0, true, false);

  // The bytes are packed from the start of the data, one per sample, so they are read through
  // sampleData; sample(i) would join two of them.
  for (uint32_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(sound.r.sampleData[i], cases[i].output) << cases[i].internal;
  EXPECT_EQ(sound.channels(), 2u);
  EXPECT_EQ(sound.blockAlign(), 2u);
  EXPECT_EQ(sound.bytesPerSecond(), 88200u);
  EXPECT_EQ(sound.bits(), 8u);
  EXPECT_EQ(sound.dataBytes(), 2 * frames);
}

TEST_F(Conversion, ElevenKMonoEightBitFromNineFrames) {
  // Two halvings, mono, bytes: floor(9 / 4) = 2 frames. Frame 8 is left unpaired by the first
  // halving and reaches no output frame.
  const uint16_t frames[9][2] = {{1, 65535},   {2, 65534},   {65535, 0},   {65535, 1}, {1000, 2000},
                                 {1001, 2001}, {3000, 4000}, {3003, 4002}, {0, 0}};
  // The pairs include sums past 16 bits, such as 1 + 65535 = 65536, which must be halved to 32768
  // and not wrap to 0.
  sound.start(9);
  for (uint32_t k = 0; k < 9; ++k) {
    sound.left(k) = frames[k][0];
    sound.right(k) = frames[k][1];
  }

  convertOutput(sound.r, 11025, 2, false, false);

  // First halving: (1, 65534) (65535, 0) (1000, 2000) (3001, 4001); the second: (32768, 32767)
  // (2000, 3000); mono: 32767, 2500; bytes: 128, 10.
  EXPECT_EQ(sound.r.sampleCount, 2u);
  // Each stage rounds down before the next starts: 32768 and 32767 mix to 32767, and (32767 + 127)
  // >> 8 is 128.
  EXPECT_EQ(sound.r.sampleData[0], 128);
  EXPECT_EQ(sound.r.sampleData[1], 10);
  EXPECT_EQ(sound.channels(), 1u);
  EXPECT_EQ(sound.rate(), 11025u);
  EXPECT_EQ(sound.blockAlign(), 1u);
  EXPECT_EQ(sound.bytesPerSecond(), 11025u);
  EXPECT_EQ(sound.bits(), 8u);
  EXPECT_EQ(sound.dataBytes(), 2u);
  EXPECT_EQ(sound.r.imageSize(), 46u);
}

TEST_F(Conversion, ElevenKMonoEightBitKeepsAQuarterOfTheFrames) {
  // Counts below 4 must give an empty sound, and 7 gives one frame, as the remainder is dropped.
  for (uint32_t f : {0u, 1u, 3u, 4u, 7u, 1001u, 485099u}) {
    sound.start(f);
    convertOutput(sound.r, 11025, 2, false, false);
    // Stops the test on a wrong length, before the loop below relies on f / 4 bytes being there.
    ASSERT_EQ(sound.dataBytes(), f / 4) << f;
    uint32_t silent = 0;
    for (uint32_t i = 0; i < f / 4; ++i) silent += sound.r.sampleData[i] == 128;
    EXPECT_EQ(silent, f / 4) << f;
  }
}

TEST_F(Conversion, HalvingAnOddFrameCountCountsWholeFramesOnly) {
  sound.start(5);
  const uint16_t values[10] = {10, 65535, 13, 65535, 100, 0, 201, 1, 7, 9};
  for (uint32_t i = 0; i < 10; ++i) sound.sample(i) = values[i];

  convertOutput(sound.r, 22050, 1, true, true);

  // 5 frames halve to 2 whole frames: (11, 65535) and (150, 0), then minus 32767, 65535 held to
  // 32767.
  EXPECT_EQ(sound.r.sampleCount, 5u);
  // The lengths follow the 2 whole frames, 2 * 4 = 8 bytes. Taken from the sampleCount of 5 they
  // would be 10 and end in half a frame.
  EXPECT_EQ(sound.dataBytes(), 8u);
  EXPECT_EQ(sound.r.imageSize(), 52u);
  EXPECT_EQ(sound.rate(), 22050u);
  EXPECT_EQ(sound.bytesPerSecond(), 88200u);
  const int16_t expected[4] = {11 - 32767, 32767, 150 - 32767, -32767};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(static_cast<int16_t>(sound.sample(i)), expected[i]);
}

TEST_F(Conversion, MonoMixAveragesWithoutOverflow) {
  sound.start(3);
  // 65535 + 65534 is 131069, and half of that is 65534; a sum cut to 16 bits would give 32766
  // instead.
  const uint16_t values[6] = {65535, 65534, 0, 1, 32768, 32769};
  for (uint32_t i = 0; i < 6; ++i) sound.sample(i) = values[i];

  convertOutput(sound.r, 44100, 0, false, true);

  EXPECT_EQ(sound.r.sampleCount, 3u);
  EXPECT_EQ(sound.channels(), 1u);
  EXPECT_EQ(sound.blockAlign(), 2u);
  EXPECT_EQ(sound.bytesPerSecond(), 88200u);
  EXPECT_EQ(sound.dataBytes(), 6u);
  const int16_t expected[3] = {65534 - 32767, 0 - 32767, 32768 - 32767};
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(static_cast<int16_t>(sound.sample(i)), expected[i]);
}

TEST_F(Conversion, DoubleLengthInterleavesAverages) {
  sound.start(4);
  // The last frame has no successor, so it shows up only in the final average: (300 + 65535) >> 1
  // = 32917 and (0 + 7) >> 1 = 3.
  const uint16_t in[4][2] = {{100, 65535}, {201, 65535}, {300, 0}, {65535, 7}};
  for (uint32_t k = 0; k < 4; ++k) {
    sound.left(k) = in[k][0];
    sound.right(k) = in[k][1];
  }

  EXPECT_TRUE(doubleLength(sound.r));

  // 2F - 2 frames; odd output frames are rounded-down averages of their neighbours.
  EXPECT_EQ(sound.r.sampleCount, 12u);
  const uint16_t out[6][2] = {{100, 65535}, {150, 65535}, {201, 65535},
                              {250, 32767}, {300, 0},     {32917, 3}};
  for (uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(sound.left(k), out[k][0]) << k;
    EXPECT_EQ(sound.right(k), out[k][1]) << k;
  }
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(Conversion, DoubleLengthFitsUpTo485094Frames) {
  struct Case {
    uint32_t frames;
    bool fits;  // 44 + 4 * sampleCount <= 3,880,800
  };
  // sampleCount is the one before doubling: 485094 frames give 44 + 4 * 970188 = 3,880,796, which
  // fits, and one frame more gives 3,880,804, which does not.
  const Case cases[] = {{485094, true}, {485095, false}, {485099, false}};
  for (const Case& c : cases) {
    RecordingSink local;
    sound.start(c.frames);
    // A fixed seed repeats the same noise on each run, with unsigned wrap-around intended. On a
    // constant sound, a copy from the wrong frame would go unnoticed.
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < sound.r.sampleCount; ++i) {
      seed = seed * 1103515245u + 12345u;
      sound.sample(i) = static_cast<uint16_t>(seed >> 16);
    }
    // Taken before the call, because doubling overwrites the frames it reads from.
    const std::vector<uint16_t> before(sound.r.samples(), sound.r.samples() + sound.r.sampleCount);

    EXPECT_EQ(doubleLength(sound.r), c.fits) << c.frames;

    if (c.fits) {
      EXPECT_TRUE(local.boxes.empty());
      ASSERT_EQ(sound.r.sampleCount, 4 * c.frames - 4);
      bool same = true;
      // Pair k needs frame k + 1, hence the bound. The loop ends at the first wrong pair, so a
      // broken result reports one failure rather than thousands.
      for (uint32_t k = 0; k + 1 < c.frames && same; ++k) {
        for (uint32_t ch = 0; ch < 2; ++ch) {
          const uint16_t a = before[2 * k + ch], b = before[2 * k + 2 + ch];
          same = same && sound.sample(4 * k + ch) == a &&
                 sound.sample(4 * k + 2 + ch) == static_cast<uint16_t>((a + b) >> 1);
        }
        if (!same) ADD_FAILURE() << "output frames " << 2 * k << ", " << 2 * k + 1;
      }
    } else {
      // A refusal shows one box and leaves both the count and the samples as they were, so the
      // sound stays usable at its old length.
      EXPECT_EQ(local.boxLines(),
                std::vector<std::string>{"Error|Buffer notSample too long to double"});
      EXPECT_EQ(local.boxes[0].flags, 0x2030u);
      EXPECT_EQ(sound.r.sampleCount, 2 * c.frames);
      EXPECT_TRUE(std::equal(before.begin(), before.end(), sound.r.samples()));
    }
  }
}

TEST_F(Conversion, DoubleLengthOfFewerThanTwoFramesIsEmpty) {
  // The rule 4 * F - 4 would wrap to a huge unsigned count for F = 0, and gives 0 for F = 1. Both
  // count as success, and the empty result must still convert.
  for (uint32_t f : {0u, 1u}) {
    sound.start(f);
    EXPECT_TRUE(doubleLength(sound.r));
    EXPECT_EQ(sound.r.sampleCount, 0u);
    convertOutput(sound.r, 44100, 0, true, true);
    EXPECT_EQ(sound.dataBytes(), 0u);
  }
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(Conversion, DoubledSoundConvertsTo2FMinus2Frames) {
  sound.start(1000);
  doubleLength(sound.r);
  convertOutput(sound.r, 44100, 0, true, true);
  // The length comes from the doubled count: 1998 frames of 4 bytes, or 3996 samples, which makes
  // 3995 the last index.
  EXPECT_EQ(sound.dataBytes(), 4u * 1998);
  EXPECT_EQ(static_cast<int16_t>(sound.sample(3995)), 1);  // silence, the last sample
}

}  // namespace
}  // namespace quenor
