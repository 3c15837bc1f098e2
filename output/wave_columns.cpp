/*
 * Reduces one channel to a fixed-width trace in one ascending pass, keeping each slice's extremes.
 */
#include "output/wave_columns.h"

namespace quenor {

std::vector<WaveColumn> scanWaveColumns(const uint16_t* samples, uint32_t sampleCount,
                                        int channel) {
  std::vector<WaveColumn> columns(WAVE_VIEW_COLUMNS);
  const uint32_t frames = sampleCount / 2;
  const uint16_t first = frames > 0 ? samples[channel] : 32768;
  columns[0] = WaveColumn{first, first, first};

  const double step = frames / 416.0;  // frames per column
  double pos = 0.0;
  for (int x = 1; x < WAVE_VIEW_COLUMNS; ++x) {
    uint16_t low = 65535, high = 0;
    // Truncation lets neighbours share a frame: 1000 frames step by about 2.4, so columns 1 and 2
    // both read frame 2.
    const uint32_t start = static_cast<uint32_t>(pos);
    pos += step;
    bool covered = false;
    for (uint32_t m = start; m < pos && m < frames; ++m) {
      const uint16_t s = samples[2 * m + channel];
      if (s < low) low = s;
      if (s > high) high = s;
      covered = true;
    }
    // Only an empty sound gets here, so column 0's 32768 spreads as a flat line.
    if (!covered) {
      columns[x] = columns[x - 1];
      continue;
    }
    const uint16_t mid = static_cast<uint16_t>(low + static_cast<uint16_t>(high - low) / 2);
    columns[x] = WaveColumn{low, high, mid};
  }
  return columns;
}

}  // namespace quenor
