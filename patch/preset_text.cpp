/*
 * Turns a byte sequence into a single line of printable text and back. Writing caps the input,
 * packs it behind its own length and spells the result in base64 after a prefix and version.
 * Reading undoes those steps in reverse, and the first check that fails decides the problem
 * reported. The character table for reading is built from the writer's alphabet at compile time,
 * so the two directions cannot disagree.
 */
#include "patch/preset_text.h"

#include <algorithm>
#include <array>

namespace quenor {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// A run is stored as its length less one in a single byte, so 256 is the most one pair can hold. A
// run of 300 zeros becomes two pairs: 0, 255 and 0, 43.
constexpr std::size_t LONGEST_ZERO_RUN = 256;

// A character's six bits, or -1 for one that is not in the alphabet.
constexpr std::array<int8_t, 256> sextets() {
  std::array<int8_t, 256> table{};
  table.fill(-1);
  // Stops at 64 because the array also holds the terminating NUL, which must stay -1.
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(ALPHABET[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> SEXTETS = sextets();

// The bytes 1 0 0 0 5 pack to 5 0, 1, 0 2, 5. The length keeps only 16 bits, so the caller must
// cut longer input first. A lone zero grows to two bytes, so the reserved size is only an
// estimate.
std::vector<uint8_t> pack(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out;
  out.reserve(bytes.size() / 2 + 2);
  out.push_back(static_cast<uint8_t>(bytes.size()));
  out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] != 0) {
      out.push_back(bytes[i++]);
      continue;
    }
    std::size_t run = 1;
    while (run < LONGEST_ZERO_RUN && i + run < bytes.size() && bytes[i + run] == 0) ++run;
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(run - 1));
    i += run;
  }
  return out;
}

// The bytes of a packing; false when they are not the length it gives.
bool unpack(std::span<const uint8_t> packed, std::vector<uint8_t>& bytes) {
  if (packed.size() < 2) return false;
  const std::size_t length = packed[0] | (static_cast<std::size_t>(packed[1]) << 8);
  bytes.clear();
  bytes.reserve(length);
  for (std::size_t i = 2; i < packed.size(); ++i) {
    if (packed[i] != 0) {
      bytes.push_back(packed[i]);
    } else {
      // Steps onto the run byte here; the loop's own increment then passes it.
      if (++i == packed.size()) return false;  // a run cut before its length
      bytes.insert(bytes.end(), static_cast<std::size_t>(packed[i]) + 1, 0);
    }
    // Checked after every step, so the output never grows more than one run past the stated
    // length.
    if (bytes.size() > length) return false;
  }
  return bytes.size() == length;
}

std::string toBase64(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out += ALPHABET[(v >> shift) & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left == 1) {
    // Placed at the top of the 24 bits, so the second character ends in four zero bits, which the
    // reader insists on.
    const uint32_t v = bytes[i] << 16;
    for (int shift : {18, 12}) out += ALPHABET[(v >> shift) & 63];
  } else if (left == 2) {
    const uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    for (int shift : {18, 12, 6}) out += ALPHABET[(v >> shift) & 63];
  }
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string presetText(std::span<const uint8_t> preset) {
  const auto bytes = preset.first(std::min(preset.size(), PRESET_TEXT_MAX_BYTES));
  return std::string(PRESET_TEXT_PREFIX) + std::to_string(PRESET_TEXT_VERSION) + ":" +
         toBase64(pack(bytes));
}

bool isPresetText(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text.starts_with(PRESET_TEXT_PREFIX);
}

PresetTextReading readPresetText(std::string_view text) {
  PresetTextReading r;
  std::size_t start = 0, end = text.size();
  while (start < end && isBlank(text[start])) ++start;
  while (end > start && isBlank(text[end - 1])) --end;
  std::string_view rest = text.substr(start, end - start);

  if (!rest.starts_with(PRESET_TEXT_PREFIX)) {
    r.problem = PresetTextProblem::WrongPrefix;
    return r;
  }
  rest.remove_prefix(PRESET_TEXT_PREFIX.size());
  const std::size_t colon = rest.find(':');
  const std::string_view version = rest.substr(0, colon);
  // Also rejects a missing colon before its position is used below. A leading zero makes the
  // prefix wrong, so "01" is not taken for a later version.
  const bool number = colon != std::string_view::npos && !version.empty() &&
                      version.find_first_not_of("0123456789") == std::string_view::npos &&
                      version.front() != '0';
  if (!number) {
    r.problem = PresetTextProblem::WrongPrefix;
    return r;
  }
  // Compared as text, so a version of any number of digits cannot overflow.
  if (version != std::to_string(PRESET_TEXT_VERSION)) {
    r.problem = PresetTextProblem::LaterVersion;
    r.version = std::string(version);
    return r;
  }
  // Counted in the caller's text, leading blanks included: with two blanks before "quenor:1:" the
  // body starts at 11.
  const std::size_t bodyStart = start + PRESET_TEXT_PREFIX.size() + colon + 1;
  const std::string_view body = rest.substr(colon + 1);

  std::vector<uint8_t> packed;
  packed.reserve(body.size() * 3 / 4);
  uint32_t bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const int v = SEXTETS[static_cast<uint8_t>(body[i])];
    if (v < 0) {
      r.problem = PresetTextProblem::BadCharacter;
      r.position = bodyStart + i;
      return r;
    }
    bits = (bits << 6) | static_cast<uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      packed.push_back(static_cast<uint8_t>(bits >> held));
      // Drops the bits already written out, so the final check sees only leftovers. Over four
      // characters held goes 6, 4, 2, 0.
      bits &= (1u << held) - 1;
    }
  }
  // A whole text ends on a byte: six bits left over, or set bits after the last byte, are a
  // text cut or lengthened by a character.
  if (held >= 6 || bits != 0 || !unpack(packed, r.bytes)) {
    r.problem = PresetTextProblem::WrongLength;
    // Unpacking may have filled part of the bytes before it failed.
    r.bytes.clear();
    return r;
  }
  return r;
}

std::string presetTextProblemText(const PresetTextReading& reading) {
  const std::string head =
      std::string(PRESET_TEXT_PREFIX) + std::to_string(PRESET_TEXT_VERSION) + ":";
  switch (reading.problem) {
    case PresetTextProblem::None:
      return "";
    case PresetTextProblem::WrongPrefix:
      return "not a preset text: it does not start with " + head;
    case PresetTextProblem::LaterVersion:
      return "the preset text is from a later version of Quenor (" +
             std::string(PRESET_TEXT_PREFIX) + reading.version + ":)";
    case PresetTextProblem::BadCharacter:
      // Positions count from 0 inside the reading but from 1 in the message.
      return "the preset text holds a character that no preset text has, at position " +
             std::to_string(reading.position + 1);
    case PresetTextProblem::WrongLength:
      return "the preset text is cut or lengthened: its bytes are not the length it gives";
  }
  return "";
}

}  // namespace quenor
