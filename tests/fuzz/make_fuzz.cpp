// libFuzzer target: a whole Make of an arbitrary Patch. The input is a 960-byte record block
// (Patch::decodeRecordBlock: a shorter input replaces only what it holds of a fresh Patch), the
// ten patch-level words in preset order, and one byte choosing the render length. Values from a
// file are not limited to the control ranges and reach Make unchanged, so every field may hold
// any 16-bit value here.
//
// The render length is capped through frameCapacity, which Make takes as its capacity and gives
// back at its end: 2048 frames mostly, 12000 to reach the echo passes (they need more than 11024
// frames), and 1 and 40 frames for the shortest sounds the doubling and the end fade handle.
//
// File names are reduced to their last component, so a .WAV or .OSC name opens relative to the
// working directory (scripts/fuzz.sh runs the target in an empty folder, where none is found)
// and then beside the preset, whose path is that of a private folder of sound files made at the
// first input: WAV files of every layout, an empty one, refused and damaged ones, a folder and a
// FIFO with WAV names, and .OSC files (a design, sixteen 0 levels, an invalid file). Names match
// them there in any case ("BELL.WAV" finds bell.wav), so the presets reach the WAV and .OSC
// sources and their fallbacks without opening arbitrary files. See soundFiles() for the names.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_io.h"
#include "engine/renderer.h"
#include "patch/synth.h"
#include "soundfiles/oscillator_file.h"
#include "tests/support/wave_bytes.h"

namespace {

using quenor::testing::waveBytes;
using quenor::testing::WaveSpec;
using Bytes = std::vector<uint8_t>;

WaveSpec wave(uint16_t channels, uint32_t rate, uint16_t blockAlign, std::size_t bytes) {
  WaveSpec w;
  w.channels = channels;
  w.rate = rate;
  w.blockAlign = blockAlign;
  w.bits = blockAlign / channels == 1 ? 8 : 16;
  w.data.resize(bytes);
  for (std::size_t i = 0; i < bytes; ++i) w.data[i] = static_cast<uint8_t>(i * 53 + 11);
  return w;
}

// The sound files the presets can name, by name.
std::vector<std::pair<std::string, Bytes>> soundFiles() {
  WaveSpec deep = wave(1, 44100, 3, 90);
  deep.bits = 24;
  WaveSpec past = wave(1, 22050, 2, 40);
  past.declaredLength = 4000;
  WaveSpec list = wave(2, 44100, 4, 400);
  list.listChunk = true;
  list.fmtExtra = 2;
  return {
      {"bell.wav", waveBytes(wave(1, 22050, 2, 600))},
      {"mono8.wav", waveBytes(wave(1, 11025, 1, 301))},
      {"stereo16.wav", waveBytes(list)},
      {"stereo8.wav", waveBytes(wave(2, 8000, 2, 200))},
      {"single.wav", waveBytes(wave(1, 44100, 2, 2))},
      {"empty.wav", waveBytes(wave(1, 44100, 2, 0))},
      {"deep.wav", waveBytes(deep)},
      {"past.wav", waveBytes(past)},
      {"junk.wav", Bytes{'R', 'I', 'F', 'F', 0, 0}},
      {"organ.osc", quenor::encodeOscillatorFile({99, 0, 33, 0, 20, 0, 14, 0, 11})},
      {"zero.osc", quenor::encodeOscillatorFile({})},
      {"wild.osc", quenor::encodeOscillatorFile({-32768, 32767, -1, 1})},
      {"bad.osc", Bytes{'O', 'S', 'C', ' ', 1}},
  };
}

// The private folder of sound files, removed at exit.
struct Sounds {
  std::string folder;
  std::vector<std::string> made;
  Sounds() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quenor-make-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) __builtin_trap();
    folder = pattern;
    for (const auto& [name, bytes] : soundFiles()) {
      const std::string path = folder + "/" + name;
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      if (!out) __builtin_trap();
      made.push_back(path);
    }
    if (::mkdir((folder + "/folder.wav").c_str(), 0700) != 0 ||
        ::mkfifo((folder + "/fifo.wav").c_str(), 0600) != 0)
      __builtin_trap();
  }
  ~Sounds() {
    for (const std::string& path : made) ::unlink(path.c_str());
    ::rmdir((folder + "/folder.wav").c_str());
    ::unlink((folder + "/fifo.wav").c_str());
    ::rmdir(folder.c_str());
  }
};

struct Engine {
  std::unique_ptr<quenor::SampleBuffer> buffer = std::make_unique<quenor::SampleBuffer>();
  quenor::Synth synth{buffer->bytes()};
};

constexpr uint32_t RENDER_FRAMES[4] = {2048, 12000, 1, 40};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quenor;
  static Sounds sounds;
  static Engine engine;
  Synth& synth = engine.synth;
  const std::span<const uint8_t> input(data, size);

  synth.patch = Patch();
  Patch& p = synth.patch;
  p.decodeRecordBlock(input.first(std::min(size, RECORD_BLOCK_BYTES)));
  for (OscillatorSettings& o : p.oscillators) {
    const std::string path = o.path();
    const auto cut = path.find_last_of('/');
    if (cut != std::string::npos) o.setPath(path.substr(cut + 1));
  }
  p.presetPath = sounds.folder + "/fuzz.syn";

  ByteReader words(size > RECORD_BLOCK_BYTES ? input.subspan(RECORD_BLOCK_BYTES)
                                             : std::span<const uint8_t>());
  for (int16_t* word : {&p.baseNote, &p.outputRate, &p.stereo, &p.sixteenBit, &p.filterPosition,
                        &p.reserved, &p.effect, &p.boostAmp, &p.lengthX2, &p.optimiseAmp}) {
    const int16_t v = words.s16();
    if (words.ok()) *word = v;
  }
  uint8_t selector = 0;
  words.bytes(&selector, 1);
  const uint32_t capacity = RENDER_FRAMES[selector & 3];

  Renderer& r = synth.renderer;
  r.frameCapacity = capacity;
  synth.make();

  if (r.frameCapacity != capacity) __builtin_trap();
  if (r.imageSize() > SAMPLE_BUFFER_BYTES) __builtin_trap();
  static volatile uint32_t mix;
  const uint32_t n = r.imageSize();
  for (uint32_t i = 0; i < n; i += 61) mix = mix + r.imageBase[i];
  return 0;
}
