// Where the sound files a preset names are found: the .WAV and .OSC files of oscillators set to
// File are looked for as named, then next to the preset.
#pragma once

#include <string>

namespace quenor {

// Where a file referenced as path is looked for next to the preset file presetPath: the name
// after the last "/", "\" or ":" of path, in presetPath's folder (the part up to and including
// its last "/", "\" or ":"; none when presetPath has none or is empty, so the name is then taken
// relative to the current directory). Old presets store names in capitals: when that exact file
// does not exist but one in the folder matches the name ignoring case, its actual name is used.
std::string nearPresetPath(const std::string& path, const std::string& presetPath);

}  // namespace quenor
