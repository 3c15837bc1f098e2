// The preset file (.SYN): "SYNTH", the version, the Patch's 960-byte record block and its ten
// patch-level words, as bytes. Saving and loading with their prompts are Synth operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "patch/patch.h"

namespace quenor {

// Preset file layout: "SYNTH", major 1, minor 2, the record block, ten words: 989 bytes.
constexpr std::size_t PRESET_FILE_BYTES = 989;
constexpr int16_t VERSION_MAJOR = 1;
constexpr int16_t VERSION_MINOR = 2;

// The preset file image of a Patch, exactly as savePreset writes it.
std::vector<uint8_t> encodePreset(const Patch& patch);
// The caption of a window whose Patch is the preset file path: "Quenor - [path]".
std::string presetCaption(const std::string& path);

// What reading a preset file image into a Patch came to.
enum class PresetRead {
  Complete,
  ShortHeader,   // fewer than 9 bytes: the Patch is unchanged
  WrongMagic,    // not "SYNTH": unchanged
  LaterVersion,  // major above 1 or minor above 2: unchanged
  ShortBody,     // the file ended in the record block or the words: the Patch keeps what came
};
struct PresetReading {
  PresetRead result = PresetRead::ShortHeader;
  int16_t major = 0;
  int16_t minor = 0;
};
// Reads a preset file image into the Patch by the version rules: every word but the three
// output words replaces the Patch's value; 1.0 files clear Boost Amp and x2, files before 1.2
// set Opt Amp. The loader's own step, without its messages and its Make.
PresetReading readPreset(std::span<const uint8_t> file, Patch& patch);
// The loader's "Error" box for a reading that did not complete, the preset named by path ("File
// PATH is truncated."); nothing for a complete one.
void reportPresetReading(const PresetReading& reading, const std::string& path);

// The Patch becomes a sound of no preset file, as a roll makes it a new, unnamed sound:
// presetPath goes, so Save asks for a name and Export offers none. A File oscillator's sound
// file that was found only beside that preset is named by the absolute path it was found at (when
// that fits the 199 characters), so the sound stays as it was.
void forgetPresetFile(Patch& patch);

}  // namespace quenor
