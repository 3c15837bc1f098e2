#include "engine/table_oscillators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/arith.h"
#include "engine/pitch_tables.h"

namespace quenor {

namespace {

void fillPulse(WaveTable& table, int16_t shape) {
  // The first ceil(shape * 4096 / 100) entries are 0, the rest full scale. A shape from a file may
  // lie outside 1 ... 99: the count of zeros is kept to the table.
  const int32_t n = static_cast<int32_t>(shape) * WAVE_TABLE_SIZE;
  int32_t zeros = n >= 0 ? (n + 99) / 100 : -((-n) / 100);
  zeros = std::clamp<int32_t>(zeros, 0, WAVE_TABLE_SIZE);
  for (int i = 0; i < WAVE_TABLE_SIZE; ++i) table[i] = i < zeros ? 0 : 65535;
}

struct SawCycle {
  WaveTable v;
};
constexpr SawCycle rampSaw(bool rising) {
  SawCycle c{};
  const double d = 65535.0 / 4096.0;
  double v = 32768.0;
  for (int i = 0; i < WAVE_TABLE_SIZE; ++i) {
    c.v[i] = static_cast<uint16_t>(v);
    if (rising) {
      v += d;
      if (v > 65535) v = 0.0;
    } else {
      v -= d;
      if (v < 0) v = 65535.0;
    }
  }
  return c;
}

// The two Saw cycles depend on the direction alone: ramped by the compiler, copied at run time.
constexpr SawCycle FALLING_SAW = rampSaw(false);
constexpr SawCycle RISING_SAW = rampSaw(true);

void fillSaw(WaveTable& table, bool rising) {
  std::memcpy(table, rising ? RISING_SAW.v : FALLING_SAW.v, sizeof(WaveTable));
}

// The triangle t of the Tri cycle, 0 up to 1, down to -1 and back in steps of 1/1024, the same
// for every shape: stepped by the compiler.
struct TriangleCycle {
  double v[WAVE_TABLE_SIZE];
};
constexpr TriangleCycle stepTriangle() {
  TriangleCycle c{};
  double t = 0.0;
  double dt = 1.0 / 1024.0;
  for (int i = 0; i < WAVE_TABLE_SIZE; ++i) {
    c.v[i] = t;
    t += dt;
    if (t >= 1 || t <= -1) {
      dt = -dt;
      t += dt;
    }
  }
  return c;
}
constexpr TriangleCycle TRIANGLE = stepTriangle();

const double* triangleCycle() { return TRIANGLE.v; }

void computeTri(WaveTable& table, int16_t shape) {
  const double* sines = sineCycle();
  const double* ts = triangleCycle();
  for (int i = 0; i < WAVE_TABLE_SIZE; ++i) {
    const double sine = sines[i];
    const double t = ts[i];
    double h;
    if (shape >= 50) {
      const double e = (shape - 49) * 0.02;  // pure sine at 99
      h = sine * e + t * (1 - e);
    } else {
      const double e = shape * 0.02;  // the pointed wave 2t - sine at 0
      h = (2 * t - sine) * (1 - e) + t * e;
    }
    table[i] = wrapToU16(h * 32767 + 32768);
  }
}

// The Tri cycle of the last shape asked for on this thread is kept: the presets of a batch, and
// the LFO and oscillators of one preset, mostly ask for the same shape again.
void fillTri(WaveTable& table, int16_t shape) {
  struct Last {
    int32_t shape = INT32_MIN;
    WaveTable table;
  };
  thread_local Last last;
  if (last.shape != shape) {
    computeTri(last.table, shape);
    last.shape = shape;
  }
  std::memcpy(table, last.table, sizeof(WaveTable));
}

}  // namespace

const double* sineCycle() {
  struct Cycle {
    double v[WAVE_TABLE_SIZE];
    Cycle() {
      for (int i = 0; i < WAVE_TABLE_SIZE; ++i) v[i] = std::sin(i * TABLE_ANGLE);
    }
  };
  static const Cycle cycle;
  return cycle.v;
}

void fillWaveTable(WaveTable& table, int16_t wave, int16_t shape, bool risingSawFromFifty) {
  switch (wave) {
    case wave::PULSE:
      fillPulse(table, shape);
      break;
    case wave::SAW:
      fillSaw(table, risingSawFromFifty ? shape >= 50 : shape < 50);
      break;
    case wave::TRI:
      fillTri(table, shape);
      break;
    default:
      std::fill(table, table + WAVE_TABLE_SIZE, uint16_t{0});
      break;
  }
}

void applyOctaveOverlay(WaveTable& table, int n) {
  WaveTable src;
  std::memcpy(src, table, sizeof src);
  for (int k = 0; k < WAVE_TABLE_SIZE; ++k)
    table[k] = static_cast<uint16_t>(src[(n * k) % WAVE_TABLE_SIZE] / 2 + src[k] / 2);
}

void applyThreeCycleOverlay(WaveTable& table) {
  WaveTable src;
  std::memcpy(src, table, sizeof src);
  for (int k = 0; k < WAVE_TABLE_SIZE; ++k) {
    const int j = k <= 1365 ? 3 * k : (k <= 2731 ? 3 * k - 4098 : 3 * k - 8196);
    table[k] = static_cast<uint16_t>(src[j] / 2 + src[k] / 2);
  }
}

WaveOscillator::WaveOscillator(uint16_t pitch, uint16_t gain, int16_t wave, int16_t shape,
                               bool octaveUp, bool twoOctavesUp, bool detune)
    : BlockStage(pitch, gain) {
  voice_.detune = detune;
  fillWaveTable(voice_.table, wave, shape, true);
  if (octaveUp) applyOctaveOverlay(voice_.table, 2);
  if (twoOctavesUp) applyThreeCycleOverlay(voice_.table);
  voice_.motion.widePhase = voice_.motion.widePhase2 = 0;
  modulate(1);
  modulate(0);
}

LfoOscillator::LfoOscillator(uint16_t rate, uint16_t gain, int16_t wave, int16_t shape,
                             bool octaveUp, bool twoOctavesUp)
    : BlockStage(rate, gain),
      wave_(wave),
      shape_(shape),
      octaveUp_(octaveUp),
      twoOctavesUp_(twoOctavesUp),
      steps_(pitchTables().step) {
  // The Saw starts at the extreme of its ramp: 16 x the index of the last entry before the wrap.
  phase_ = 0;
  if (wave == wave::SAW) phase_ = shape < 50 ? 32752 : 32768;
  modulate(1);
  modulate(0);
}

void LfoOscillator::fillTable() {
  fillWaveTable(table_, wave_, shape_, false);
  if (octaveUp_) applyOctaveOverlay(table_, 2);
  if (twoOctavesUp_) applyOctaveOverlay(table_, octaveUp_ ? 2 : 4);
  tableFilled_ = true;
}

uint16_t LfoOscillator::setRate(uint16_t base, int16_t m, const uint16_t* steps, int32_t& lastRate,
                                uint16_t& step) {
  const uint16_t v = static_cast<uint16_t>(base + m);
  const uint16_t p = static_cast<uint16_t>(2 * v);
  if (v == lastRate) return p;
  lastRate = v;
  if (static_cast<int16_t>(p) < 0) {
    // A negative rate runs three octaves above the mirrored index.
    const uint16_t q = clampPitch(static_cast<uint16_t>(-p));
    step = static_cast<uint16_t>(steps[q] * 8);
  } else {
    step = static_cast<uint16_t>(steps[clampPitch(p)] / 4);
  }
  return p;
}

}  // namespace quenor
