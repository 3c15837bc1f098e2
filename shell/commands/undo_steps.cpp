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
#include "shell/dialogs/announcer.h"
#include "shell/dialogs/dialog_builder.h"
#include "shell/dialogs/labeled_slider.h"
#include "shell/panel/synth_panel.h"
#include "shell/window/main_window.h"

namespace quenor::ui {

using namespace synthid;

namespace {

// Wheel ticks and key presses on one slider closer together than this (ms), with no other step
// between them, make one step.
constexpr quint64 TICK_BURST_MS = 500;

}  // namespace

const PatchHistory& WindowCommands::history() const { return document_.history(); }

void WindowCommands::resetHistory() {
  document_.resetHistory();
  burst_.reset();
  updateEditMenu();
  showModified();
}

void WindowCommands::showModified() {
  if (window_ && window_->windowTitle().contains(QLatin1String("[*]")))
    window_->setWindowModified(document_.modified());
}

bool WindowCommands::commitStep(const std::string& name) {
  const bool changed = document_.commit(name);
  burst_.reset();
  updateEditMenu();
  marks_->update();
  showModified();
  return changed;
}

void WindowCommands::extendBurst(quint64 tickTime) {
  // Back where the burst began: the step goes, and the next tick starts a new one.
  if (document_.extendLast())
    burst_->lastTick = tickTime;
  else
    burst_.reset();
  updateEditMenu();
  marks_->update();
  showModified();
}

void WindowCommands::showRestored(bool fileChanged) {
  panel_->showPatch();
  if (fileChanged && window_) {
    const std::string caption = document_.caption();
    window_->setWindowTitle((caption.empty() ? programCaption() : QString::fromStdString(caption)) +
                            QStringLiteral("[*]"));
  }
  updateEditMenu();
  marks_->update();
  showModified();
  changeEnded(true);
}

void WindowCommands::undo() {
  if (!document_.history().canUndo()) return;
  closeEditor(false);
  burst_.reset();
  const std::string name = history().undoName();
  showRestored(document_.undo());
  announce(QStringLiteral("Undid ") + QString::fromStdString(name));
}

void WindowCommands::redo() {
  if (!document_.history().canRedo()) return;
  closeEditor(false);
  burst_.reset();
  const std::string name = history().redoName();
  showRestored(document_.redo());
  announce(QStringLiteral("Redid ") + QString::fromStdString(name));
}

void WindowCommands::updateEditMenu() {
  QAction* undoAction = action(QStringLiteral("undo"));
  QAction* redoAction = action(QStringLiteral("redo"));
  const QString undoName = QString::fromStdString(history().undoName());
  const QString redoName = QString::fromStdString(history().redoName());
  undoAction->setText(undoName.isEmpty() ? QStringLiteral("&Undo")
                                         : QStringLiteral("&Undo ") + undoName);
  redoAction->setText(redoName.isEmpty() ? QStringLiteral("&Redo")
                                         : QStringLiteral("&Redo ") + redoName);
  undoAction->setEnabled(history().canUndo());
  redoAction->setEnabled(history().canRedo());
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
  // A load that went through (new values, nothing unsaved): its sound is the list's newest.
  if (id == PRESET_LOAD && changed && !document_.modified()) soundLoaded(document_.file().known);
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
