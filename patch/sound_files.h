// Make's side of the sound files an oscillator set to File names: each is looked for as named,
// then next to the preset, read, and reported in an "Error" box when it cannot be used. The
// stages themselves take only the data.
#pragma once

#include <cstdint>
#include <string>

#include "base/sample_block.h"
#include "soundfiles/oscillator_file.h"

namespace quenor {

// The samples of a .WAV file as engine samples, for a SampleOscillator.
struct LoadedSamples {
  SampleBlock samples;  // empty when the file could not be loaded or converted
  uint32_t count = 0;   // engine samples in the block
  uint32_t rate = 0;    // the file's nSamplesPerSec
};

// Loads path, or nearPresetPath(path, presetPath) when path gives no block. A file that cannot
// be loaded or converted is reported ("Unable to load .WAV <path>") and gives an empty block.
LoadedSamples loadSamples(const std::string& path, const std::string& presetPath);

// The harmonic levels of the .OSC file at path, or at nearPresetPath(path, presetPath) when path
// cannot be opened. An unreadable or invalid file is reported and gives the fundamental alone
// (a sine).
HarmonicLevels loadHarmonicLevels(const std::string& path, const std::string& presetPath);

}  // namespace quenor
