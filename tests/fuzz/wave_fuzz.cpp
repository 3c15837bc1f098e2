// libFuzzer target: a WAV file through the reader the SampleOscillator uses. The reader works on
// paths, so each input is written once to a private file (in /dev/shm when there is one), then:
// loadWaveFile and toEngineSamples for whatever layout the bytes declare, readWaveData into a
// small block, and a SampleOscillator built on the same file and ticked at a rate taken from the
// input.
//
// Checked beyond "no crash": a loaded block never claims more data than the file holds, the
// sample count follows the declared (nBlockAlign, nChannels) pair exactly, and readWaveData
// agrees with loadWaveFile about the declared length.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/byte_io.h"
#include "engine/renderer.h"
#include "engine/sample_oscillator.h"
#include "soundfiles/wave_reader.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
  std::string file;        // where each input is written
  std::string presetPath;  // a preset in an empty folder: the fallback lookup finds nothing
  Scratch() {
    std::error_code ec;
    const fs::path root =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = root / ("quenor-wave-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(folder / "empty", ec);
    file = (folder / "input.wav").string();
    presetPath = (folder / "empty" / "p.SYN").string();
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(fs::path(file).parent_path(), ec);
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

bool writeInput(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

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
  const Scratch& s = scratch();
  if (!writeInput(s.file, data, size)) __builtin_trap();

  static volatile uint32_t mix;
  PCMWAVEFORMAT format;
  uint32_t length = 0;
  SampleBlock block = loadWaveFile(s.file, format, length);
  const bool loaded = static_cast<bool>(block);
  if (loaded) {
    if (length > size) __builtin_trap();
    uint32_t count = length;
    block = toEngineSamples(std::move(block), format, count);
    const int64_t expected = expectedCount(format, length);
    if (static_cast<bool>(block) != (expected >= 0)) __builtin_trap();
    if (block && count != expected) __builtin_trap();
    for (uint32_t i = 0; block && i < count; ++i) mix = mix + getU16(block.get() + 2 * i);
  }

  uint8_t small[64];
  PCMWAVEFORMAT again;
  const uint32_t declared = readWaveData(s.file, again, small, sizeof small);
  if (loaded && declared != length) __builtin_trap();

  // The SampleOscillator loads the file itself; its "Frq:" value and a modulation sweep come
  // from the last bytes of the input.
  const int16_t rateOffset = size >= 2 ? static_cast<int16_t>(getU16(data + size - 2)) : 0;
  const int16_t sweep = size >= 4 ? static_cast<int16_t>(getU16(data + size - 4)) : 0;
  SampleOscillator osc(s.file, rateOffset, FULL_GAIN, s.presetPath);
  for (int i = 0; i < 300; ++i) {
    if (i % 50 == 0) osc.modulate(static_cast<int16_t>(sweep * (i / 50)));
    mix = mix + osc.tick(0);
    if (osc.count() > 0 && !(osc.position() >= 0 && osc.position() < osc.count())) __builtin_trap();
  }
  return 0;
}
