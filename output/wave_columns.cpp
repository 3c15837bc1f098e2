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
    const uint32_t start = static_cast<uint32_t>(pos);
    pos += step;
    // The frames m with m < pos: up to pos rounded up, a whole count the loop can run to.
    uint32_t end = static_cast<uint32_t>(pos);
    if (end < pos) ++end;
    if (end > frames) end = frames;
    for (uint32_t m = start; m < end; ++m) {
      const uint16_t s = samples[2 * m + channel];
      low = s < low ? s : low;
      high = s > high ? s : high;
    }
    if (start >= end) {
      columns[x] = columns[x - 1];
      continue;
    }
    const uint16_t mid = static_cast<uint16_t>(low + static_cast<uint16_t>(high - low) / 2);
    columns[x] = WaveColumn{low, high, mid};
  }
  return columns;
}

}  // namespace quenor
