// Make's side of the sound files an oscillator set to File names: each is looked for as named,
// then next to the preset, read, and reported in an "Error" box when it cannot be used. The
// stages themselves take only the data.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/sample_block.h"
#include "soundfiles/oscillator_file.h"

namespace quenor {

// Why a named sound file could not be used: the file as last tried and the reason.
struct SoundFileFailure {
  std::string path;
  std::string reason;  // the system's error text, or what is wrong with the file
};

// Sound files a host hands over as bytes under their names, in place of files to read (a host
// without a file system, a game's packed assets).
class NamedSoundFiles {
 public:
  // Adds the file, or replaces the one of the same name.
  void add(const std::string& name, std::vector<uint8_t> bytes);
  // The bytes for a name as a File oscillator gives it: the file of that very name, else the
  // one whose last name (after the last "/", "\" or ":") is the same ignoring case; null when
  // there is none.
  const std::vector<uint8_t>* find(const std::string& path) const;
  bool empty() const { return files_.empty(); }

 private:
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
};

// The samples of a .WAV file as engine samples, for a SampleOscillator.
struct LoadedSamples {
  SampleBlock samples;       // empty when the file could not be loaded or converted
  uint32_t count = 0;        // engine samples in the block
  uint32_t rate = 0;         // the file's nSamplesPerSec
  SoundFileFailure failure;  // set when the block is empty
};

// Loads path, or nearPresetPath(path, presetPath) when path cannot be read (a file at path that
// is read but holds an unknown layout or too many samples is not looked for elsewhere). A file
// that cannot be loaded or converted is reported ("Unable to load .WAV <path>") and gives an
// empty block; failure then names the path tried last, unless that one does not exist and the
// one before it does (the existing file's problem is the one worth naming), and its reason.
// A name that named has is read from its bytes alone.
LoadedSamples loadSamples(const std::string& path, const std::string& presetPath,
                          const NamedSoundFiles* named = nullptr);

// The harmonic levels of the .OSC file at path, or at nearPresetPath(path, presetPath) when path
// cannot be opened. An unreadable or invalid file is reported and gives the fundamental alone
// (a sine); failure, when given, is then set as for loadSamples. A name that named has is read
// from its bytes alone.
HarmonicLevels loadHarmonicLevels(const std::string& path, const std::string& presetPath,
                                  SoundFileFailure* failure = nullptr,
                                  const NamedSoundFiles* named = nullptr);

}  // namespace quenor
