/*
 * Wraps the core's export calls with settings: the remembered format and loudness go in as an
 * ExportChoice, and the format is written back afterwards if it changed.
 */
#include "shell/settings/sound_export.h"

#include <algorithm>
#include <string>

#include "output/sound_format.h"
#include "shell/settings/settings.h"

namespace quenor::ui {

int loudnessSetting() {
  const int v = readSettingInt(LOUDNESS_KEY, 0);
  // A stored -20 is not a listed target and reads as 0. setLoudnessSetting does not check its
  // value, so this is where the list is enforced.
  return std::find(LOUDNESS_TARGETS.begin(), LOUDNESS_TARGETS.end(), v) != LOUDNESS_TARGETS.end()
             ? v
             : 0;
}

void setLoudnessSetting(int lufs) { writeSettingInt(LOUDNESS_KEY, static_cast<int16_t>(lufs)); }

namespace {

ExportChoice rememberedChoice() {
  const std::span<const SoundFormatInfo> formats = soundFormats();
  ExportChoice choice;
  const std::string remembered = readSettingString(EXPORT_FORMAT_KEY, "wav");
  // A name that matches no format leaves the filter at ExportChoice's own default.
  for (std::size_t k = 0; k < formats.size(); ++k)
    if (formats[k].name == remembered) choice.filter = static_cast<int>(k);
  if (const int lufs = loudnessSetting(); lufs != 0) choice.loudnessLufs = lufs;
  return choice;
}

void rememberChoice(const ExportChoice& choice, int before) {
  // Compared with the filter in force before the export, not with its success, so a changed format
  // is kept even when nothing was written.
  if (choice.filter != before)
    writeSettingString(EXPORT_FORMAT_KEY, std::string(soundFormats()[choice.filter].name));
}

}  // namespace

bool exportSoundFromWindow(Synth& synth, std::string* path) {
  ExportChoice choice = rememberedChoice();
  const int before = choice.filter;
  // One encoder for the window's life: each export pays for its start once.
  static EncoderProcess encoder;
  const bool written = exportSound(synth, choice, encoder);
  rememberChoice(choice, before);
  // The caller's string is left untouched when nothing was written.
  if (written && path) *path = choice.path;
  return written;
}

int exportSoundListFromWindow(Synth& scratch, const Patch& output,
                              const std::vector<const SoundEntry*>& entries,
                              const std::string& caption) {
  ExportChoice choice = rememberedChoice();
  const int before = choice.filter;
  // Unlike the single export's encoder, this one lasts for one call and serves the whole list.
  EncoderProcess encoder;
  const int written = exportSoundList(scratch, output, entries, caption, choice, encoder);
  rememberChoice(choice, before);
  return written;
}

}  // namespace quenor::ui
