#include "patch/sound_export.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/wave_format.h"
#include "notify/notifications.h"
#include "output/conversion.h"
#include "output/sound_format.h"
#include "soundfiles/file_io.h"

namespace quenor {

namespace {

// Writes the finished image in a format; false after the "Can't save" box.
bool writeInFormat(const Renderer& r, const std::string& path, SoundFormat format,
                   EncoderProcess& encoder) {
  if (!formatInfo(format).compressed) return writeOutputFile(r, path, format == SoundFormat::Pcm);
  WaitScope wait;
  std::string reason;
  // The file's name without its extension is the sound's title in its tags.
  const std::vector<uint8_t> titled =
      withTitle({r.imageBase, r.imageSize()}, std::filesystem::path(path).stem().string());
  const auto bytes = encoder.encode(titled, format, formatInfo(format).defaultQuality, reason);
  if (!bytes) {
    errorBox("Can't save", "%s: %s", reason.c_str(), path.c_str());
    return false;
  }
  int error = 0;
  if (!replaceFile(path, *bytes, error)) {
    errorBox("Can't save", "%s: %s", systemErrorText(error).c_str(), path.c_str());
    return false;
  }
  return true;
}

// The status after a levelled export: the loudness reached, and why it is not the target.
std::string levelledStatus(const Levelling& level) {
  if (!std::isfinite(level.before.integratedLufs) || !std::isfinite(level.reachedLufs))
    return "Saved (silent)";
  char text[120];
  const double reached = level.reachedLufs;
  if (level.heldByCeiling)
    std::snprintf(text, sizeof text, "Saved at %.1f LUFS: the -1 dBTP ceiling held it below %.0f",
                  reached, level.targetLufs);
  else
    std::snprintf(text, sizeof text, "Saved at %.1f LUFS", reached);
  return text;
}

}  // namespace

std::string exportNameFor(const Patch& patch, std::string_view extension) {
  const std::string& path = patch.presetPath;
  if (path.empty()) return {};
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string dotted = !extension.empty() && extension.front() == '.'
                                 ? std::string(extension)
                                 : "." + std::string(extension);
  return (hasExtension ? path.substr(0, dot) : path) + dotted;
}

bool exportSound(Synth& synth, ExportChoice& choice, EncoderProcess& encoder) {
  if (!synth.soundMade) {
    errorBox("Can't save", "You must first generate a sound with the MAKE button");
    return false;
  }
  const std::span<const SoundFormatInfo> formats = soundFormats();
  if (choice.filter < 0 || choice.filter >= static_cast<int>(formats.size())) choice.filter = 0;
  FileDialogRequest request;
  request.mode = FileDialogRequest::Mode::Save;
  request.caption = "Save Output As";
  for (const SoundFormatInfo& f : formats) {
    std::string pattern = "*";
    for (char c : f.extension) pattern += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    request.filters.push_back({std::string(f.filter), pattern});
  }
  const std::string offered = exportNameFor(synth.patch, formats[choice.filter].extension);
  request.initialName = offered.empty() ? request.filters[choice.filter].pattern : offered;
  request.defaultExtension = "WAV";
  request.initialFilter = choice.filter;
  const auto chosen = chooseFile(request);
  if (!chosen) return false;
  if (chosen->filterIndex >= 0 && chosen->filterIndex < static_cast<int>(formats.size()))
    choice.filter = chosen->filterIndex;
  // The sound in the block is older than what the panel shows: asked as a preset save asks.
  if (synth.patch.changedSinceMake) {
    const int answer =
        askYesNoCancel(synth.owner, "Changes have been made since you generated. Make now?");
    if (answer == box::ID_CANCEL) return false;
    if (answer == box::ID_YES) synth.make();
  }

  // The name's extension decides; a name with none of them takes the chosen filter's.
  const SoundFormat format =
      soundFormatOfPath(chosen->path).value_or(formats[choice.filter].format);
  if (!choice.loudnessLufs) {
    if (!writeInFormat(synth.renderer, chosen->path, format, encoder)) return false;
    setStatus("Saved");
    return true;
  }

  // Levelled before the output conversion: the sound is made again with the target, written,
  // and made once more as Make makes it, so the window keeps its own sound.
  Levelling level;
  level.targetLufs = *choice.loudnessLufs;
  level.meter = &encoder;
  if (isLossy(format)) {
    level.encodeLossy = [&encoder, format](std::span<const uint8_t> image, std::string& error) {
      return encoder.encode(image, format, formatInfo(format).defaultQuality, error);
    };
  }
  synth.levelling = &level;
  synth.make();
  synth.levelling = nullptr;
  const bool written = level.done && writeInFormat(synth.renderer, chosen->path, format, encoder);
  synth.make();
  if (!level.done) {
    errorBox("Can't save", "%s: the loudness could not be measured: %s", chosen->path.c_str(),
             level.error.c_str());
    return false;
  }
  if (!written) return false;
  setStatus(levelledStatus(level));
  return true;
}

}  // namespace quenor
