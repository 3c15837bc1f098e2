#include "patch/sound_files.h"

#include <cerrno>
#include <span>
#include <utility>

#include "base/text.h"

#include "notify/notifications.h"
#include "soundfiles/file_io.h"
#include "soundfiles/file_paths.h"
#include "soundfiles/wave_reader.h"

namespace quenor {

namespace {

// The fundamental alone: what a file that cannot be read plays.
constexpr HarmonicLevels SINE_LEVELS = {1};

}  // namespace

namespace {

// An open that failed because the name is not there, as opposed to a file that is there and
// cannot be used.
bool isAbsent(const WaveSamples& read) {
  return read.problem == WaveProblem::CannotOpen &&
         (read.errorNumber == ENOENT || read.errorNumber == ENOTDIR);
}

// The name after the last "/", "\" or ":".
std::string_view lastName(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

void NamedSoundFiles::add(const std::string& name, std::vector<uint8_t> bytes) {
  for (auto& file : files_)
    if (file.first == name) {
      file.second = std::move(bytes);
      return;
    }
  files_.emplace_back(name, std::move(bytes));
}

const std::vector<uint8_t>* NamedSoundFiles::find(const std::string& path) const {
  for (const auto& file : files_)
    if (file.first == path) return &file.second;
  for (const auto& file : files_)
    if (equalsIgnoringCase(lastName(file.first), lastName(path))) return &file.second;
  return nullptr;
}

LoadedSamples loadSamples(const std::string& path, const std::string& presetPath,
                          const NamedSoundFiles* named) {
  LoadedSamples loaded;
  const std::vector<uint8_t>* given = named ? named->find(path) : nullptr;
  WaveSamples read =
      given ? readWaveSamples(std::span<const uint8_t>(*given)) : readWaveSamples(path);
  std::string tried = path;
  if (!given && !read.loaded() && !read.fileUnusable()) {
    const std::string near = nearPresetPath(path, presetPath);
    WaveSamples again = readWaveSamples(near);
    if (again.loaded() || !isAbsent(again) || isAbsent(read)) {
      read = std::move(again);
      tried = near;
    }
  }
  if (!read.loaded()) {
    errorBox("Error", "Unable to load .WAV %s", path.c_str());
    loaded.failure = {tried, waveProblemText(read)};
    return loaded;
  }
  loaded.samples = std::move(read.samples);
  loaded.count = read.count;
  loaded.rate = read.format.nSamplesPerSec;
  return loaded;
}

HarmonicLevels loadHarmonicLevels(const std::string& path, const std::string& presetPath,
                                  SoundFileFailure* failure, const NamedSoundFiles* named) {
  HarmonicLevels levels = SINE_LEVELS;
  int errorNumber = 0;
  std::string tried = path;
  const std::vector<uint8_t>* given = named ? named->find(path) : nullptr;
  OscillatorFileStatus status;
  if (given) {
    const auto parsed = parseOscillatorFile(*given);
    if (parsed) levels = *parsed;
    status = parsed ? OscillatorFileStatus::Ok : OscillatorFileStatus::Invalid;
  } else {
    status = readOscillatorFile(path, levels, errorNumber);
  }
  if (status == OscillatorFileStatus::CannotOpen) {
    // The fallback next to the preset usually just is not there: then the reason the named
    // file could not be opened (a folder, no permission) is the one worth showing.
    const int firstError = errorNumber;
    const std::string near = nearPresetPath(path, presetPath);
    status = readOscillatorFile(near, levels, errorNumber);
    if (status == OscillatorFileStatus::CannotOpen && firstError != ENOENT && firstError != ENOTDIR)
      errorNumber = firstError;
    else
      tried = near;
  }
  std::string reason;
  if (status == OscillatorFileStatus::CannotOpen) {
    reason = systemErrorText(errorNumber);
    errorBox("Error", "%s: %s", path.c_str(), reason.c_str());
  } else if (status == OscillatorFileStatus::Invalid) {
    reason = "invalid .OSC file";
    errorBox("Error", "%s: invalid .OSC file", path.c_str());
  }
  if (failure && !reason.empty()) *failure = {tried, reason};
  return levels;
}

}  // namespace quenor
