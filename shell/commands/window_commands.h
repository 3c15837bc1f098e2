// The window's menu bar and everything it adds to the panel: the File, Edit, Sound and Help
// menus with their keys, undo and redo of every user change of the Patch, random sounds and
// nudges with locked values, values typed into a slider's text, and files dropped on the window.
// Every menu command that has a button on the panel clicks that button, so both run one code.
// A file per feature: window_menus.cpp (the menus and their keys), preset_files.cpp (Save, Open
// Recent and the recent list), undo_steps.cpp (the history), random_rolls.cpp (Randomize and
// Mutate), lock_marks.cpp (locks and their marks), value_editor.cpp (typed values),
// file_drops.cpp (drops); this file ties them to the panel and its events.
#pragma once

#include <QLineEdit>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sample_buffer.h"
#include "patch/document.h"
#include "patch/patch_history.h"
#include "patch/randomize.h"
#include "patch/sound_list.h"
#include "patch/synth.h"
#include "shell/commands/step_names.h"
#include "shell/commands/value_editor.h"
#include "shell/settings/recent_presets.h"

class QAction;
class QMenu;

namespace quenor::ui {

class HelpCommands;
class LockMarks;
class SoundDock;
class SynthPanel;

// The settings of the two playing options: play each sound after Make, play each random roll
// (both on unless turned off; a stored setting is kept).
constexpr const char* PLAY_AFTER_MAKE_KEY = "PLAY_AFTER_MAKE";
constexpr const char* PLAY_ROLLS_KEY = "PLAY_ROLLS";
// Make on Change (on unless turned off): when a user change of the sound ends (a slider let go,
// a typed value, a click, an undo or redo, a dropped sound file), the sound is made and played.
constexpr const char* MAKE_ON_CHANGE_KEY = "MAKE_ON_CHANGE";
// A wheel tick or key press on a slider ends its change only when no other follows within this
// (ms): a turn of the wheel is one Make and one sound.
constexpr int BURST_END_MS = 250;
// Whether the start-up sound plays (on unless turned off: Sound > Start-up Sound).
constexpr const char* START_SOUND_KEY = "START_SOUND";
// How many sounds Sound > Variations... makes unless told otherwise.
constexpr int VARIATIONS_DEFAULT = 8;

class WindowCommands : public QObject {
  Q_OBJECT

 public:
  // Builds the menu bar of window over the panel's commands; help: the Help button's commands
  // (may be null: no Help menu). The window grows by the menu bar's height, so the client area
  // keeps its size. The history starts empty from the panel's values as they are now.
  WindowCommands(QMainWindow* window, SynthPanel* panel, HelpCommands* help);
  ~WindowCommands() override;

  // The menu commands by name: "open", "save" (the file loaded or saved last, else as
  // "saveAs"), "saveAs", "export", "quit", "undo", "redo",
  // "copySound", "pasteSound", "clearLocks", "make", "test", "mutate", "variations",
  // "playAfterMake", "playRolls", "makeOnChange", "startSound", "random.<kind>"
  // (soundKindName), "help.<id>"; null for an unknown name.
  QAction* action(const QString& name) const;
  QMenu* recentMenu() const { return recent_; }

  // Forgets every step; the panel's values and file as they are now are the start of the
  // history (the panel's document's).
  void resetHistory();
  const PatchHistory& history() const;
  void undo();
  void redo();

  // A roll from the Sound menu: one undo step, played when "Play rolls" is on.
  void randomize(SoundKind kind);
  void mutate();
  // Where each roll's seed comes from (by default the system's random source).
  std::function<uint64_t()> seedSource;

  PatchLocks& locks() { return locks_; }
  const PatchLocks& locks() const { return locks_; }
  // Right-click on a control: toggles the lock of the value it shows on the shown pages. False
  // for a control that shows no sound parameter.
  bool toggleLock(int controlId);
  // Whether the control (on the shown pages) shows a locked value.
  bool isLockedControl(int controlId) const;
  QWidget* lockMarks() const;

  // Double-click on a slider's value text: an editor over the text with the exact number.
  // False for a control that is no slider's text, or whose slider is disabled.
  bool editValue(int valueTextId);
  QLineEdit* valueEditor() const { return values_.editor(); }

  // The session's sounds (the dock beside the panel, sound_list_commands.cpp): each roll, Mutate,
  // preset load and Make of a changed sound adds an entry; they are kept in the settings folder.
  const SoundList& sounds() const { return sounds_; }
  SoundDock* soundDock() const { return dock_; }
  // The entry's settings back in the panel as one undo step ("Sound coin 2"), made and played.
  void bringBack(int index);
  // The entry's sound, heard without changing the panel.
  void playEntry(int index);
  void toggleFavourite(int index);
  void renameEntry(int index, const QString& name);
  void removeEntry(int index);
  void setSoundCap(int cap);
  // Export All (favouritesOnly false) or Export Favourites; the number of files written.
  int exportEntries(bool favouritesOnly);
  // Edit > Copy Sound: the sound's preset text on the clipboard. Edit > Paste Sound, and a drop
  // of that text: the text (or a link with it after its "#") opened as a new entry, one undo
  // step; a text that is none, a message and nothing changed (false).
  void copySound();
  void pasteSound();
  bool openSoundText(const QString& pasted);
  // Sound > Variations...: count rolls of a kind (none: mutations of the panel's sound) drawn
  // from seed, seed + 1, ..., each an entry shown with its seed, the panel unchanged; with
  // exportThem, exported together afterwards (at the loudness target, if one is chosen). The
  // number of entries added.
  int makeVariations(int count, std::optional<SoundKind> kind, uint64_t seed, bool exportThem);
  // The dialog that asks for them (count 8, the last roll's kind, a fresh seed).
  void variations();
  // After a preset load that went through: the loaded sound as an entry.
  void soundLoaded(const std::string& path);

  // Files dropped on the window at pos (in the window's coordinates): a preset (.syn) anywhere
  // is loaded; a sound file (.wav, .osc) on the oscillator area becomes the shown page's File.
  // False when the drop is refused.
  bool acceptsDrop(const QString& path, const QPoint& pos) const;
  bool dropFile(const QString& path, const QPoint& pos);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus(HelpCommands* help);
  QAction* addAction(QMenu* menu, const QString& name, const QString& text,
                     const QList<QKeySequence>& keys);
  void clickPanelButton(int id);
  void watchPanel();
  // The end of a user change: the step from the last values to the current ones. False when
  // nothing changed (no step).
  bool commitStep(const std::string& name);
  // After an undo or redo: the panel shows the values, the window the document's file
  // (fileChanged: the caption too).
  void showRestored(bool fileChanged);
  // The window's unsaved-changes mark ("[*]" of the caption) from the document.
  void showModified();
  // A file a load or save went through with: the top of the recent presets.
  void fileAdopted(const std::string& file);
  // A preset load from the menus or a drop: one step, named "Load Preset".
  void loadPreset(const std::string& path);
  void afterCommand(int id);
  // The end of a user change that changed the sound: with Make on Change, Make and play (a
  // burst's change that has not ended yet ends here too).
  void changeEnded(bool changed);
  // A wheel tick or key press changed a slider: the change ends once the ticks stop.
  void changeGoesOn();
  // The sound just made plays while the window goes on; the next one, or a Test, stops it.
  void audition();
  void sliderMoved(int barId);
  // A wheel tick or key press on the slider of the burst step: that step now ends here.
  void extendBurst(quint64 tickTime);
  void updateEditMenu();
  void fillRecentMenu();
  void openRecent(const std::string& path);
  // Save: the preset file this window last loaded or saved is written again without a dialog;
  // otherwise it is Save As (the Save.. button).
  void savePreset();
  void closeEditor(bool apply) { values_.close(apply); }
  void roll(const std::string& name, bool mutation, SoundKind kind);
  // The sound after a roll belongs to no file (patch/preset_file.h, forgetPresetFile).
  void startUnnamedSound();
  int controlIdOf(const QObject* object) const;
  // The value text at a point of the panel; -1 when there is none.
  int valueTextAt(QPoint panelPos) const;
  QRect oscillatorArea() const;
  // The window's drag and drop events; false for any other event.
  bool windowDragEvent(QEvent* event);

  // A sound just made (by a roll, a load, a Make) becomes the list's newest entry, unless it is
  // the newest already.
  void addSound(const std::string& kind, const std::string& name,
                std::optional<uint64_t> seed = std::nullopt, const std::string& presetPath = {});
  // The sound synth holds as the newest entry; false when the list took none.
  bool addSoundOf(const Synth& synth, const std::string& kind, const std::string& name,
                  std::optional<uint64_t> seed, const std::string& presetPath);
  void listChanged(int current = -1);
  // "Playing laser, 400 ms": the sound by its file's name, else by the list's entry that the
  // panel shows, and its length as the facts line gives it.
  void announcePlaying();
  void watchSoundDock();
  // The folder of the settings file, where the list's file stands.
  static std::string settingsFolderOfList();
  // The Synth that plays and exports entries, on a buffer of its own (made when first needed).
  Synth& scratch();
  // Values put into the Patch from the list or a text: shown, as a new unnamed sound, one step,
  // made and heard as a roll is.
  void openValues(const std::vector<uint8_t>& preset, const std::string& stepName);

  QPointer<QMainWindow> window_;
  SynthPanel* panel_;
  Document& document_;  // the panel's
  // The last step, when wheel ticks or key presses on one slider made it: the bar and the time
  // stamp of its last tick (ms). A tick on that bar soon after grows the step; any other step,
  // undo and redo end the burst.
  struct TickBurst {
    int barId = 0;
    quint64 lastTick = 0;
  };
  std::optional<TickBurst> burst_;
  // Runs out BURST_END_MS after the last tick that changed a slider: that change then ends, so a
  // turn of the wheel or a run of key presses is made and heard once.
  QTimer burstEnd_;
  PatchLocks locks_;
  std::map<QString, QAction*> actions_;
  QMenu* recent_ = nullptr;
  LockMarks* marks_ = nullptr;
  ValueEditor values_;
  SoundList sounds_;
  SoundDock* dock_ = nullptr;
  bool broughtBack_ = false;           // the Make of a sound brought back adds no entry
  std::optional<SoundKind> lastKind_;  // of the last Randomize: what Variations offers first
  std::unique_ptr<SampleBuffer> scratchBuffer_;
  std::unique_ptr<Synth> scratch_;
};

}  // namespace quenor::ui
