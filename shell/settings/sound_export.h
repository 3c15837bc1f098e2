// Export Sound in the window: the format filter in force and Sound ▸ Loudness are kept in the
// settings, and the core's exportSound does the rest (patch/sound_export.h).
#pragma once

#include <array>

#include "patch/sound_export.h"

namespace quenor::ui {

// The filter in force at the last export, by format name ("wav", "ogg", ...; WAV when absent).
constexpr const char* EXPORT_FORMAT_KEY = "EXPORT_FORMAT";
// Sound ▸ Loudness: 0 Off (the default), else one of LOUDNESS_TARGETS in LUFS.
constexpr const char* LOUDNESS_KEY = "LOUDNESS";
constexpr std::array<int, 4> LOUDNESS_TARGETS = {-23, -18, -16, -14};

// The loudness target the settings hold: 0 for Off, and for any value not in the list.
int loudnessSetting();
void setLoudnessSetting(int lufs);

// The export as the settings choose it, and the filter in force afterwards written back. path,
// when given, gets the file written.
bool exportSoundFromWindow(Synth& synth, std::string* path = nullptr);
// Export All and Export Favourites of the sound list, with the same format and loudness.
int exportSoundListFromWindow(Synth& scratch, const Patch& output,
                              const std::vector<const SoundEntry*>& entries,
                              const std::string& caption);

}  // namespace quenor::ui
