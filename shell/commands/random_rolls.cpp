// Randomize and Mutate from the Sound menu: a roll keeps the locked values, is one undo step and
// plays when "Play Rolls" is on.
#include <QAction>
#include <QRandomGenerator>

#include "notify/notifications.h"
#include "patch/preset_file.h"
#include "patch/randomize.h"
#include "shell/commands/step_names.h"
#include "shell/commands/window_commands.h"
#include "shell/panel/synth_panel.h"
#include "shell/window/main_window.h"

namespace quenor::ui {

namespace {

// The status text after a roll whose every draw was near-silent or audible for less than
// MIN_AUDIBLE_MS: "All 12 draws silent or short" (it fits the status pane).
std::string dudStatus(int draws) {
  return "All " + std::to_string(draws) + " draws silent or short";
}

}  // namespace

void WindowCommands::roll(const std::string& name, bool mutation, SoundKind kind) {
  closeEditor(false);
  burstEnd_.stop();  // the roll's own sound replaces what a burst of ticks would have made
  const uint64_t seed = seedSource ? seedSource() : QRandomGenerator::global()->generate64();
  Dice dice(seed);
  const RollResult result = mutation ? rollMutation(panel_->synth(), dice, locks_)
                                     : rollRandom(panel_->synth(), kind, dice, locks_);
  startUnnamedSound();
  commitStep(name);
  if (mutation)
    addSound("mutation", "Mutation", seed);
  else
    addSound(std::string(soundKindName(kind)), std::string(soundKindTitle(kind)), seed);
  if (action(QStringLiteral("playRolls"))->isChecked()) audition();
  // Locks can leave nothing but duds to draw: the roll keeps its last draw and says so in the
  // status pane (after the playing, which ends with "Ready") until the next Make or play.
  if (result.dud) setStatus(dudStatus(result.draws));
}

void WindowCommands::startUnnamedSound() {
  // A roll is a new sound, not an edit of the file loaded: Save asks for a name, Export offers
  // none, and the caption names no file. The step of the roll takes the file along, so Undo
  // brings the file's name back with its values.
  if (!document_.startUnnamed()) return;
  setCaption(programCaption().toStdString());
}

void WindowCommands::randomize(SoundKind kind) {
  lastKind_ = kind;
  roll("Randomize " + std::string(soundKindTitle(kind)), false, kind);
}

void WindowCommands::mutate() { roll("Mutate", true, SoundKind::Any); }

}  // namespace quenor::ui
