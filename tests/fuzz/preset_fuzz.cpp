// libFuzzer target: a preset file image through readPreset, the step that Synth::loadPreset runs
// on the bytes it read, into a fresh Patch; then the Patch back out through encodePreset.
//
// Whatever the bytes, the Patch that results must write a 989-byte image that reads back
// completely into the same Patch: a loaded preset always saves and reloads unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "patch/preset_file.h"
#include "patch/synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quenor;
  Patch patch;
  const PresetReading reading = readPreset(std::span<const uint8_t>(data, size), patch);
  if (reading.result == PresetRead::Complete && size < PRESET_FILE_BYTES - 6) __builtin_trap();

  const std::vector<uint8_t> image = encodePreset(patch);
  if (image.size() != PRESET_FILE_BYTES) __builtin_trap();

  Patch again;
  if (readPreset(image, again).result != PresetRead::Complete) __builtin_trap();
  if (encodePreset(again) != image) __builtin_trap();
  return 0;
}
