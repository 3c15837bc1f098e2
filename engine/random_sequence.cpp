/*
 * Hands every caller the same sequence, so one's draw advances all.
 */
#include "engine/random_sequence.h"

namespace quenor {

namespace {
RandomSequence theRandomSequence;
}

RandomSequence& randomSequence() { return theRandomSequence; }

}  // namespace quenor
