// Undo and redo for the Patch: each user step keeps the values before and after it, so undoing
// restores exactly what the user saw. Steps hold every value a preset stores plus the three
// output words, nothing of the document state (path, change flags).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "patch/patch.h"

namespace quenor {

// Every user-editable value of a Patch: the record block and the ten patch-level words.
struct PatchValues {
  std::array<uint8_t, RECORD_BLOCK_BYTES> records{};
  std::array<int16_t, 10> words{};

  static PatchValues of(const Patch& patch);
  // Writes the values into patch; its document state and observer stay.
  void applyTo(Patch& patch) const;

  bool operator==(const PatchValues&) const = default;
};

class PatchHistory {
 public:
  // Adds a step named for the menu ("Cut-off", "Load Preset"). A step that changes nothing is
  // not kept; a new step drops every step that had been undone. Unlimited depth.
  void record(std::string name, const PatchValues& before, const PatchValues& after);
  // The last done step ends at after instead (a burst of wheel ticks on one slider grows one
  // step); it goes when it no longer changes anything. Every undone step goes. False when the
  // step went. Call only when canUndo.
  bool extendLast(const PatchValues& after);

  bool canUndo() const { return position_ > 0; }
  bool canRedo() const { return position_ < steps_.size(); }
  // The names of the steps that undo and redo would take; empty when there is none.
  std::string undoName() const;
  std::string redoName() const;

  // Steps back (the values before the step) or forward (the values after it). Call only when
  // canUndo / canRedo.
  const PatchValues& undo();
  const PatchValues& redo();

  // The clean state: where the values are those of the preset file last loaded or saved. The
  // window's unsaved-changes mark follows it, so undoing back to a save clears the mark. clear()
  // makes the start clean; a new step that drops the clean state's steps, or a change of the
  // last step's end while it is the clean one, leaves no clean state until the next markClean.
  void markClean() { clean_ = position_; }
  bool isClean() const { return clean_ == position_; }

  // Forgets every step; the start is clean.
  void clear();
  std::size_t size() const { return steps_.size(); }
  // How many steps are done: the step undo would take is position() - 1.
  std::size_t position() const { return position_; }

 private:
  struct Step {
    std::string name;
    PatchValues before;
    PatchValues after;
  };
  std::vector<Step> steps_;
  static constexpr std::size_t NEVER_CLEAN = static_cast<std::size_t>(-1);
  std::size_t position_ = 0;  // steps_[0 .. position_) are done
  std::size_t clean_ = 0;     // the position of the clean state, or NEVER_CLEAN
};

}  // namespace quenor
