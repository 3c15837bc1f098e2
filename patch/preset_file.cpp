// The preset file (.SYN): "SYNTH", the version, the Patch's record block and its patch-level
// words, with the prompts of saving and loading.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/byte_io.h"
#include "notify/notifications.h"
#include "patch/parameters.h"
#include "patch/preset_file.h"
#include "patch/synth.h"
#include "soundfiles/file_io.h"
#include "soundfiles/file_paths.h"

namespace quenor {

namespace {

constexpr char MAGIC[5] = {'S', 'Y', 'N', 'T', 'H'};

FileDialogRequest presetDialog(FileDialogRequest::Mode mode, const std::string& presetPath) {
  FileDialogRequest request;
  request.mode = mode;
  request.caption = mode == FileDialogRequest::Mode::Save ? "Save Preset As" : "Load Preset";
  request.filters = {{"Synth Preset (*.syn)", "*.syn"}};
  request.initialName = presetPath.empty() ? "*.SYN" : presetPath;
  request.defaultExtension = "SYN";
  return request;
}

void showPresetCaption(const std::string& path) { setCaption(presetCaption(path)); }

}  // namespace

std::string presetCaption(const std::string& path) { return "Quenor - [" + path + "]"; }

std::vector<uint8_t> encodePreset(const Patch& patch) {
  std::vector<uint8_t> out;
  out.reserve(PRESET_FILE_BYTES);
  ByteWriter w(out);
  w.bytes(reinterpret_cast<const uint8_t*>(MAGIC), sizeof MAGIC);
  w.s16(VERSION_MAJOR);
  w.s16(VERSION_MINOR);
  const auto block = patch.encodeRecordBlock();
  w.bytes(block.data(), block.size());
  for (const Parameter& p : PARAMETERS)
    if (p.group == ParamGroup::Word) w.s16(static_cast<int16_t>(p.get(patch, 0)));
  return out;
}

PresetReading readPreset(std::span<const uint8_t> file, Patch& patch) {
  PresetReading reading;
  ByteReader in(file);
  uint8_t magic[5];
  if (!in.bytes(magic, sizeof magic)) return reading;
  if (std::memcmp(magic, MAGIC, sizeof MAGIC) != 0) {
    reading.result = PresetRead::WrongMagic;
    return reading;
  }
  reading.major = in.s16();
  reading.minor = in.s16();
  if (!in.ok()) return reading;
  if (reading.major > VERSION_MAJOR || reading.minor > VERSION_MINOR) {
    reading.result = PresetRead::LaterVersion;
    return reading;
  }

  // From here on whatever was read stays in the Patch, even when the file ends early.
  reading.result = PresetRead::ShortBody;
  const std::size_t blockBytes = std::min(in.remaining(), RECORD_BLOCK_BYTES);
  patch.decodeRecordBlock(file.subspan(in.position(), blockBytes));
  if (!in.skip(RECORD_BLOCK_BYTES)) return reading;

  // The patch-level words in the table's order. A word added after the file's version takes its
  // default (a minor number below 0 counts as 0); the output words are read and ignored, since
  // the output settings are the user's.
  for (const Parameter& p : PARAMETERS) {
    if (p.group != ParamGroup::Word) continue;
    if (p.sinceMinor > 0 && reading.minor < p.sinceMinor) {
      p.set(patch, 0, p.defaultValue);
      continue;
    }
    const int16_t v = in.s16();
    if (!in.ok()) return reading;
    if (!p.userSetting) p.set(patch, 0, v);
  }
  reading.result = PresetRead::Complete;
  return reading;
}

void forgetPresetFile(Patch& patch) {
  namespace fs = std::filesystem;
  if (patch.presetPath.empty()) return;
  for (OscillatorSettings& o : patch.oscillators) {
    if (o.waveform != wave::FILE) continue;
    const std::string named = o.path();
    std::error_code error;
    if (named.empty() || fs::is_regular_file(named, error)) continue;
    const std::string near = nearPresetPath(named, patch.presetPath);
    if (!fs::is_regular_file(near, error)) continue;
    const std::string found = fs::absolute(near, error).lexically_normal().string();
    if (!error && found.size() < FILE_PATH_BYTES) o.setPath(found);
  }
  patch.presetPath.clear();
}

void reportPresetReading(const PresetReading& reading, const std::string& path) {
  // A read error has been shown before with the system's text; coming up short here means the
  // file ended early, which records no system error of its own.
  switch (reading.result) {
    case PresetRead::Complete:
      break;
    case PresetRead::WrongMagic:
      errorBox("Error", "File %s is not correct type, or is corrupt.", path.c_str());
      break;
    case PresetRead::LaterVersion:
      errorBox("Error", "File is from a later version of Quenor, (%u.%u)",
               static_cast<unsigned>(static_cast<uint16_t>(reading.major)),
               static_cast<unsigned>(static_cast<uint16_t>(reading.minor)));
      break;
    case PresetRead::ShortHeader:
    case PresetRead::ShortBody:
      errorBox("Error", "File %s is truncated.", path.c_str());
      break;
  }
}

Synth::SaveResult Synth::savePresetReporting(const std::string& path) {
  if (!soundMade) {
    errorBox("Can't save", "You must first generate a sound with the MAKE button");
    return SaveResult::Failed;
  }
  std::string target = path;
  if (target.empty()) {
    auto choice = chooseFile(presetDialog(FileDialogRequest::Mode::Save, patch.presetPath));
    if (!choice) return SaveResult::Cancelled;
    target = choice->path;
  }

  if (patch.changedSinceMake) {
    const int answer =
        askYesNoCancel(owner, "Changes have been made since you generated. Make now?");
    if (answer == box::ID_CANCEL) return SaveResult::Cancelled;
    if (answer == box::ID_YES) make();
  }

  // Written beside the target and renamed over it: a failed save leaves the old preset intact,
  // and the Patch keeps the path (and the window its caption) it had.
  WaitScope wait;
  int error = 0;
  if (!replaceFile(target, encodePreset(patch), error)) {
    // A full disk or quota, a file-size limit and an I/O error stop the writing, not the
    // opening, and are said so.
    const bool writing = error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
    errorBox("Error", "%s %s %s", systemErrorText(error).c_str(), writing ? "writing" : "opening",
             target.c_str());
    return SaveResult::Failed;
  }
  patch.presetPath = target;
  showPresetCaption(patch.presetPath);
  patch.unsavedChanges = 0;
  setStatus("Saved");
  return SaveResult::Saved;
}

Synth::LoadResult Synth::loadPresetReporting(const std::string& givenPath,
                                             const std::vector<uint8_t>* read) {
  using Outcome = LoadResult::Outcome;
  using Failure = LoadResult::Failure;
  const auto failed = [](Failure why, const std::string& file) {
    return LoadResult{Outcome::Failed, why, file};
  };
  if (patch.unsavedChanges) {
    const int answer = askYesNoCancel(owner, "There are unsaved changes. Save now?");
    if (answer == box::ID_CANCEL) return {Outcome::Cancelled, Failure::None, {}};
    // Yes asks to keep the edits: a save that failed with its error box stops the load, and so
    // does one whose dialog or question was cancelled, since loading then would lose them.
    if (answer == box::ID_YES) {
      const SaveResult saved = savePresetReporting();
      if (saved == SaveResult::Failed) return failed(Failure::SaveFailed, {});
      if (saved == SaveResult::Cancelled) return {Outcome::Cancelled, Failure::None, {}};
    }
  }

  std::string path = givenPath;
  if (path.empty()) {
    auto choice = chooseFile(presetDialog(FileDialogRequest::Mode::Open, patch.presetPath));
    if (!choice) return {Outcome::Cancelled, Failure::None, {}};
    path = choice->path;
  }

  int error = 0;
  std::optional<std::vector<uint8_t>> file;
  if (read && !givenPath.empty())
    file = *read;
  else
    file = readFileBytes(path, PRESET_FILE_BYTES, error);
  if (!file) {
    errorBox("Error", "%s opening %s", systemErrorText(error).c_str(), path.c_str());
    return failed(Failure::Unreadable, path);
  }
  const Patch before = patch;
  const PresetReading reading = readPreset(*file, patch);
  reportPresetReading(reading, path);
  switch (reading.result) {
    case PresetRead::Complete:
      break;
    case PresetRead::WrongMagic:
      return failed(Failure::NotPreset, path);
    case PresetRead::LaterVersion:
      return failed(Failure::LaterVersion, path);
    case PresetRead::ShortHeader:
      return failed(Failure::Truncated, path);
    case PresetRead::ShortBody:
      patch.notifyChanged(false, before);
      return failed(Failure::Truncated, path);
  }

  patch.notifyChanged(true, before);
  // The preset's own path is set before its Make, so the sound files it names are looked for
  // next to it.
  patch.presetPath = path;
  showPresetCaption(path);
  make();
  patch.unsavedChanges = 0;
  setStatus("");
  return {Outcome::Loaded, Failure::None, path};
}

}  // namespace quenor
