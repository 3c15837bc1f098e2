/*
 * Converts oscillator levels to and from their file image; the path functions only add file access
 * around the parse and encode pair, which alone knows the format.
 */
#include "soundfiles/oscillator_file.h"

#include "base/byte_io.h"
#include "soundfiles/file_io.h"

namespace quenor {

std::optional<HarmonicLevels> parseOscillatorFile(std::span<const uint8_t> bytes) {
  if (bytes.size() < OSCILLATOR_FILE_SIZE) return std::nullopt;
  if (bytes[0] != 'O' || bytes[1] != 'S' || bytes[2] != 'C') return std::nullopt;
  // The size check above makes this view valid; the 4 skipped bytes and 16 two-byte reads use it
  // up exactly.
  ByteReader reader(bytes.first(OSCILLATOR_FILE_SIZE));
  reader.skip(4);
  HarmonicLevels levels{};
  for (int16_t& level : levels) level = reader.s16();
  return levels;
}

OscillatorFileStatus readOscillatorFile(const std::string& path, HarmonicLevels& levels,
                                        int& errorNumber) {
  // A shorter file still comes back as bytes here, and the parser then rejects it.
  const auto bytes = readFileBytes(path, OSCILLATOR_FILE_SIZE, errorNumber);
  if (!bytes) return OscillatorFileStatus::CannotOpen;
  errorNumber = 0;
  const auto parsed = parseOscillatorFile(*bytes);
  if (!parsed) return OscillatorFileStatus::Invalid;
  levels = *parsed;
  return OscillatorFileStatus::Ok;
}

std::vector<uint8_t> encodeOscillatorFile(const HarmonicLevels& levels) {
  std::vector<uint8_t> bytes;
  bytes.reserve(OSCILLATOR_FILE_SIZE);
  ByteWriter writer(bytes);
  writer.text("OSC ");
  for (int16_t level : levels) writer.s16(level);
  return bytes;
}

bool writeOscillatorFile(const std::string& path, const HarmonicLevels& levels, int& errorNumber) {
  // Without a batch, a regular file and its folder are synced before this returns true.
  return replaceFile(path, encodeOscillatorFile(levels), errorNumber);
}

}  // namespace quenor
