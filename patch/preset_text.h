// A preset as one line of text, for a chat message, an issue tracker or a URL fragment:
// "quenor:1:" and the URL-safe base64 (no padding) of the preset file's bytes packed. The packing
// is the bytes' length (two bytes, little-endian) and the bytes themselves with every run of 1 ...
// 256 zero bytes written as 0 and the run's length - 1, so the 200-byte file paths, mostly zeros,
// shrink to a few bytes: a 989-byte preset becomes some 300 characters, and the text gives back
// every byte of the file, whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenor {

inline constexpr std::string_view PRESET_TEXT_PREFIX = "quenor:";
constexpr int PRESET_TEXT_VERSION = 1;
// The longest preset a text holds (a text's length field counts 16 bits).
constexpr std::size_t PRESET_TEXT_MAX_BYTES = 65535;

// The text of a preset file's bytes (at most PRESET_TEXT_MAX_BYTES; more are cut there).
std::string presetText(std::span<const uint8_t> preset);

// Whether text is meant as a preset text (it starts with "quenor:"), right or wrong: a program
// that takes a preset's path or its text tells them apart by this.
bool isPresetText(std::string_view text);

// Why a text gave no preset.
enum class PresetTextProblem {
  None,
  WrongPrefix,   // it does not start with "quenor:", a version number and ":"
  LaterVersion,  // a version above PRESET_TEXT_VERSION
  BadCharacter,  // a character that URL-safe base64 has not
  WrongLength,   // cut or lengthened: its bytes are not the length it gives
};
struct PresetTextReading {
  PresetTextProblem problem = PresetTextProblem::None;
  std::vector<uint8_t> bytes;  // the preset file's bytes when there is no problem
  std::size_t position = 0;    // BadCharacter: where in the text (0 is its first character)
  std::string version;         // LaterVersion: the version the text gives
};
// Reads a text (blanks and line ends around it are ignored, none inside).
PresetTextReading readPresetText(std::string_view text);
// What is wrong, for a message: "not a preset text: it does not start with quenor:1:" ...
std::string presetTextProblemText(const PresetTextReading& reading);

}  // namespace quenor
