// The .OSC oscillator file: "OSC " and the 16 harmonic levels of a custom oscillator, 36 bytes,
// little-endian. Written by the custom oscillator designer, read by it and by the
// HarmonicOscillator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quenor {

// Signed levels, harmonic 1 first. The designer writes 0 ... 99; a reader takes any value.
using HarmonicLevels = std::array<int16_t, 16>;

constexpr std::size_t OSCILLATOR_FILE_SIZE = 36;  // 4 tag bytes and 16 x 2 level bytes

// Valid when at least 36 bytes are given and the first three are "OSC"; the fourth byte is not
// examined and anything after the 36th byte is ignored.
std::optional<HarmonicLevels> parseOscillatorFile(std::span<const uint8_t> bytes);

enum class OscillatorFileStatus {
  Ok,
  CannotOpen,  // the file could not be opened or read: errorNumber holds the reason
  Invalid,     // read, but shorter than 36 bytes or not starting with "OSC" (errorNumber 0)
};

// Reads at most the first 36 bytes of path. levels is changed only when the file is valid.
OscillatorFileStatus readOscillatorFile(const std::string& path, HarmonicLevels& levels,
                                        int& errorNumber);

// The 36 bytes of a file holding levels.
std::vector<uint8_t> encodeOscillatorFile(const HarmonicLevels& levels);

// Replaces path (or creates it) with the 36 bytes; an existing file survives a failed write.
bool writeOscillatorFile(const std::string& path, const HarmonicLevels& levels, int& errorNumber);

}  // namespace quenor
