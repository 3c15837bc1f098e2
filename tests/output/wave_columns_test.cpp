// The wave-view scan against its definition in whole numbers (tests/support/wave_columns.h). The
// frame counts are chosen so that F / 416 adds up without rounding, as the scan adds it.
#include "output/wave_columns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/wave_columns.h"

namespace quenor {
namespace {

using testing::referenceColumns;

// Left and right differ in every frame and swing widely, so that a wrong channel, a frame too
// many or too few and a wrong middle all show.
std::vector<uint16_t> sound(uint32_t frames) {
  std::vector<uint16_t> s(2 * frames);
  uint32_t state = 99;
  for (uint32_t f = 0; f < frames; ++f) {
    state = state * 1103515245u + 12345u;
    s[2 * f] = static_cast<uint16_t>(state >> 16);
    s[2 * f + 1] = static_cast<uint16_t>(65535 - (state >> 17) - f);
  }
  return s;
}

TEST(WaveColumns, EveryColumnAsTheCoverDefinesIt) {
  for (uint32_t frames : {1u, 13u, 416u, 832u, 4160u, 26624u}) {
    const std::vector<uint16_t> s = sound(frames);
    for (int channel : {0, 1}) {
      const auto columns = scanWaveColumns(s.data(), 2 * frames, channel);
      ASSERT_EQ(columns.size(), 416u);
      const auto expected = referenceColumns(s, channel);
      for (int x = 0; x < WAVE_VIEW_COLUMNS; ++x)
        ASSERT_TRUE(columns[x] == expected[x])
            << frames << " frames, channel " << channel << ", column " << x << ": "
            << columns[x].low << " " << columns[x].high << " " << columns[x].mid << " against "
            << expected[x].low << " " << expected[x].high << " " << expected[x].mid;
    }
  }
}

TEST(WaveColumns, ExactValuesOfAShortSound) {
  // 13 frames: each frame spans 32 columns; columns 1 ... 32 show frame 0, 33 ... 64 frame 1, and
  // so on.
  std::vector<uint16_t> s;
  for (uint16_t v : {100, 9000, 65535, 0, 40000, 7, 8, 9, 10, 11, 12, 13, 30000})
    s.insert(s.end(), {v, static_cast<uint16_t>(65535 - v)});
  const auto left = scanWaveColumns(s.data(), static_cast<uint32_t>(s.size()), 0);
  const auto right = scanWaveColumns(s.data(), static_cast<uint32_t>(s.size()), 1);
  EXPECT_TRUE(left[0] == (WaveColumn{100, 100, 100}));
  EXPECT_TRUE(left[1] == (WaveColumn{100, 100, 100}));
  EXPECT_TRUE(left[32] == (WaveColumn{100, 100, 100}));
  EXPECT_TRUE(left[33] == (WaveColumn{9000, 9000, 9000}));
  EXPECT_TRUE(left[65] == (WaveColumn{65535, 65535, 65535}));
  EXPECT_TRUE(right[65] == (WaveColumn{0, 0, 0}));
  EXPECT_TRUE(left[415] == (WaveColumn{30000, 30000, 30000}));
  EXPECT_TRUE(right[0] == (WaveColumn{65435, 65435, 65435}));
}

TEST(WaveColumns, MiddleOfAFullSwingAndSilenceForNoFrames) {
  // 832 frames, two a column: 0 and 65535 side by side give the middle 32767.
  std::vector<uint16_t> s(2 * 832);
  for (uint32_t f = 0; f < 832; ++f) s[2 * f] = f % 2 ? 65535 : 0;
  const auto columns = scanWaveColumns(s.data(), static_cast<uint32_t>(s.size()), 0);
  for (int x = 1; x < WAVE_VIEW_COLUMNS; ++x)
    ASSERT_TRUE(columns[x] == (WaveColumn{0, 65535, 32767})) << x;

  const auto empty = scanWaveColumns(s.data(), 0, 1);
  for (int x = 0; x < WAVE_VIEW_COLUMNS; ++x)
    ASSERT_TRUE(empty[x] == (WaveColumn{32768, 32768, 32768})) << x;
}

TEST(WaveColumns, PositionInTheView) {
  EXPECT_EQ(waveY(0), 32);
  EXPECT_EQ(waveY(32768), 16);
  EXPECT_EQ(waveY(65535), 0);
  EXPECT_EQ(waveY(32767), 16);
  EXPECT_EQ(waveY(1), 31);
  EXPECT_EQ(waveY(2047), 31);
  EXPECT_EQ(waveY(2048), 31);
}

}  // namespace
}  // namespace quenor
