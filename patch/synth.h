// The Patch together with the engine it is rendered on: what the synth panel owns. Make turns
// the Patch into a finished sound in the Renderer's buffer; the preset file stores the Patch.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "patch/patch.h"

namespace quenor {

// Preset file layout: "SYNTH", major 1, minor 2, the record block, ten words: 989 bytes.
constexpr std::size_t PRESET_FILE_BYTES = 989;
constexpr int16_t VERSION_MAJOR = 1;
constexpr int16_t VERSION_MINOR = 2;

// Link depth of an oscillator or LFO depth value v (-500 ... 500): trunc(v x 0.12 x 100.0),
// the second product with a 64-bit mantissa: depth(1) = 11, depth(120) = 1439.
int16_t linkDepth(int16_t v);

// The preset file image of a Patch, exactly as savePreset writes it.
std::vector<uint8_t> encodePreset(const Patch& patch);

// What reading a preset file image into a Patch came to.
enum class PresetRead {
  Complete,
  ShortHeader,   // fewer than 9 bytes: the Patch is unchanged
  WrongMagic,    // not "SYNTH": unchanged
  LaterVersion,  // major above 1 or minor above 2: unchanged
  ShortBody,     // the file ended in the record block or the words: the Patch keeps what came
};
struct PresetReading {
  PresetRead result = PresetRead::ShortHeader;
  int16_t major = 0;
  int16_t minor = 0;
};
// Reads a preset file image into the Patch by the version rules: every word but the three
// output words replaces the Patch's value; 1.0 files clear Boost Amp and x2, files before 1.2
// set Opt Amp. The loader's own step, without its messages and its Make.
PresetReading readPreset(std::span<const uint8_t> file, Patch& patch);

// Output rate in Hz and the halvings that lead to it from 44100 Hz, for an outputRate id.
struct OutputFormat {
  uint32_t rate;
  int halvings;
};
OutputFormat outputFormatFor(int16_t outputRate);

// The end fade: the last 18 frames of a sound of more than 19 frames, going back from the last
// frame with a gain rising from 0 by 1/36 a frame.
void applyEndFade(Renderer& r);

class Synth {
 public:
  // buffer: the program's SampleBuffer (SAMPLE_BUFFER_BYTES). The stereo effects are entered.
  explicit Synth(uint8_t* buffer);

  // Builds the graph from the Patch, renders, post-processes and converts the sound. Always
  // succeeds; failures inside (unreadable sound files, a cut length) are reported where they
  // happen and Make goes on.
  bool make();

  // Asks for a file name and writes the Patch; true when the file was written.
  bool savePreset();
  // Loads the preset at path (the load dialog asks when path is empty); true when the Patch was
  // loaded, and the preset's sound was then made.
  bool loadPreset(const std::string& path);

  Patch patch;
  Renderer renderer;
  bool soundMade = false;
  const void* owner = nullptr;  // the window that asks the questions, if any

 private:
  void buildGraph();
};

}  // namespace quenor
