// One sound of quenor-render: a preset loaded as the window loads it, its sound made and written
// (or played), and the checks that it is the sound its preset means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/render_options.h"
#include "cli/terminal_sink.h"
#include "engine/renderer.h"
#include "engine/sample_buffer.h"
#include "output/encoder_process.h"
#include "output/loudness.h"
#include "patch/patch.h"
#include "soundfiles/file_io.h"

namespace quenor {

// One sound to make: a preset and the file it goes to.
struct SoundJob {
  std::string preset;
  std::string out;
  SoundFormat format = SoundFormat::Wav;
  bool write = true;  // false: --play alone, the sound is only played
  bool play = false;
  // The preset's bytes when a batch has read them already; the job then reads nothing.
  std::optional<std::vector<uint8_t>> presetBytes = std::nullopt;
};

// path with its extension (the part after the last dot of its last name) replaced by ext, or
// with ext added when it has none.
std::string replaceExtension(const std::string& path, const char* ext);

// The process's sample buffer, made on first use and never freed.
SampleBuffer& processBuffer();

// What a preset given as its text is called in the messages.
inline constexpr const char* PRESET_TEXT_NAME = "(preset text)";

// --print-text: the text of the preset (a file or a text), a line on standard output; 0, or 1
// after the loader's error for a preset it would not take whole.
int printPresetText(const std::string& preset, TerminalSink& sink);

// Loads the preset (a file, or a preset text), makes its sound and writes it; 0 when the sound was
// written as its preset means it, else 1. Messages go to the sink, which starts the sound with
// prefix. With a batch, the file is entered in its sync instead of being synced here.
int renderPreset(const RenderOptions& o, const SoundJob& job, SampleBuffer& buffer,
                 TerminalSink& sink, const std::string& prefix, BatchSync* batch);

// The process's quenor-encode, kept for all its sounds.
EncoderProcess& processEncoder();

// --loudness for one sound: the target and its meter (the process's quenor-encode) for Make,
// and the report of what came of it. For a lossy format the encoded file itself is held under
// the ceiling (at the run's quality).
class LoudnessRequest {
 public:
  LoudnessRequest(const RenderOptions& o, SoundFormat format);
  // What Make is given: none without --loudness.
  Levelling* levelling() { return level_.meter ? &level_ : nullptr; }
  // After the Make: a warning for a sound held below the target by the true-peak ceiling and
  // for a silent one; false after an "Error" line when the sound could not be measured, which
  // is then not written.
  bool reported(TerminalSink& sink) const;

 private:
  Levelling level_;
};

// Writes the made sound to out (STANDARD_OUTPUT: standard output) in a format: the WAV image,
// its sample data, or the file quenor-encode makes of the image (at the run's quality). With
// -v, a "Loudness" line gives the written sound's measure. False after its message; a failed
// encode writes nothing, and the file that was there stays as it was.
// title: the sound's title in a compressed file's tags (the preset's name), empty for none.
bool writeSound(const Renderer& r, const std::string& out, SoundFormat format,
                const RenderOptions& o, BatchSync* batch, TerminalSink& sink,
                const std::string& title = "");

// The title of a preset's sound in its file's tags: the preset file's name without its
// extension ("coin" for sounds/coin.syn); empty for none (a preset given as its text).
std::string titleOfPreset(const std::string& presetPath);

// The sound files the Patch's unmuted File oscillators read, each as named and where it is looked
// for beside the preset (patch.presetPath).
std::vector<std::string> soundFilesOf(const Patch& patch);

}  // namespace quenor
