#include "patch/patch_history.h"

#include <utility>

namespace quenor {

PatchValues PatchValues::of(const Patch& patch) {
  PatchValues v;
  v.records = patch.encodeRecordBlock();
  v.words = {patch.baseNote,       patch.outputRate, patch.stereo, patch.sixteenBit,
             patch.filterPosition, patch.reserved,   patch.effect, patch.boostAmp,
             patch.lengthX2,       patch.optimiseAmp};
  return v;
}

void PatchValues::applyTo(Patch& patch) const {
  patch.decodeRecordBlock(records);
  patch.baseNote = words[0];
  patch.outputRate = words[1];
  patch.stereo = words[2];
  patch.sixteenBit = words[3];
  patch.filterPosition = words[4];
  patch.reserved = words[5];
  patch.effect = words[6];
  patch.boostAmp = words[7];
  patch.lengthX2 = words[8];
  patch.optimiseAmp = words[9];
}

void PatchHistory::record(std::string name, const PatchValues& before, const PatchValues& after) {
  if (before == after) return;
  steps_.resize(position_);
  steps_.push_back(Step{std::move(name), before, after});
  position_ = steps_.size();
}

bool PatchHistory::extendLast(const PatchValues& after) {
  steps_.resize(position_);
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

const PatchValues& PatchHistory::undo() { return steps_[--position_].before; }

const PatchValues& PatchHistory::redo() { return steps_[position_++].after; }

void PatchHistory::clear() {
  steps_.clear();
  position_ = 0;
}

}  // namespace quenor
