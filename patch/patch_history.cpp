/*
 * Snapshots a Patch's values and keeps the snapshots as a line of steps with a cursor, position_.
 * Undo and redo only move the cursor and hand back a snapshot, which the caller applies; recording
 * or extending cuts off the steps beyond it.
 */
#include "patch/patch_history.h"

#include <tuple>
#include <utility>

#include "patch/parameters.h"

namespace quenor {

// of() and applyTo() index words by a running count without a bounds check, so the table's Word
// rows must match its length.
static_assert(countOf(ParamGroup::Word) == std::tuple_size_v<decltype(PatchValues::words)>);

PatchValues PatchValues::of(const Patch& patch) {
  PatchValues v;
  v.records = patch.encodeRecordBlock();
  std::size_t k = 0;
  for (const Parameter& p : PARAMETERS)
    if (p.group == ParamGroup::Word) v.words[k++] = static_cast<int16_t>(p.get(patch, 0));
  return v;
}

void PatchValues::applyTo(Patch& patch) const {
  patch.decodeRecordBlock(records);
  std::size_t k = 0;
  for (const Parameter& p : PARAMETERS)
    if (p.group == ParamGroup::Word) p.set(patch, 0, words[k++]);
}

void PatchHistory::record(std::string name, const PatchValues& before, const PatchValues& after) {
  if (before == after) return;
  steps_.resize(position_);
  // With clean_ 3 and position_ 1, a later third step would otherwise pass for the saved state.
  if (clean_ != NEVER_CLEAN && clean_ > position_) clean_ = NEVER_CLEAN;  // its steps went
  steps_.push_back(Step{std::move(name), before, after});
  position_ = steps_.size();
}

bool PatchHistory::extendLast(const PatchValues& after) {
  steps_.resize(position_);
  // The values at the end of the last step change: a clean state there, or among the undone
  // steps, is no longer reachable.
  if (clean_ != NEVER_CLEAN && clean_ >= position_) clean_ = NEVER_CLEAN;
  // A slider moved 64 to 70 and back to 64 leaves no step.
  if (steps_.back().before == after) {
    steps_.pop_back();
    position_ = steps_.size();
    return false;
  }
  steps_.back().after = after;
  return true;
}

std::string PatchHistory::undoName() const {
  return canUndo() ? steps_[position_ - 1].name : std::string();
}

std::string PatchHistory::redoName() const {
  return canRedo() ? steps_[position_].name : std::string();
}

// The reference points into steps_, so use it before the next record, extendLast or clear.
const PatchValues& PatchHistory::undo() { return steps_[--position_].before; }

const PatchValues& PatchHistory::redo() { return steps_[position_++].after; }

void PatchHistory::clear() {
  steps_.clear();
  position_ = 0;
  clean_ = 0;
}

}  // namespace quenor
