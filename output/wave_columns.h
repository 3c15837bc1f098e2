// The overview of one channel of a sound as the wave views draw it: 416 columns, each the
// lowest, highest and middle value of the frames it covers, read from the 44.1 kHz stereo data.
#pragma once

#include <cstdint>
#include <vector>

#include "notify/notifications.h"

namespace quenor {

constexpr int WAVE_VIEW_COLUMNS = 416;

// Column 0 holds the trace's starting point (low = high = mid = the channel's first value);
// columns 1 ... 415 cover frames 0 up to 415 x (frames / 416). A column that covers no frame
// (sounds of fewer than 416 frames) repeats the previous column, so short sounds draw as steps
// instead of full-height bars. samples: interleaved left/right, sampleCount values.
std::vector<WaveColumn> scanWaveColumns(const uint16_t* samples, uint32_t sampleCount, int channel);

// The row of a value in the 32-pixel view: 32 - s x 32 / 65536 truncated as a whole (not the
// quotient alone), so 0 maps to 32 (just below the image), 32767 and 32768 to 16, 65535 to 0.
constexpr int waveY(uint16_t s) { return 32 - (static_cast<int>(s) + 2047) / 2048; }

}  // namespace quenor
