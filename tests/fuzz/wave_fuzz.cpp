// libFuzzer target: a WAV file's bytes through readWaveSamples, the reader the program uses
// (the walk, then the data converted as it is read), checked against the two-step read of the
// same bytes (loadWaveBytes, then toEngineSamples), and a SampleOscillator on the samples,
// ticked at a rate taken from the input.
//
// Checked beyond "no crash": both reads agree on whether the file loads and on every sample, a
// loaded block never claims more data than the input holds, the sample count follows the
// declared (nBlockAlign, nChannels) pair exactly, and no source passes the sample limit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "base/byte_io.h"
#include "engine/sample_oscillator.h"
#include "soundfiles/wave_reader.h"

namespace {

// Samples a supported layout yields from a data chunk of `bytes` bytes; -1 for a refused one.
int64_t expectedCount(const quenor::PCMWAVEFORMAT& f, uint32_t bytes) {
  if (f.nBlockAlign == 2 && f.nChannels == 1) return bytes / 2;
  if (f.nBlockAlign == 1 && f.nChannels == 1) return bytes & ~1u;
  if (f.nBlockAlign == 4 && f.nChannels == 2) return bytes / 4;
  if (f.nBlockAlign == 2 && f.nChannels == 2) return bytes / 2;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quenor;
  static volatile uint32_t mix;
  const std::span<const uint8_t> input(data, size);
  WaveSamples read = readWaveSamples(input);

  PCMWAVEFORMAT format;
  uint32_t length = 0;
  SampleBlock block = loadWaveBytes(input, format, length);
  uint32_t count = 0;
  if (block) {
    if (length > size) __builtin_trap();
    count = length;
    block = toEngineSamples(std::move(block), format, count);
    const int64_t expected = expectedCount(format, length);
    if (static_cast<bool>(block) != (expected >= 0)) __builtin_trap();
    if (block && count != expected) __builtin_trap();
  }
  if (read.loaded() != static_cast<bool>(block)) __builtin_trap();
  if (read.loaded()) {
    if (read.count != count || read.count > MAX_SOURCE_SAMPLES) __builtin_trap();
    if (std::memcmp(read.samples.get(), block.get(), 2 * static_cast<std::size_t>(count)) != 0)
      __builtin_trap();
    for (uint32_t i = 0; i < count; ++i) mix = mix + getU16(read.samples.get() + 2 * i);
  } else if (waveProblemText(read).empty()) {
    __builtin_trap();  // every refusal has its reason
  }

  // The oscillator's "Frq:" value and a modulation sweep come from the last bytes of the input.
  const int16_t rateOffset = size >= 2 ? static_cast<int16_t>(getU16(data + size - 2)) : 0;
  const int16_t sweep = size >= 4 ? static_cast<int16_t>(getU16(data + size - 4)) : 0;
  SampleOscillator osc(std::move(read.samples), read.count, read.format.nSamplesPerSec, rateOffset,
                       FULL_GAIN);
  for (int i = 0; i < 300; ++i) {
    if (i % 50 == 0) osc.modulate(static_cast<int16_t>(sweep * (i / 50)));
    mix = mix + osc.tick(0);
    if (osc.count() > 0 && !(osc.position() >= 0 && osc.position() < osc.count())) __builtin_trap();
  }
  return 0;
}
