#include "shell/commands/window_commands.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>

#include "shell/commands/lock_marks.h"
#include "shell/dialogs/labeled_slider.h"
#include "shell/panel/synth_panel.h"
#include "shell/window/main_window.h"
#include "shell/window/sound_dock.h"

namespace quenor::ui {

using namespace synthid;

WindowCommands::WindowCommands(QMainWindow* window, SynthPanel* panel, HelpCommands* help)
    : window_(window), panel_(panel), document_(panel->document()), values_(panel) {
  document_.fileAdopted = [this](const std::string& file) { fileAdopted(file); };
  buildMenus(help);
  watchPanel();
  setLockedQuery([this](const QWidget* control) {
    const int id = controlIdOf(control);
    return id >= 0 && isLockedControl(id);
  });
  marks_ = new LockMarks(panel_, &locks_);
  window_->setAcceptDrops(true);
  window_->installEventFilter(this);
  burstEnd_.setSingleShot(true);
  burstEnd_.setInterval(BURST_END_MS);
  connect(&burstEnd_, &QTimer::timeout, this, [this]() { changeEnded(true); });
  resetHistory();
  watchSoundDock();
}

void WindowCommands::watchSoundDock() {
  sounds_ = SoundList::load(settingsFolderOfList());
  auto* main = qobject_cast<MainWindow*>(window_.data());
  dock_ = main ? main->soundDock() : nullptr;
  if (!dock_) return;
  connect(dock_, &SoundDock::broughtBack, this, &WindowCommands::bringBack);
  connect(dock_, &SoundDock::playRequested, this, &WindowCommands::playEntry);
  connect(dock_, &SoundDock::favouriteToggled, this, &WindowCommands::toggleFavourite);
  // After the edit has ended: the rows are filled again, the edited one included.
  connect(dock_, &SoundDock::renamed, this, &WindowCommands::renameEntry, Qt::QueuedConnection);
  connect(dock_, &SoundDock::removeRequested, this, &WindowCommands::removeEntry);
  connect(dock_, &SoundDock::capChanged, this, &WindowCommands::setSoundCap);
  connect(dock_, &SoundDock::exportRequested, this,
          [this](bool favouritesOnly) { exportEntries(favouritesOnly); });
  dock_->showList(sounds_);
}

WindowCommands::~WindowCommands() {
  document_.fileAdopted = nullptr;
  setLockedQuery({});
  if (window_) window_->removeEventFilter(this);
}

void WindowCommands::watchPanel() {
  const BuiltDialog& ui = panel_->controls();
  // Once the panel has handled a click.
  connect(panel_, &SynthPanel::commandDone, this, &WindowCommands::afterCommand);
  for (int barId : panel_->sliderIds()) {
    LabeledSlider* slider = panel_->slider(barId);
    connect(slider, &LabeledSlider::userMoved, this, [this, barId]() { sliderMoved(barId); });
  }
  for (QWidget* control : ui.widgets())
    if (controlIdOf(control) >= 0) control->installEventFilter(this);
  panel_->installEventFilter(this);
}

int WindowCommands::valueTextAt(QPoint panelPos) const {
  for (int barId : panel_->sliderIds()) {
    QWidget* text = panel_->control(barId + VALUE_TEXT_OFFSET);
    if (text && QRect(text->mapTo(panel_, QPoint(0, 0)), text->size()).contains(panelPos))
      return barId + VALUE_TEXT_OFFSET;
  }
  return -1;
}

int WindowCommands::controlIdOf(const QObject* object) const {
  const QString name = object->objectName();
  if (!name.startsWith(QLatin1String("id"))) return -1;
  bool ok = false;
  const int id = name.mid(2).toInt(&ok);
  return ok ? id : -1;
}

bool WindowCommands::editValue(int valueTextId) { return values_.open(valueTextId); }

bool WindowCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) return windowDragEvent(event);
  // The panel's texts let the mouse through to the frame or the panel beneath them, so a click
  // on a value text is found by where it lands.
  const auto textUnder = [this, watched](QPoint pos) {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget ? valueTextAt(widget->mapTo(panel_, pos)) : -1;
  };
  int id = controlIdOf(watched);
  if (watched != panel_ && id < 0) return false;
  // A click anywhere else on the panel leaves a typed value unset.
  if (event->type() == QEvent::MouseButtonPress && values_.editor()) closeEditor(false);
  if (event->type() == QEvent::ContextMenu) {
    const int text = textUnder(static_cast<QContextMenuEvent*>(event)->pos());
    if (text >= 0) id = text;
    // No scroll bar menu: the right button locks.
    return toggleLock(id) || qobject_cast<QScrollBar*>(watched);
  }
  if (event->type() == QEvent::KeyPress && id >= 0) {
    // The keys for what the mouse does: Shift+F10 locks as the right button (and the Menu key)
    // does; F2 or Return on a slider opens its value editor as a double click does.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) return toggleLock(id);
    const bool edits =
        key->modifiers() == Qt::NoModifier &&
        (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
    if (edits && qobject_cast<QScrollBar*>(watched)) return editValue(id + VALUE_TEXT_OFFSET);
    // Return presses a focused button as Space does (Make, Help and Play among them).
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (edits && key->key() != Qt::Key_F2 && button && !button->isCheckable() &&
        button->isEnabled()) {
      button->click();
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    const int text = textUnder(static_cast<QMouseEvent*>(event)->position().toPoint());
    return text >= 0 && editValue(text);
  }
  return false;
}

}  // namespace quenor::ui
