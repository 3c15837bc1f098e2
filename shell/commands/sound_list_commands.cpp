// The sound list beside the panel: each roll, Mutate, preset load and Make of a changed sound adds
// an entry (the core's SoundList decides what the list keeps); a click brings an entry back as
// one undo step; the list is kept in the settings folder between runs.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMainWindow>
#include <QTreeWidget>

#include "notify/notifications.h"
#include "output/playback.h"
#include "patch/preset_file.h"
#include "patch/preset_text.h"
#include "patch/randomize.h"
#include "shell/commands/window_commands.h"
#include "shell/dialogs/announcer.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/settings.h"
#include "shell/settings/sound_export.h"
#include "shell/window/main_window.h"
#include "shell/window/sound_dock.h"
#include "shell/window/wave_view.h"

namespace quenor::ui {

using namespace synthid;

namespace {

int lengthMsOf(const Renderer& r) {
  const std::optional<SoundFacts> facts = soundFactsOf(r.imageBase, r.imageSize());
  return facts ? soundLengthMs(facts->frames, facts->rate) : 0;
}

}  // namespace

void WindowCommands::announcePlaying() {
  const Renderer& r = panel_->synth().renderer;
  const std::optional<SoundFacts> facts = soundFactsOf(r.imageBase, r.imageSize());
  if (!facts) return;
  QString name = QFileInfo(QString::fromStdString(document_.file().known)).completeBaseName();
  const int shown = dock_ ? dock_->currentIndex() : -1;
  if (name.isEmpty() && shown >= 0 && shown < static_cast<int>(sounds_.size()))
    name = QString::fromStdString(sounds_.entries()[static_cast<std::size_t>(shown)].name);
  const QString length = QStringLiteral("%1 ms").arg(soundMilliseconds(*facts));
  announce(name.isEmpty() ? QStringLiteral("Playing, ") + length
                          : QStringLiteral("Playing %1, %2").arg(name, length));
}

std::string WindowCommands::settingsFolderOfList() {
  const std::string file = settingsFilePath();
  const std::size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

void WindowCommands::addSound(const std::string& kind, const std::string& name,
                              std::optional<uint64_t> seed, const std::string& presetPath) {
  if (addSoundOf(panel_->synth(), kind, name, seed, presetPath)) listChanged(0);
}

bool WindowCommands::addSoundOf(const Synth& synth, const std::string& kind,
                                const std::string& name, std::optional<uint64_t> seed,
                                const std::string& presetPath) {
  if (!synth.soundMade) return false;
  SoundEntry e;
  e.name = name;
  e.kind = kind;
  e.seed = seed;
  e.lengthMs = lengthMsOf(synth.renderer);
  e.presetPath = presetPath.empty() ? synth.patch.presetPath : presetPath;
  // Its sound files by the paths they were found at, so the entry sounds the same from anywhere.
  Patch kept = synth.patch;
  forgetPresetFile(kept);
  e.preset = encodePreset(kept);
  return sounds_.add(std::move(e));
}

void WindowCommands::soundLoaded(const std::string& path) {
  addSound("preset", QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString(),
           std::nullopt, path);
}

void WindowCommands::listChanged(int current) {
  std::string error;
  // The list is kept as it goes, so a crash loses none of it; a failed write is said once.
  static bool told = false;
  if (!sounds_.save(settingsFolderOfList(), error) && !told) {
    told = true;
    setStatus("The sound list could not be kept: " + error);
  }
  if (dock_) dock_->showList(sounds_, current);
}

void WindowCommands::openValues(const std::vector<uint8_t>& preset, const std::string& stepName) {
  closeEditor(false);
  burstEnd_.stop();
  Patch& patch = panel_->patch();
  const Patch before = patch;
  readPreset(preset, patch);
  patch.notifyChanged(true, before);  // the panel shows the values
  patch.markChanged();
  // A sound of the list or of a text, not the file last loaded: it starts unnamed.
  startUnnamedSound();
  commitStep(stepName);
  // Made and heard as a roll is; the list has the sound already or takes it after.
  broughtBack_ = true;
  panel_->onCommand(MAKE);
  broughtBack_ = false;
  if (action(QStringLiteral("playRolls"))->isChecked()) audition();
}

void WindowCommands::bringBack(int index) {
  if (index < 0 || index >= static_cast<int>(sounds_.size())) return;
  const SoundEntry e = sounds_.entries()[static_cast<std::size_t>(index)];
  openValues(e.preset, "Sound " + e.name);
  if (dock_) dock_->showList(sounds_, index);
}

void WindowCommands::copySound() {
  // Its sound files by the paths they are found at, as the list keeps them.
  Patch copied = panel_->patch();
  forgetPresetFile(copied);
  const std::string text = presetText(encodePreset(copied));
  QApplication::clipboard()->setText(QString::fromStdString(text));
  setStatus("Sound copied as text");
}

void WindowCommands::pasteSound() { openSoundText(QApplication::clipboard()->text()); }

bool WindowCommands::openSoundText(const QString& pasted) {
  const std::string whole = pasted.toStdString();
  const PresetTextReading reading = readPresetText(presetTextInPaste(whole));
  if (reading.problem != PresetTextProblem::None) {
    errorBox("Paste Sound", "Can't paste the sound: %s. Nothing was changed.",
             presetTextProblemText(reading).c_str());
    return false;
  }
  Patch check;
  if (readPreset(reading.bytes, check).result != PresetRead::Complete) {
    errorBox("Paste Sound",
             "Can't paste the sound: the text holds no whole preset. Nothing was changed.");
    return false;
  }
  openValues(reading.bytes, "Paste Sound");
  addSound("text", "Pasted");
  return true;
}

int WindowCommands::makeVariations(int count, std::optional<SoundKind> kind, uint64_t seed,
                                   bool exportThem) {
  closeEditor(false);
  const std::string name = kind ? std::string(soundKindTitle(*kind)) : "Mutation";
  Synth& s = scratch();
  std::vector<std::size_t> made;
  for (int i = 0; i < count; ++i) {
    // Each from the sound in the panel, with its locks; the seed of each is shown with it.
    s.patch = panel_->patch();
    s.patch.setObserver(nullptr);
    const uint64_t drawn = seed + static_cast<uint64_t>(i);
    Dice dice(drawn);
    if (kind)
      rollRandom(s, *kind, dice, locks_);
    else
      rollMutation(s, dice, locks_);
    if (addSoundOf(s, kind ? std::string(soundKindName(*kind)) : "mutation", name, drawn, {})) {
      for (std::size_t& k : made) ++k;  // the older ones move down a row
      made.push_back(0);
    }
  }
  listChanged(made.empty() ? -1 : 0);
  setStatus(std::to_string(made.size()) + " variations from seed " + std::to_string(seed));
  if (exportThem && !made.empty()) {
    std::vector<const SoundEntry*> chosen;
    for (std::size_t k : made)
      if (k < sounds_.size()) chosen.push_back(&sounds_.entries()[k]);
    exportSoundListFromWindow(s, panel_->patch(), chosen, "Export Variations");
  }
  return static_cast<int>(made.size());
}

Synth& WindowCommands::scratch() {
  if (!scratch_) {
    scratchBuffer_ = std::make_unique<SampleBuffer>();
    scratch_ = std::make_unique<Synth>(scratchBuffer_->bytes());
    scratch_->owner = window_.data();
  }
  return *scratch_;
}

void WindowCommands::playEntry(int index) {
  if (index < 0 || index >= static_cast<int>(sounds_.size()) || !panel_->playbackOn()) return;
  const SoundEntry& e = sounds_.entries()[static_cast<std::size_t>(index)];
  Synth& s = scratch();
  s.patch = panel_->patch();  // the window's output format
  s.patch.setObserver(nullptr);
  if (readPreset(e.preset, s.patch).result != PresetRead::Complete) return;
  s.patch.presetPath = e.presetPath;
  s.make();
  auditionWaveImage(s.renderer);
}

void WindowCommands::toggleFavourite(int index) {
  if (index < 0 || index >= static_cast<int>(sounds_.size())) return;
  sounds_.setFavourite(static_cast<std::size_t>(index),
                       !sounds_.entries()[static_cast<std::size_t>(index)].favourite);
  listChanged(index);
}

void WindowCommands::renameEntry(int index, const QString& name) {
  if (index < 0 || index >= static_cast<int>(sounds_.size())) return;
  sounds_.rename(static_cast<std::size_t>(index), name.toStdString());
  listChanged(index);  // a blank name refused shows the old one again
}

void WindowCommands::removeEntry(int index) {
  if (index < 0 || index >= static_cast<int>(sounds_.size())) return;
  sounds_.remove(static_cast<std::size_t>(index));
  listChanged(std::min(index, static_cast<int>(sounds_.size()) - 1));
}

void WindowCommands::setSoundCap(int cap) {
  sounds_.setCap(static_cast<std::size_t>(std::max(cap, 0)));
  listChanged(dock_ ? dock_->currentIndex() : -1);
}

int WindowCommands::exportEntries(bool favouritesOnly) {
  std::vector<const SoundEntry*> chosen;
  for (const SoundEntry& e : sounds_.entries())
    if (!favouritesOnly || e.favourite) chosen.push_back(&e);
  return exportSoundListFromWindow(
      scratch(), panel_->patch(), chosen,
      favouritesOnly ? "Export Favourite Sounds" : "Export All Sounds");
}

}  // namespace quenor::ui
