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
#include "patch/preset_file.h"
#include "soundfiles/file_io.h"

namespace quenor {

namespace {

// A name's last part without its extension: a sound's title in its file's tags ("coin").
std::string titleOf(const std::string& path) {
  return path.empty() ? std::string() : std::filesystem::path(path).stem().string();
}

// Writes the finished image in a format, a compressed one with title (none when empty) in its
// tags; false after the "Can't save" box.
bool writeInFormat(const Renderer& r, const std::string& path, SoundFormat format,
                   EncoderProcess& encoder, const std::string& title) {
  if (!formatInfo(format).compressed) return writeOutputFile(r, path, format == SoundFormat::Pcm);
  WaitScope wait;
  std::string reason;
  const std::vector<uint8_t> titled =
      title.empty() ? std::vector<uint8_t>(r.imageBase, r.imageBase + r.imageSize())
                    : withTitle({r.imageBase, r.imageSize()}, title);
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

// A lossy format's file is itself held under the ceiling (at the quality the export writes).
void encodeLossyWith(Levelling& level, EncoderProcess& encoder, SoundFormat format) {
  if (!isLossy(format)) return;
  level.encodeLossy = [&encoder, format](std::span<const uint8_t> image, std::string& error) {
    return encoder.encode(image, format, formatInfo(format).defaultQuality, error);
  };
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

// The export dialog: every format a filter, the choice's in force (the first, WAV, for a filter
// out of range, which the choice then takes).
FileDialogRequest exportRequest(const std::string& caption, ExportChoice& choice) {
  const std::span<const SoundFormatInfo> formats = soundFormats();
  if (choice.filter < 0 || choice.filter >= static_cast<int>(formats.size())) choice.filter = 0;
  FileDialogRequest request;
  request.mode = FileDialogRequest::Mode::Save;
  request.caption = caption;
  for (const SoundFormatInfo& f : formats) {
    std::string pattern = "*";
    for (char c : f.extension) pattern += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    request.filters.push_back({std::string(f.filter), pattern});
  }
  request.defaultExtension = "WAV";
  request.initialFilter = choice.filter;
  return request;
}

}  // namespace

int exportSoundList(Synth& scratch, const Patch& output,
                    const std::vector<const SoundEntry*>& entries, const std::string& caption,
                    ExportChoice& choice, EncoderProcess& encoder) {
  if (entries.empty()) {
    errorBox("Can't save", "There are no sounds to export");
    return 0;
  }
  const std::span<const SoundFormatInfo> formats = soundFormats();
  FileDialogRequest request = exportRequest(caption, choice);
  const std::string extension(formats[choice.filter].extension);
  request.initialName = "sounds" + extension;
  const auto chosen = chooseFile(request);
  if (!chosen) return 0;
  if (chosen->filterIndex >= 0 && chosen->filterIndex < static_cast<int>(formats.size()))
    choice.filter = chosen->filterIndex;
  const SoundFormat format =
      soundFormatOfPath(chosen->path).value_or(formats[choice.filter].format);
  const std::size_t slash = chosen->path.find_last_of('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : chosen->path.substr(0, slash + 1);

  int16_t bits = output.sixteenBit;
  if (choice.loudnessLufs && !bits) {
    const int answer = askYesNoCancel(scratch.owner, EIGHT_BIT_LEVELLED_QUESTION);
    if (answer == box::ID_CANCEL) return 0;
    if (answer == box::ID_YES) bits = 1;
  }
  const std::vector<std::string> names = exportFileNames(entries, formatInfo(format).extension);
  int written = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The output format is the window's: the entry's own three output words give way to it.
    scratch.patch = output;
    scratch.patch.setObserver(nullptr);  // the window shows its own Patch, not this one
    scratch.patch.sixteenBit = bits;
    readPreset(entries[i]->preset, scratch.patch);
    scratch.patch.presetPath = entries[i]->presetPath;
    const std::string path = folder + names[i];
    Levelling level;
    if (choice.loudnessLufs) {
      level.targetLufs = *choice.loudnessLufs;
      level.meter = &encoder;
      encodeLossyWith(level, encoder, format);
      scratch.levelling = &level;
    }
    scratch.make();
    scratch.levelling = nullptr;
    if (choice.loudnessLufs && !level.done) {
      errorBox("Can't save", "%s: the loudness could not be measured: %s", path.c_str(),
               level.error.c_str());
      break;
    }
    if (!writeInFormat(scratch.renderer, path, format, encoder, titleOf(names[i]))) break;
    ++written;
  }
  if (written == static_cast<int>(entries.size())) {
    std::string status = "Saved " + std::to_string(written) + (written == 1 ? " sound" : " sounds");
    if (choice.loudnessLufs)
      status += " at " + std::to_string(static_cast<int>(*choice.loudnessLufs)) + " LUFS";
    setStatus(status);
  }
  return written;
}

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
  FileDialogRequest request = exportRequest("Save Output As", choice);
  const std::string offered = exportNameFor(synth.patch, formats[choice.filter].extension);
  request.initialName = offered.empty() ? request.filters[choice.filter].pattern : offered;
  const auto chosen = chooseFile(request);
  if (!chosen) return false;
  choice.path = chosen->path;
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
    if (!writeInFormat(synth.renderer, chosen->path, format, encoder,
                       titleOf(synth.patch.presetPath)))
      return false;
    setStatus("Saved");
    return true;
  }

  // 8-bit output keeps a levelled sound only some 35 dB above its rounding noise (at -16 LUFS):
  // the export may be written at 16 bits instead, the Patch's output staying as it is.
  const int16_t outputBits = synth.patch.sixteenBit;
  if (!outputBits) {
    const int answer = askYesNoCancel(synth.owner, EIGHT_BIT_LEVELLED_QUESTION);
    if (answer == box::ID_CANCEL) return false;
    if (answer == box::ID_YES) synth.patch.sixteenBit = 1;
  }

  // Levelled before the output conversion: the sound is made again with the target, written,
  // and made once more as Make makes it, so the window keeps its own sound.
  Levelling level;
  level.targetLufs = *choice.loudnessLufs;
  level.meter = &encoder;
  encodeLossyWith(level, encoder, format);
  synth.levelling = &level;
  synth.make();
  synth.levelling = nullptr;
  const bool written = level.done && writeInFormat(synth.renderer, chosen->path, format, encoder,
                                                   titleOf(synth.patch.presetPath));
  synth.patch.sixteenBit = outputBits;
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
