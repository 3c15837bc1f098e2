// The window's menu bar: File, Edit, Sound and Help with their keys. A command that has a
// button on the panel clicks that button.
#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "patch/randomize.h"
#include "shell/commands/lock_marks.h"
#include "shell/commands/step_names.h"
#include "shell/commands/window_commands.h"
#include "shell/help/help_menu.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/settings.h"
#include "shell/settings/sound_export.h"
#include "shell/window/main_window.h"

namespace quenor::ui {

using namespace synthid;

// Looks up with find, since operator[] would add a null entry for an unknown name.
QAction* WindowCommands::action(const QString& name) const {
  const auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

// The menu owns the new action, and actions_ keeps a plain pointer to it under its name. Names
// must therefore be unique: a second action of the same name would take the first one's place in
// the map, and action() would no longer find the first. The caller connects the action it gets
// back.
QAction* WindowCommands::addAction(QMenu* menu, const QString& name, const QString& text,
                                   const QList<QKeySequence>& keys) {
  QAction* a = menu->addAction(text);
  a->setObjectName(QStringLiteral("action.") + name);
  a->setShortcuts(keys);
  // A held key runs a command once: Test plays to its end, and the repeats would queue up
  // behind it. Only stepping through the history repeats.
  a->setAutoRepeat(name == QLatin1String("undo") || name == QLatin1String("redo"));
  actions_[name] = a;
  return a;
}

// Runs once, from the constructor, before the lock marks exist and before the history is reset.
// Slots that need such members reach them through this when they are triggered, not while the
// menus are built.
void WindowCommands::buildMenus(HelpCommands* help) {
  QMenuBar* bar = window_->menuBar();
  // F10 opens the menu bar's first menu, as Alt alone selects it.
  auto* menuKey = new QAction(window_);
  menuKey->setObjectName(QStringLiteral("menuBarKey"));
  menuKey->setShortcut(QKeySequence(Qt::Key_F10));
  // The action is in no menu, and a shortcut works only for an action that belongs to a widget, so
  // the window takes it.
  window_->addAction(menuKey);
  connect(menuKey, &QAction::triggered, this, [bar]() {
    // The menus are added further down; this looks at the bar when the key is pressed, and first()
    // must not be called on an empty list.
    if (!bar->actions().isEmpty()) {
      bar->setFocus(Qt::ShortcutFocusReason);
      bar->setActiveAction(bar->actions().first());
    }
  });
  bar->setNativeMenuBar(false);  // inside the window everywhere: the panel stands below it
  const int barHeight = bar->sizeHint().height();

  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  connect(addAction(file, QStringLiteral("open"), QStringLiteral("&Open Preset..."),
                    {QKeySequence(Qt::CTRL | Qt::Key_O)}),
          &QAction::triggered, this, [this]() { clickPanelButton(PRESET_LOAD); });
  recent_ = file->addMenu(QStringLiteral("Open &Recent"));
  recent_->setObjectName(QStringLiteral("recentMenu"));
  connect(recent_, &QMenu::aboutToShow, this, &WindowCommands::fillRecentMenu);
  // Filled once here as well, so that recentMenu() does not depend on the menu having been opened;
  // aboutToShow then refreshes it at each opening.
  fillRecentMenu();
  file->addSeparator();
  connect(addAction(file, QStringLiteral("save"), QStringLiteral("&Save Preset..."),
                    {QKeySequence(Qt::CTRL | Qt::Key_S)}),
          &QAction::triggered, this, &WindowCommands::savePreset);
  connect(addAction(file, QStringLiteral("saveAs"), QStringLiteral("Save Preset &As..."),
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}),
          &QAction::triggered, this, [this]() { clickPanelButton(PRESET_SAVE); });
  connect(addAction(file, QStringLiteral("export"), QStringLiteral("&Export Sound..."),
                    {QKeySequence(Qt::CTRL | Qt::Key_E)}),
          &QAction::triggered, this, [this]() { clickPanelButton(OUTPUT_SAVE); });
  file->addSeparator();
  connect(addAction(file, QStringLiteral("quit"), QStringLiteral("&Quit"),
                    {QKeySequence(Qt::CTRL | Qt::Key_Q)}),
          &QAction::triggered, this, [this]() {
            if (window_) window_->close();  // through the closing question
          });

  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  connect(addAction(edit, QStringLiteral("undo"), QStringLiteral("&Undo"),
                    {QKeySequence(Qt::CTRL | Qt::Key_Z)}),
          &QAction::triggered, this, &WindowCommands::undo);
  connect(addAction(
              edit, QStringLiteral("redo"), QStringLiteral("&Redo"),
              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}),
          &QAction::triggered, this, &WindowCommands::redo);
  edit->addSeparator();
  // With Shift in both keys, plain Ctrl+C and Ctrl+V stay with text fields such as the value
  // editor.
  connect(addAction(edit, QStringLiteral("copySound"), QStringLiteral("&Copy Sound"),
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}),
          &QAction::triggered, this, &WindowCommands::copySound);
  connect(addAction(edit, QStringLiteral("pasteSound"), QStringLiteral("&Paste Sound"),
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)}),
          &QAction::triggered, this, &WindowCommands::pasteSound);
  edit->addSeparator();
  // The focused control's lock and value editor, as the right button and a double click.
  const auto focusedId = [this]() {
    // No widget has the focus while another application is active. Then, as for a widget whose
    // object name is not "id" and a number, the result is -1. The slots below hold a copy of this
    // lambda, because the local one is gone when they run.
    const QWidget* focused = QApplication::focusWidget();
    return focused ? controlIdOf(focused) : -1;
  };
  connect(addAction(edit, QStringLiteral("lockValue"), QStringLiteral("&Lock Value"),
                    {QKeySequence(Qt::CTRL | Qt::Key_K)}),
          &QAction::triggered, this, [this, focusedId]() { toggleLock(focusedId()); });
  // F2 itself is the focused slider's (the sound list renames with it): the menu shows it only.
  connect(addAction(edit, QStringLiteral("typeValue"), QStringLiteral("&Type Value\tF2"), {}),
          &QAction::triggered, this, [this, focusedId]() {
            const int id = focusedId();
            // The focused control is the bar, while editValue wants the id of its text, which lies
            // VALUE_TEXT_OFFSET higher; open subtracts the offset again and returns false if the
            // result is no slider bar. Without the check, the -1 for no control would turn into
            // some other id.
            if (id >= 0) editValue(id + VALUE_TEXT_OFFSET);
          });
  connect(addAction(edit, QStringLiteral("clearLocks"), QStringLiteral("Unlock &All"), {}),
          &QAction::triggered, this, [this]() {
            locks_.clear();
            // The marks read the same locks_ through a pointer and have to be told to repaint once
            // it is emptied.
            marks_->update();
          });

  QMenu* sound = bar->addMenu(QStringLiteral("&Sound"));
  connect(addAction(sound, QStringLiteral("make"), QStringLiteral("&Make"),
                    {QKeySequence(Qt::CTRL | Qt::Key_M), QKeySequence(Qt::Key_F5)}),
          &QAction::triggered, this, [this]() { clickPanelButton(MAKE); });
  // A focused text field keeps Space for typing; Ctrl+T still reaches Test there.
  connect(addAction(sound, QStringLiteral("test"), QStringLiteral("&Test"),
                    {QKeySequence(Qt::Key_Space), QKeySequence(Qt::CTRL | Qt::Key_T)}),
          &QAction::triggered, this, [this]() { clickPanelButton(TEST); });
  sound->addSeparator();
  QMenu* random = sound->addMenu(QStringLiteral("&Randomize"));
  random->setObjectName(QStringLiteral("randomizeMenu"));
  for (SoundKind kind : SOUND_KINDS) {
    QList<QKeySequence> keys;
    // A kind whose key is 0 gets no shortcut. Otherwise the number is added to Qt::Key_0, as the
    // digit keys follow one another: 3 gives Ctrl+3. This holds for 1 to 9 only.
    if (const int key = soundKindKey(kind)) keys = {QKeySequence(Qt::CTRL | (Qt::Key_0 + key))};
    connect(addAction(random, QStringLiteral("random.") + QString::fromLatin1(soundKindName(kind)),
                      QString::fromUtf8(soundKindMenuTitle(kind)), keys),
            &QAction::triggered, this, [this, kind]() { randomize(kind); });
  }
  connect(addAction(sound, QStringLiteral("mutate"), QStringLiteral("M&utate"),
                    {QKeySequence(Qt::CTRL | Qt::Key_U)}),
          &QAction::triggered, this, &WindowCommands::mutate);
  connect(addAction(sound, QStringLiteral("variations"), QStringLiteral("&Variations..."),
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U)}),
          &QAction::triggered, this, &WindowCommands::variations);
  sound->addSeparator();
  QAction* playAfterMake =
      addAction(sound, QStringLiteral("playAfterMake"), QStringLiteral("&Play after Make"), {});
  playAfterMake->setCheckable(true);
  // With no stored setting the option is on. The check mark is set before toggled is connected, so
  // restoring it at start does not write the setting back; the three other switches below keep the
  // same order.
  playAfterMake->setChecked(readSettingInt(PLAY_AFTER_MAKE_KEY, 1) != 0);
  // toggled, unlike triggered, also fires when code calls setChecked, so the stored setting
  // follows the check mark in both cases.
  connect(playAfterMake, &QAction::toggled, this,
          [](bool on) { writeSettingInt(PLAY_AFTER_MAKE_KEY, on ? 1 : 0); });
  QAction* playRolls =
      addAction(sound, QStringLiteral("playRolls"), QStringLiteral("Play R&olls"), {});
  playRolls->setCheckable(true);
  playRolls->setChecked(readSettingInt(PLAY_ROLLS_KEY, 1) != 0);
  connect(playRolls, &QAction::toggled, this,
          [](bool on) { writeSettingInt(PLAY_ROLLS_KEY, on ? 1 : 0); });
  // The loudness Export Sound levels to (Off, or an integrated loudness in LUFS), one of five.
  QMenu* loudness = sound->addMenu(QStringLiteral("&Loudness"));
  loudness->setObjectName(QStringLiteral("loudnessMenu"));
  // An action group is exclusive by default: checking one target unchecks the one before.
  auto* targets = new QActionGroup(loudness);
  const int chosen = loudnessSetting();
  const auto target = [&](const QString& name, const QString& text, int lufs) {
    QAction* a = addAction(loudness, name, text, {});
    a->setCheckable(true);
    // If the stored loudness equals none of the targets, no entry is checked.
    a->setChecked(lufs == chosen);
    targets->addAction(a);
    // triggered comes only from the entry chosen. toggled would come from the entry being
    // unchecked too, and that one would store its own value as well. lufs is copied, since the
    // slot runs long after this call.
    connect(a, &QAction::triggered, this, [lufs]() { setLoudnessSetting(lufs); });
  };
  target(QStringLiteral("loudness.off"), QStringLiteral("&Off"), 0);
  // The targets are negative numbers. The action's name keeps the sign, while the label turns the
  // number positive and puts a typographic minus before it: -16 would be named "loudness.-16" and
  // shown as 16 after that minus.
  for (int lufs : LOUDNESS_TARGETS)
    target(QStringLiteral("loudness.%1").arg(lufs), QStringLiteral("\u2212%1 LUFS").arg(-lufs),
           lufs);
  QAction* makeOnChange =
      addAction(sound, QStringLiteral("makeOnChange"), QStringLiteral("Make on &Change"), {});
  makeOnChange->setCheckable(true);
  makeOnChange->setChecked(readSettingInt(MAKE_ON_CHANGE_KEY, 1) != 0);
  connect(makeOnChange, &QAction::toggled, this,
          [](bool on) { writeSettingInt(MAKE_ON_CHANGE_KEY, on ? 1 : 0); });
  QAction* startSound =
      addAction(sound, QStringLiteral("startSound"), QStringLiteral("Start-up &Sound"), {});
  startSound->setCheckable(true);
  startSound->setChecked(readSettingInt(START_SOUND_KEY, 1) != 0);
  connect(startSound, &QAction::toggled, this,
          [](bool on) { writeSettingInt(START_SOUND_KEY, on ? 1 : 0); });

  // With no help the menu is left out, and so are its actions: action("help.<id>") then returns
  // null.
  if (help) {
    QMenu* helpMenu = bar->addMenu(QStringLiteral("&Help"));
    // The help object is the context of the connection, so Qt drops the connection when it is
    // destroyed and the captured pointer is not used after that.
    const auto item = [&](const char* text, int id) {
      connect(addAction(helpMenu, QStringLiteral("help.%1").arg(id), QString::fromUtf8(text), {}),
              &QAction::triggered, help, [help, id]() { help->runHelpCommand(id); });
    };
    item("About", helpid::ABOUT);
    helpMenu->addSeparator();
    item("&Parameter Reference", helpid::REFERENCE);
    item("&Introduction", helpid::INTRODUCTION);
    item("&How to", helpid::HOW_TO);
    helpMenu->addSeparator();
    item("&Make a custom oscillator...", helpid::CUSTOM_OSCILLATOR);
  }
  // The client area keeps the size that shows the whole panel.
  if (auto* main = qobject_cast<MainWindow*>(window_.data()))
    main->fitFirstSize();
  else
    window_->resize(window_->width(), window_->height() + barHeight);
}

// A shortcut can arrive while a value is being typed, without the mouse press or focus change that
// would cancel it. The editor is closed first, so Ctrl+M with a half-typed number makes the sound
// from the values already set.
void WindowCommands::clickPanelButton(int id) {
  closeEditor(false);
  // find gives null when no button has this id; then, or when the button is disabled, the command
  // does nothing. click() runs the button's slots before it returns.
  if (auto* button = panel_->controls().find<QAbstractButton>(id); button && button->isEnabled())
    button->click();
}

}  // namespace quenor::ui
