// Writes the seed corpora of the fuzz targets from valid files and a few odd ones:
//   quenor_seed_corpus DIR
// fills DIR/preset_fuzz, DIR/oscillator_file_fuzz, DIR/wave_fuzz, DIR/wave_file_fuzz,
// DIR/make_fuzz and DIR/encode_fuzz (created when
// missing; files of the same name are replaced, anything else in them is kept). Presets and
// oscillator files come from the program's own writers, so a seed is exactly what Quenor saves.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/ids.h"
#include "engine/table_oscillators.h"
#include "patch/preset_file.h"
#include "patch/synth.h"
#include "soundfiles/oscillator_file.h"
#include "tests/support/test_patches.h"
#include "tests/support/wave_bytes.h"

namespace {

using namespace quenor;
using testing::waveBytes;
using testing::WaveSpec;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

bool failed = false;

void put(const fs::path& folder, const std::string& name, const Bytes& bytes) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
    failed = true;
  }
}

// ---- Patches: the fresh one and variants that between them build every kind of stage.

Patch noiseAndFiles() {
  Patch p;
  p.oscillators[0].waveform = wave::NOISE;
  p.oscillators[0].detune = 1;
  p.oscillators[1].mute = 0;
  p.oscillators[1].waveform = wave::FILE;
  p.oscillators[1].setPath("C:\\SOUNDS\\BELL.WAV");
  p.oscillators[2].mute = 0;
  p.oscillators[2].waveform = wave::FILE;
  p.oscillators[2].setPath("organ.osc");
  p.oscillators[LFO].waveform = wave::NOISE;
  p.oscillators[LFO].frequency = 3000;
  p.filter.lowHigh = 128;
  p.filter.bandMix = 128;
  p.effect = effect::FLANGE;
  return p;
}

// Values the controls never produce: what an old or damaged file may hold.
Patch outOfRange() {
  Patch p;
  for (int k = 0; k < 4; ++k) {
    OscillatorSettings& o = p.oscillators[k];
    o.mute = 0;
    o.pulseWidth = static_cast<int16_t>(k == 0 ? 32767 : -32768);
    o.frequency = static_cast<int16_t>(k == 3 ? -32768 : 30000);
    o.amplitude = static_cast<uint16_t>(65535 - k);
    o.waveform = static_cast<int16_t>(k == 3 ? 4 : (k == 2 ? 7 : 0));
    o.lfoDepth = 32767;
    o.envDepth = -32768;
  }
  for (EnvelopeSettings& e : p.envelopes) {
    e.time = {-1, 2000, -32768, 5, 0};
    e.level = {-1, 32767, 255, -255, 1};
    e.likeAmp = 2;
  }
  p.filter = FilterSettings{-1, 32767, 32767, 32767, -32768, -32768, 32767};
  p.baseNote = -1;
  p.effect = 3099;
  p.optimiseAmp = 1;
  return p;
}

// The Make input: the record block, the ten words, the render-length selector.
Bytes makeInput(const Patch& p, uint8_t selector) {
  const auto block = p.encodeRecordBlock();
  Bytes b(block.begin(), block.end());
  ByteWriter w(b);
  for (int16_t word : {p.baseNote, p.outputRate, p.stereo, p.sixteenBit, p.filterPosition,
                       p.reserved, p.effect, p.boostAmp, p.lengthX2, p.optimiseAmp})
    w.s16(word);
  b.push_back(selector);
  return b;
}

// ---- WAV files, byte by byte.

WaveSpec layout(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits, Bytes data) {
  WaveSpec w;
  w.channels = channels;
  w.rate = rate;
  w.blockAlign = blockAlign;
  w.bits = bits;
  w.data = std::move(data);
  return w;
}

Bytes ramp(std::size_t n, unsigned step) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * step + 3);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path presets = root / "preset_fuzz", oscs = root / "oscillator_file_fuzz",
                 waves = root / "wave_fuzz", makes = root / "make_fuzz";
  std::error_code ec;
  for (const fs::path& f : {presets, oscs, waves, makes}) fs::create_directories(f, ec);

  // Presets: what savePreset writes, the older versions at their own lengths, and refusals.
  const Patch patches[] = {Patch(), testing::everythingOn(), testing::heaviestPatch(),
                           noiseAndFiles(), outOfRange()};
  const char* names[] = {"fresh", "every-stage", "heaviest", "noise-files", "out-of-range"};
  for (int i = 0; i < 5; ++i) {
    const Bytes image = encodePreset(patches[i]);
    put(presets, std::string(names[i]) + ".syn", image);
    put(makes, std::string(names[i]) + "-2048", makeInput(patches[i], 0));
    put(makes, std::string(names[i]) + "-12000", makeInput(patches[i], 1));
  }
  put(makes, "fresh-1", makeInput(Patch(), 2));
  put(makes, "fresh-40", makeInput(Patch(), 3));
  Patch longPath;
  longPath.oscillators[0].waveform = wave::FILE;
  longPath.oscillators[0].filePath.fill('W');
  put(makes, "path-without-nul", makeInput(longPath, 0));

  // Make inputs whose File oscillators name the sound files make_fuzz keeps beside its presets,
  // as a preset from the old platform names them, and the names Make plays nothing for.
  const char* const soundNames[][3] = {
      {"C:\\SOUNDS\\BELL.WAV", "ORGAN.OSC", "mono8.wav"},
      {"stereo16.wav", "STEREO8.WAV", "zero.osc"},
      {"single.wav", "empty.wav", "wild.osc"},
      {"deep.wav", "past.wav", "bad.osc"},
      {"junk.wav", "folder.wav", "fifo.wav"},
      {"NA", "X.SYN", "missing.osc"},
  };
  int set = 0;
  for (const auto& three : soundNames) {
    Patch files;
    for (int k = 0; k < 3; ++k) {
      files.oscillators[k].mute = 0;
      files.oscillators[k].waveform = wave::FILE;
      files.oscillators[k].setPath(three[k]);
      files.oscillators[k].frequency = static_cast<int16_t>(k * 700 - 600);
      files.oscillators[k].lfoDepth = static_cast<int16_t>(k * 40);
    }
    put(makes, "sound-files-" + std::to_string(set++), makeInput(files, 0));
  }

  Bytes image = encodePreset(testing::everythingOn());
  auto versioned = [&](int16_t major, int16_t minor, std::size_t size) {
    Bytes b = image;
    putU16(&b[5], static_cast<uint16_t>(major));
    putU16(&b[7], static_cast<uint16_t>(minor));
    b.resize(size);
    return b;
  };
  put(presets, "v1.0-983.syn", versioned(1, 0, 983));
  put(presets, "v1.1-987.syn", versioned(1, 1, 987));
  put(presets, "v0.2.syn", versioned(0, 2, 989));
  put(presets, "v1.3.syn", versioned(1, 3, 989));
  put(presets, "v2.0.syn", versioned(2, 0, 989));
  put(presets, "short-100.syn", versioned(1, 2, 100));
  put(presets, "short-980.syn", versioned(1, 2, 980));
  Bytes wrong = image;
  wrong[4] = 'X';
  put(presets, "wrong-magic.syn", wrong);

  // Oscillator files: the designer's own, the odd lengths and tags, levels far out of range.
  HarmonicLevels levels[] = {{1},
                             {50, 50},
                             {99, 0, 33, 0, 20, 0, 14, 0, 11, 0, 9, 0, 8, 0, 7, 0},
                             {-32768, 32767, -1, 1},
                             {}};
  for (int i = 0; i < 5; ++i)
    put(oscs, "levels-" + std::to_string(i) + ".osc", encodeOscillatorFile(levels[i]));
  Bytes osc = encodeOscillatorFile(levels[2]);
  put(oscs, "short-35.osc", Bytes(osc.begin(), osc.begin() + 35));
  Bytes longer = osc;
  longer.insert(longer.end(), {3, 0, 0x70, 0x17, 0x10, 0x00});  // flags, pitch, sweep
  put(oscs, "long-42.osc", longer);
  Bytes tagX = osc;
  tagX[3] = 'X';
  put(oscs, "tag-oscx.osc", tagX);
  Bytes notOsc = osc;
  notOsc[0] = 'W';
  put(oscs, "wrong-tag.osc", notOsc);

  // WAV files: each supported layout, the refused ones, and the header oddities the walk meets.
  put(waves, "mono16.wav", waveBytes(layout(1, 22050, 2, 16, ramp(64, 37))));
  put(waves, "mono8-odd.wav", waveBytes(layout(1, 11025, 1, 8, ramp(33, 7))));
  put(waves, "stereo16.wav", waveBytes(layout(2, 44100, 4, 16, ramp(64, 91))));
  put(waves, "stereo8.wav", waveBytes(layout(2, 8000, 2, 8, ramp(32, 5))));
  put(waves, "mono24.wav", waveBytes(layout(1, 44100, 3, 24, ramp(30, 11))));
  put(waves, "stereo24.wav", waveBytes(layout(2, 44100, 6, 24, ramp(36, 13))));
  put(waves, "no-channels.wav", waveBytes(layout(0, 44100, 2, 16, ramp(16, 3))));
  {
    WaveSpec w = layout(1, 22050, 2, 16, ramp(16, 9));
    w.listChunk = true;
    put(waves, "list-chunk.wav", waveBytes(w));
  }
  {
    WaveSpec w = layout(2, 22050, 4, 16, ramp(16, 9));
    w.fmtExtra = 2;
    put(waves, "fmt-18.wav", waveBytes(w));
  }
  put(waves, "empty-data.wav", waveBytes(layout(1, 22050, 2, 16, {})));
  put(waves, "single-sample.wav", waveBytes(layout(1, 44100, 2, 16, {0x00, 0x80})));
  {
    WaveSpec w = layout(1, 22050, 2, 16, ramp(16, 9));
    w.dataTag = false;
    put(waves, "no-data-tag.wav", waveBytes(w));
  }
  {
    WaveSpec w = layout(1, 22050, 2, 16, ramp(16, 9));
    w.declaredLength = 0xFFFFFFF0;
    put(waves, "beyond-file.wav", waveBytes(w));
    w.declaredLength = 17;
    put(waves, "one-short.wav", waveBytes(w));
  }
  put(waves, "rate-zero.wav", waveBytes(layout(1, 0, 2, 16, ramp(16, 9))));
  put(waves, "rate-huge.wav", waveBytes(layout(1, 0xFFFFFFFF, 2, 16, ramp(16, 9))));
  Bytes cut = waveBytes(layout(1, 22050, 2, 16, ramp(16, 9)));
  cut.resize(30);
  put(waves, "cut-in-format.wav", cut);

  // The file-backed reader starts from the same files.
  const fs::path waveFiles = root / "wave_file_fuzz";
  fs::create_directories(waveFiles, ec);
  for (const auto& e : fs::directory_iterator(waves, ec))
    if (e.path().extension() == ".wav" &&
        !fs::copy_file(e.path(), waveFiles / e.path().filename(),
                       fs::copy_options::overwrite_existing, ec)) {
      std::fprintf(stderr, "cannot write %s\n", (waveFiles / e.path().filename()).c_str());
      failed = true;
    }

  // quenor-encode's input: each WAV file after a byte that chooses the format and the quality.
  const fs::path encodes = root / "encode_fuzz";
  fs::create_directories(encodes, ec);
  uint8_t choice = 0;
  for (const auto& e : fs::directory_iterator(waves, ec)) {
    if (e.path().extension() != ".wav") continue;
    std::ifstream in(e.path(), std::ios::binary);
    Bytes bytes = {choice};
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), {});
    put(encodes, e.path().filename().string(), bytes);
    choice = static_cast<uint8_t>(choice + 5);  // every format in turn, the quality moving on
  }

  return failed ? 1 : 0;
}
