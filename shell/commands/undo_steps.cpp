// Undo and redo of every user change of the Patch: a click, a whole slider drag, a burst of
// wheel ticks or key presses on one slider, a typed value, a preset load and a roll are a step
// each, named in the Edit menu.
#include <QAction>
#include <QScrollBar>
#include <optional>

#include "output/playback.h"
#include "shell/commands/lock_marks.h"
#include "shell/commands/step_names.h"
#include "shell/commands/window_commands.h"
#include "shell/dialogs/dialog_builder.h"
#include "shell/dialogs/labeled_slider.h"
#include "shell/panel/synth_panel.h"

namespace quenor::ui {

using namespace synthid;

namespace {

// Wheel ticks and key presses on one slider closer together than this (ms), with no other step
// between them, make one step.
constexpr quint64 TICK_BURST_MS = 500;

}  // namespace

PatchValues WindowCommands::snapshot() { return PatchValues::of(panel_->patch()); }

void WindowCommands::resetHistory() {
  history_.clear();
  documents_.clear();
  burst_.reset();
  current_ = snapshot();
  syncDocument();
  updateEditMenu();
  showModified();
}

void WindowCommands::syncDocument() {
  stepPath_ = panel_->patch().presetPath;
  stepKnown_ = knownFile_;
  stepCaption_ = window_ ? window_->windowTitle() : QString();
}

void WindowCommands::markIfNotClean() {
  // Back at the values of the file last loaded or saved, there is nothing left to save.
  panel_->patch().unsavedChanges = history_.isClean() ? 0 : 1;
}

void WindowCommands::showModified() {
  if (window_ && window_->windowTitle().contains(QLatin1String("[*]")))
    window_->setWindowModified(panel_->patch().unsavedChanges != 0);
}

bool WindowCommands::commitStep(const std::string& name) {
  const PatchValues after = snapshot();
  const bool changed = after != current_;
  const std::size_t done = history_.position();
  history_.record(name.empty() ? std::string("Change") : name, current_, after);
  documents_.resize(history_.size());
  if (history_.position() > done) {
    // A step that loaded a preset takes its file along: undone, Save writes the old file again.
    const std::string& path = panel_->patch().presetPath;
    if (path != stepPath_)
      documents_.back() =
          DocumentStep{stepPath_, path,         stepKnown_,
                       path,      stepCaption_, window_ ? window_->windowTitle() : QString()};
  }
  syncDocument();
  burst_.reset();
  current_ = after;
  updateEditMenu();
  marks_->update();
  showModified();
  return changed;
}

void WindowCommands::applyDocument(std::size_t index, bool undone) {
  if (index >= documents_.size() || !documents_[index]) return;
  const DocumentStep& d = *documents_[index];
  panel_->patch().presetPath = undone ? d.pathBefore : d.pathAfter;
  knownFile_ = undone ? d.knownBefore : d.knownAfter;
  if (window_) window_->setWindowTitle(undone ? d.captionBefore : d.captionAfter);
  syncDocument();
}

void WindowCommands::extendBurst(quint64 tickTime) {
  const PatchValues after = snapshot();
  // Back where the burst began: the step goes, and the next tick starts a new one.
  if (history_.extendLast(after))
    burst_->lastTick = tickTime;
  else
    burst_.reset();
  current_ = after;
  updateEditMenu();
  marks_->update();
  showModified();
}

void WindowCommands::restore(const PatchValues& values) {
  closeEditor(false);
  burst_.reset();
  Patch& patch = panel_->patch();
  values.applyTo(patch);
  panel_->showPatch();
  patch.markChanged();  // the sound and the file no longer match what is shown
  current_ = snapshot();
  updateEditMenu();
  marks_->update();
}

void WindowCommands::undo() {
  if (!history_.canUndo()) return;
  const std::size_t index = history_.position() - 1;
  restore(history_.undo());
  applyDocument(index, true);
  markIfNotClean();
  showModified();
  changeEnded(true);
}

void WindowCommands::redo() {
  if (!history_.canRedo()) return;
  const std::size_t index = history_.position();
  restore(history_.redo());
  applyDocument(index, false);
  markIfNotClean();
  showModified();
  changeEnded(true);
}

void WindowCommands::updateEditMenu() {
  QAction* undoAction = action(QStringLiteral("undo"));
  QAction* redoAction = action(QStringLiteral("redo"));
  const QString undoName = QString::fromStdString(history_.undoName());
  const QString redoName = QString::fromStdString(history_.redoName());
  undoAction->setText(undoName.isEmpty() ? QStringLiteral("&Undo")
                                         : QStringLiteral("&Undo ") + undoName);
  redoAction->setText(redoName.isEmpty() ? QStringLiteral("&Redo")
                                         : QStringLiteral("&Redo ") + redoName);
  undoAction->setEnabled(history_.canUndo());
  redoAction->setEnabled(history_.canRedo());
}

void WindowCommands::changeEnded(bool changed) {
  if (!changed) return;
  burstEnd_.stop();
  if (!action(QStringLiteral("makeOnChange"))->isChecked()) return;
  panel_->onCommand(MAKE);
  if (!broughtBack_) addSound("edit", "Edit");
  audition();
}

void WindowCommands::changeGoesOn() { burstEnd_.start(); }

void WindowCommands::audition() {
  if (panel_->playbackOn() && panel_->synth().soundMade)
    auditionWaveImage(panel_->synth().renderer);
}

void WindowCommands::afterCommand(int id) {
  const bool changed = commitStep(stepName(id, panel_->shownOscPage(), panel_->shownEnvPage()));
  if (id == PRESET_LOAD || id == PRESET_SAVE) rememberCurrentPreset(panel_->presetCommandFile());
  if (id == PRESET_LOAD && !panel_->presetCommandFile().empty())
    soundLoaded(panel_->presetCommandFile());
  if (id == MAKE) addSound("edit", "Edit");     // nothing when it is the newest sound already
  if (id != PRESET_LOAD) changeEnded(changed);  // a load has made its sound already
  // Heard while the window goes on, as a roll's or a change's sound is.
  if (id == MAKE && action(QStringLiteral("playAfterMake"))->isChecked()) audition();
}

void WindowCommands::sliderMoved(int barId) {
  if (valueEditor() && barId == values_.editedBar())
    closeEditor(false);  // the thumb moved under the editor
  LabeledSlider* slider = panel_->slider(barId);
  // A drag is one step, from the press to the release.
  if (slider && slider->bar()->isSliderDown()) return;
  // So is a burst of wheel ticks or key presses (held arrows repeat) on one slider.
  const auto* bar = slider ? qobject_cast<const DialogScrollBar*>(slider->bar()) : nullptr;
  const std::optional<quint64> tick = bar ? bar->tickTime() : std::nullopt;
  if (tick && burst_ && burst_->barId == barId && *tick >= burst_->lastTick &&
      *tick - burst_->lastTick < TICK_BURST_MS) {
    extendBurst(*tick);
    changeGoesOn();
    return;
  }
  const bool changed = commitStep(stepName(barId, panel_->shownOscPage(), panel_->shownEnvPage()));
  if (changed && tick) {
    burst_ = TickBurst{barId, *tick};
    changeGoesOn();
    return;
  }
  changeEnded(changed);
}

}  // namespace quenor::ui
