#include "patch/sound_files.h"

#include <cerrno>
#include <utility>

#include "notify/notifications.h"
#include "soundfiles/file_io.h"
#include "soundfiles/file_paths.h"
#include "soundfiles/wave_reader.h"

namespace quenor {

namespace {

// The fundamental alone: what a file that cannot be read plays.
constexpr HarmonicLevels SINE_LEVELS = {1};

}  // namespace

LoadedSamples loadSamples(const std::string& path, const std::string& presetPath) {
  LoadedSamples loaded;
  PCMWAVEFORMAT format;
  uint32_t bytes = 0;
  SampleBlock data = loadWaveFile(path, format, bytes);
  if (!data) data = loadWaveFile(nearPresetPath(path, presetPath), format, bytes);
  uint32_t count = bytes;
  if (data) data = toEngineSamples(std::move(data), format, count);
  if (!data) {
    errorBox("Error", "Unable to load .WAV %s", path.c_str());
    return loaded;
  }
  loaded.samples = std::move(data);
  loaded.count = count;
  loaded.rate = format.nSamplesPerSec;
  return loaded;
}

HarmonicLevels loadHarmonicLevels(const std::string& path, const std::string& presetPath) {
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

}  // namespace quenor
