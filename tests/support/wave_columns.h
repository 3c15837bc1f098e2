// The wave-view columns by their definition, in whole numbers: column 0 holds the channel's first
// value (32768 for no frames); column x of 1 ... 415 the lowest, highest and middle value of
// frames floor((x - 1) F / 416) up to, not including, x F / 416, or column x - 1 again when that
// is no frame. Exact wherever F / 416 adds up without rounding.
#pragma once

#include <cstdint>
#include <vector>

#include "notify/notifications.h"
#include "output/wave_columns.h"

namespace quenor {

inline bool operator==(const WaveColumn& a, const WaveColumn& b) {
  return a.low == b.low && a.high == b.high && a.mid == b.mid;
}

namespace testing {

// samples: interleaved left and right.
inline std::vector<WaveColumn> referenceColumns(const std::vector<uint16_t>& samples, int channel) {
  const uint64_t frames = samples.size() / 2;
  std::vector<WaveColumn> columns(WAVE_VIEW_COLUMNS);
  const uint16_t first = frames > 0 ? samples[channel] : 32768;
  columns[0] = {first, first, first};
  for (uint64_t x = 1; x < WAVE_VIEW_COLUMNS; ++x) {
    uint16_t low = 65535, high = 0;
    bool covered = false;
    for (uint64_t m = (x - 1) * frames / 416; m < frames && 416 * m < x * frames; ++m) {
      const uint16_t s = samples[2 * m + channel];
      low = s < low ? s : low;
      high = s > high ? s : high;
      covered = true;
    }
    columns[x] =
        covered ? WaveColumn{low, high, static_cast<uint16_t>((low + high) / 2)} : columns[x - 1];
  }
  return columns;
}

}  // namespace testing
}  // namespace quenor
