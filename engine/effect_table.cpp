/*
 * Keeps routines in a small array searched from the start, one entry to an id.
 */
#include "engine/effect_table.h"

namespace quenor {

void EffectTable::enter(int16_t id, EffectRoutine routine) {
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].id == id) {
      entries_[i].routine = routine;
      return;
    }
  }
  // Once 8 ids are entered, a new one is ignored.
  if (count_ < CAPACITY) entries_[count_++] = Entry{id, routine};
}

EffectRoutine EffectTable::find(int16_t id) const {
  for (int i = 0; i < count_; ++i)
    if (entries_[i].id == id) return entries_[i].routine;
  return nullptr;
}

}  // namespace quenor
