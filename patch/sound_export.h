// Export Sound (File ▸ Export Sound... and the output Save... button): the finished sound to a
// file in any format Quenor writes, at a loudness target when one is chosen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/encoder_process.h"
#include "patch/sound_list.h"
#include "patch/synth.h"

namespace quenor {

// What the window keeps between exports (in its settings).
struct ExportChoice {
  int filter = 0;                      // index into soundFormats(): the filter in force
  std::optional<double> loudnessLufs;  // Sound ▸ Loudness; none: Off
  std::string path;                    // set by exportSound: the file chosen, once chosen
};

// Refused with the "Can't save" box before the first Make. Otherwise asks for a file with every
// format as a filter (WAV and raw PCM first, the choice's filter in force); the name's extension
// chooses the format, a name with none of the formats' extensions takes the chosen filter's.
// WAV and PCM are written as the image is; the compressed formats through the encoder, which
// writes nothing when it fails. With a loudness target the sound is made again, levelled before
// the output conversion, written, and made once more as it was. The status line then says
// "Saved" (with the loudness reached). choice.filter becomes the filter in force. True when a
// file was written.
//
// The dialog offers the preset's folder and name with the extension of the filter in force
// (exportNameFor). Once the file is chosen, a Patch changed since its last Make (the designer's
// MAKE counts) asks "Make now?" as a preset save does: Yes makes the sound first, No writes the
// sound as it is, Cancel gives the export up.
//
// A levelled export of 8-bit output first asks EIGHT_BIT_LEVELLED_QUESTION: Yes writes this file
// at 16 bits (the Patch keeps its 8), No at 8, Cancel gives the export up.
bool exportSound(Synth& synth, ExportChoice& choice, EncoderProcess& encoder);

inline constexpr const char* EIGHT_BIT_LEVELLED_QUESTION =
    "8-bit output limits the signal-to-noise ratio (about 35 dB at -16 LUFS). Export at 16 bit?";

// Export All and Export Favourites of the sound list: asks for a file with every format as a
// filter (caption given); its folder takes the files and its extension (or the filter in force)
// the format, the name typed being no file's. Every entry is made on scratch (a Synth of its own,
// so the window keeps its sound) with the output format of `output`, its sound files looked for
// beside its preset, and written as exportFileNames names it, all at the choice's loudness
// target when there is one (8-bit output asks EIGHT_BIT_LEVELLED_QUESTION once, for them all).
// The status line then says how many were saved. Returns the number of files written; the first
// failure is reported (its box) and ends the export.
int exportSoundList(Synth& scratch, const Patch& output,
                    const std::vector<const SoundEntry*>& entries, const std::string& caption,
                    ExportChoice& choice, EncoderProcess& encoder);

// The name the export dialog offers: the preset's path with `extension` (".wav") for its own;
// without a preset, empty.
std::string exportNameFor(const Patch& patch, std::string_view extension);

}  // namespace quenor
