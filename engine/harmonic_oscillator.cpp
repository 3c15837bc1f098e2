#include "engine/harmonic_oscillator.h"

#include <cerrno>
#include <cmath>

#include "base/arith.h"
#include "engine/pitch_tables.h"
#include "notify/notifications.h"
#include "soundfiles/file_io.h"
#include "soundfiles/file_paths.h"
#include "soundfiles/oscillator_file.h"
#include "soundfiles/wave_reader.h"

namespace quenor {

namespace {

constexpr double TABLE_ANGLE = 0.0015339807878856412;  // 2 pi / 4096

// The fundamental alone: what a file that cannot be read plays.
constexpr HarmonicLevels SINE_LEVELS = {1};

HarmonicLevels levelsFromFile(const std::string& path, const std::string& presetPath) {
  HarmonicLevels levels = SINE_LEVELS;
  int errorNumber = 0;
  auto status = readOscillatorFile(path, levels, errorNumber);
  if (status == OscillatorFileStatus::CannotOpen) {
    // The fallback next to the preset usually just is not there: then the reason the named
    // file could not be opened (a folder, no permission) is the one worth showing.
    const int firstError = errorNumber;
    status = readOscillatorFile(nearPresetPath(path, presetPath), levels, errorNumber);
    if (status == OscillatorFileStatus::CannotOpen && firstError != ENOENT && firstError != ENOTDIR)
      errorNumber = firstError;
  }
  if (status == OscillatorFileStatus::CannotOpen)
    errorBox("Error", "%s: %s", path.c_str(), systemErrorText(errorNumber).c_str());
  else if (status == OscillatorFileStatus::Invalid)
    errorBox("Error", "%s: invalid .OSC file", path.c_str());
  return levels;
}

}  // namespace

HarmonicOscillator::HarmonicOscillator(uint16_t pitch, uint16_t gain,
                                       const std::array<int16_t, 16>& levels, bool octaveUp,
                                       bool twoOctavesUp, bool detune)
    : Generator(pitch, gain) {
  voice_.detune = detune;
  pitchTables();

  // One sine cycle, values 1 ... 65535.
  WaveTable sine;
  for (int i = 0; i < WAVE_TABLE_SIZE; ++i)
    sine[i] = static_cast<uint16_t>(std::sin(i * TABLE_ANGLE) * 32767 + 32768);

  double total = 0;
  for (int16_t level : levels) total += level;
  if (total < 1) total = 1;

  // Harmonic j reads the sine j times per cycle, scaled by its share of the total. Levels from a
  // file may be negative or far beyond 0 ... 99: each sum is kept to 16 bits.
  WaveTable& table = voice_.table;
  for (int j = 1; j <= 16; ++j) {
    const int16_t h = levels[j - 1];
    if (h == 0) continue;
    const double a = h / total;
    int pos = 0;
    for (int i = 0; i < WAVE_TABLE_SIZE; ++i) {
      table[i] = wrapToU16(table[i] + sine[pos] * a);
      pos += j;
      if (pos >= WAVE_TABLE_SIZE) pos -= WAVE_TABLE_SIZE;
    }
  }

  if (octaveUp) applyOctaveOverlay(table, 2);
  if (twoOctavesUp) applyOctaveOverlay(table, octaveUp ? 2 : 4);
  voice_.phase = voice_.phase2 = 0;
  modulate(1);
  modulate(0);
}

HarmonicOscillator::HarmonicOscillator(uint16_t pitch, uint16_t gain, const std::string& path,
                                       bool octaveUp, bool twoOctavesUp, bool detune,
                                       const std::string& presetPath)
    : HarmonicOscillator(pitch, gain, levelsFromFile(path, presetPath), octaveUp, twoOctavesUp,
                         detune) {}

void HarmonicOscillator::modulate(int16_t m) {
  control = voice_.setPitch(static_cast<uint16_t>(base + m), control);
}

void HarmonicOscillator::stepBlock(int n, const int16_t* amounts, const uint16_t* input,
                                   uint16_t* out) {
  stepBlockOf(*this, n, amounts, input, out);
}

}  // namespace quenor
