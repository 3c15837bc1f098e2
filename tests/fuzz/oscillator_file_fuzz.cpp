// libFuzzer target: an .OSC file image through parseOscillatorFile, the parser behind
// readOscillatorFile (Make's .OSC loading and the designer's Load), then a
// HarmonicOscillator built from whatever levels resulted and ticked for a while. The levels are
// unbounded: any 16-bit value, negative sums included.
//
// Bytes after the 36th are ignored by the parser; the harness takes the oscillator's flags,
// pitch and a modulation sweep from them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/byte_io.h"
#include "engine/harmonic_oscillator.h"
#include "soundfiles/oscillator_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quenor;
  const std::span<const uint8_t> bytes(data, size);
  const auto parsed = parseOscillatorFile(bytes);
  const bool valid =
      size >= OSCILLATOR_FILE_SIZE && data[0] == 'O' && data[1] == 'S' && data[2] == 'C';
  if (parsed.has_value() != valid) __builtin_trap();

  // A file that cannot be used plays the fundamental alone, as the oscillator's fallback does.
  HarmonicLevels levels = {1};
  if (parsed) {
    levels = *parsed;
    const auto rewritten = encodeOscillatorFile(levels);
    if (rewritten.size() != OSCILLATOR_FILE_SIZE) __builtin_trap();
    if (parseOscillatorFile(rewritten) != parsed) __builtin_trap();
  }

  ByteReader tail(size > OSCILLATOR_FILE_SIZE ? bytes.subspan(OSCILLATOR_FILE_SIZE)
                                              : std::span<const uint8_t>());
  const uint8_t flags = static_cast<uint8_t>(tail.u16());
  const uint16_t pitch = tail.ok() ? tail.u16() : 6000;
  const int16_t sweep = tail.s16();
  HarmonicOscillator osc(pitch, FULL_GAIN, levels, flags & 1, flags & 2, flags & 4);
  static volatile uint32_t mix;
  for (int i = 0; i < 512; ++i) {
    if (i % 64 == 0) osc.modulate(static_cast<int16_t>(sweep * (i / 64)));
    mix = mix + osc.tick(0);
  }
  return 0;
}
