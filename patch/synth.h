// The Patch together with the engine it is rendered on: what the synth panel owns. Make turns
// the Patch into a finished sound in the Renderer's buffer; the preset file (patch/preset_file.h)
// stores the Patch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "output/loudness.h"
#include "patch/patch.h"
#include "patch/sound_files.h"

namespace quenor {

// Link depth of an oscillator or LFO depth value v (-500 ... 500): trunc(v x 0.12 x 100.0),
// the second product with a 64-bit mantissa: depth(1) = 11, depth(120) = 1439.
int16_t linkDepth(int16_t v);

class Synth {
 public:
  // buffer: the program's SampleBuffer (SAMPLE_BUFFER_BYTES). The stereo effects are entered.
  explicit Synth(uint8_t* buffer);

  // Builds the graph from the Patch, renders, post-processes and converts the sound. Always
  // succeeds; failures inside (unreadable sound files, a cut length) are reported where they
  // happen and Make goes on.
  bool make();

  // How a preset save ended: written, given up by the user (the file dialog or the Make
  // question cancelled), or failed with its error box shown ("Can't save", a write error).
  enum class SaveResult { Saved, Cancelled, Failed };

  // Writes the Patch to path, or, when path is empty, to the file the save dialog gives; true
  // when the file was written. Either way the sound must have been made first, and a Patch
  // changed since its Make asks "Make now?" before it is written.
  bool savePreset() { return savePresetReporting() == SaveResult::Saved; }
  SaveResult savePresetReporting(const std::string& path = {});
  // How a preset load ended. Cancelled: the "Save now?" question, the save its Yes started, or
  // the load dialog, was cancelled. Failed: the error box has been shown, and failure says why.
  // path: the file that loaded, or the one that failed (empty when no file was chosen or the save
  // before it failed).
  struct LoadResult {
    enum class Outcome { Loaded, Cancelled, Failed };
    enum class Failure { None, SaveFailed, Unreadable, NotPreset, LaterVersion, Truncated };
    Outcome outcome = Outcome::Failed;
    Failure failure = Failure::None;
    std::string path;
    bool loaded() const { return outcome == Outcome::Loaded; }
  };

  // Loads the preset at path (the load dialog asks when path is empty); loaded when the Patch
  // was loaded, and the preset's sound was then made. read: the file's bytes when the caller has
  // read them from path already (at most PRESET_FILE_BYTES), so the file is not read twice.
  bool loadPreset(const std::string& path, const std::vector<uint8_t>* read = nullptr) {
    return loadPresetReporting(path, read).loaded();
  }
  LoadResult loadPresetReporting(const std::string& path,
                                 const std::vector<uint8_t>* read = nullptr);

  Patch patch;
  Renderer renderer;
  // When set, Make scales the sound to its loudness target before the output conversion and
  // leaves what came of it there (output/loudness.h). Not owned.
  Levelling* levelling = nullptr;
  // When set, Make takes the sound files named here from their bytes instead of reading them
  // (patch/sound_files.h). Not owned.
  const NamedSoundFiles* soundFiles = nullptr;
  bool soundMade = false;
  const void* owner = nullptr;  // the window that asks the questions, if any

  // Make's first step: turns the Patch into stages on the Renderer's (cleared) lists and cuts
  // frameCapacity to the Amp envelope's length. Public for the engine benchmark, which renders
  // Make's graphs without the passes after the render.
  void buildGraph();
};

}  // namespace quenor
