#include "output/loudness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/arith.h"
#include "base/wave_format.h"
#include "engine/renderer.h"
#include "output/conversion.h"

namespace quenor {

namespace {

// Room left under the ceiling for what the output conversion adds after the gain: the 8-bit
// step (1/128 of full scale is 0.08 dB at -1 dBTP, and the true peak of its rounding noise a
// little more), and the 16-bit rounding.
constexpr double EIGHT_BIT_ROOM_DB = 0.15;
constexpr double SIXTEEN_BIT_ROOM_DB = 0.01;

}  // namespace

LoudnessMeter::~LoudnessMeter() = default;

double levelGainDb(const Loudness& m, double targetLufs, double ceilingDbtp, bool& heldByCeiling) {
  heldByCeiling = false;
  if (!std::isfinite(m.integratedLufs) || !std::isfinite(m.truePeakDbtp)) return 0.0;
  const double toTarget = targetLufs - m.integratedLufs;
  const double toCeiling = ceilingDbtp - m.truePeakDbtp;
  if (toCeiling < toTarget) {
    heldByCeiling = true;
    return toCeiling;
  }
  return toTarget;
}

bool levelLoudness(Renderer& r, uint32_t rate, int halvings, bool stereo, bool sixteenBit,
                   Levelling& level) {
  level.done = false;
  level.error.clear();
  level.gainDb = 0.0;
  level.heldByCeiling = false;
  if (!level.meter) {
    level.error = "no loudness meter";
    return false;
  }

  // A copy converted as the output will be, kept at 16 bits: the meter sees the output's rate
  // and channels without the 8-bit rounding.
  const uint32_t count = r.sampleCount;
  std::vector<uint8_t> copy(WAVE_HEADER_BYTES + 2 * static_cast<std::size_t>(count) + 4);
  Renderer converted(copy.data(), count / 2 + 1);
  converted.writeWaveHeader(44100, 2, 16);
  std::memcpy(converted.sampleData, r.sampleData, 2 * static_cast<std::size_t>(count));
  converted.sampleCount = count;
  convertOutput(converted, rate, halvings, stereo, true);

  const auto measured =
      level.meter->measure({converted.imageBase, converted.imageSize()}, level.error);
  if (!measured) return false;
  level.before = *measured;
  const double room = sixteenBit ? SIXTEEN_BIT_ROOM_DB : EIGHT_BIT_ROOM_DB;
  level.gainDb =
      levelGainDb(*measured, level.targetLufs, TRUE_PEAK_CEILING_DBTP - room, level.heldByCeiling);
  level.done = true;
  if (level.gainDb == 0.0) return true;

  // The gain works on the signal around the internal silence, rounded to the nearest value.
  const double gain = std::pow(10.0, level.gainDb / 20.0);
  uint16_t* s = r.samples();
  for (uint32_t i = 0; i < count; ++i) {
    const double v = SILENCE + (static_cast<double>(s[i]) - SILENCE) * gain;
    s[i] = clampToU16(std::floor(v + 0.5));
  }
  return true;
}

}  // namespace quenor
