#include "output/loudness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/arith.h"
#include "base/wave_format.h"
#include "engine/renderer.h"
#include "engine/sample_buffer.h"
#include "output/conversion.h"

namespace quenor {

namespace {

// Room left under the ceiling for the output's rounding after the gain: 16-bit rounding moves
// the peak by less than this; 8-bit output is measured as written (second pass) and its
// rounding noise keeps a little more.
constexpr double SIXTEEN_BIT_ROOM_DB = 0.01;
constexpr double EIGHT_BIT_ROOM_DB = 0.05;

// Scales the internal samples around their silence, rounded to the nearest value.
void applyGain(uint16_t* s, uint32_t count, double gainDb) {
  if (gainDb == 0.0) return;
  const double gain = std::pow(10.0, gainDb / 20.0);
  for (uint32_t i = 0; i < count; ++i) {
    const double v = SILENCE + (static_cast<double>(s[i]) - SILENCE) * gain;
    s[i] = clampToU16(std::floor(v + 0.5));
  }
}

// The measure of r's sound with gainDb applied and converted as the output will be, taken of a
// copy (r is not changed); with encode, of the file it makes of that copy.
std::optional<Loudness> measureConverted(const Renderer& r, double gainDb, uint32_t rate,
                                         int halvings, bool stereo, bool sixteenBit,
                                         LoudnessMeter& meter, std::string& error,
                                         const LossyEncode* encode = nullptr) {
  const uint32_t count = r.sampleCount;
  std::vector<uint8_t> copy(WAVE_HEADER_BYTES + 2 * static_cast<std::size_t>(count) + 4);
  Renderer converted(copy.data(), count / 2 + 1);
  converted.writeWaveHeader(ENGINE_RATE, 2, 16);
  std::memcpy(converted.sampleData, r.sampleData, 2 * static_cast<std::size_t>(count));
  converted.sampleCount = count;
  applyGain(converted.samples(), count, gainDb);
  convertOutput(converted, rate, halvings, stereo, sixteenBit);
  const std::span<const uint8_t> image(converted.imageBase, converted.imageSize());
  if (!encode) return meter.measure(image, error);
  const auto file = (*encode)(image, error);
  if (!file) return std::nullopt;
  return meter.measure(*file, error);
}

// Taken off the gain beyond what a lossy file passed the ceiling by: its coding noise moves the
// peak a little again at the lower gain.
constexpr double LOSSY_MARGIN_DB = 0.05;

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

  // First at 16 bits: the output's rate and channels without the 8-bit rounding.
  const auto measured =
      measureConverted(r, 0.0, rate, halvings, stereo, true, *level.meter, level.error);
  if (!measured) return false;
  level.before = *measured;
  level.gainDb = levelGainDb(*measured, level.targetLufs,
                             TRUE_PEAK_CEILING_DBTP - SIXTEEN_BIT_ROOM_DB, level.heldByCeiling);
  level.reachedLufs = measured->integratedLufs + level.gainDb;
  // 8-bit rounding moves a quiet sound's loudness by up to half a LU (a noisy tail rounds to a
  // few steps): the sound at that gain is measured as 8-bit output and the gain corrected.
  if (!sixteenBit && level.gainDb != 0.0) {
    const auto eightBit =
        measureConverted(r, level.gainDb, rate, halvings, stereo, false, *level.meter, level.error);
    if (!eightBit) return false;
    const double more =
        levelGainDb(*eightBit, level.targetLufs, TRUE_PEAK_CEILING_DBTP - EIGHT_BIT_ROOM_DB,
                    level.heldByCeiling);
    level.gainDb += more;
    level.reachedLufs = eightBit->integratedLufs + more;
  }
  // A lossy file's own true peak: its coding (filters, noise shaping) can put it above the
  // peak of the sound it was made of.
  if (level.encodeLossy && std::isfinite(level.before.integratedLufs)) {
    for (int tries = 0;; ++tries) {
      const auto file = measureConverted(r, level.gainDb, rate, halvings, stereo, sixteenBit,
                                         *level.meter, level.error, &level.encodeLossy);
      if (!file) return false;
      const double over = file->truePeakDbtp - TRUE_PEAK_CEILING_DBTP;
      if (over <= 0.0 || tries + 1 == MAX_LOSSY_TRIES) break;
      level.gainDb -= over + LOSSY_MARGIN_DB;
      level.reachedLufs -= over + LOSSY_MARGIN_DB;
      level.heldByCeiling = true;
    }
  }
  level.done = true;
  applyGain(r.samples(), r.sampleCount, level.gainDb);
  return true;
}

}  // namespace quenor
