#include "engine/random_sequence.h"

namespace quenor {

namespace {
// Each thread's own: a noise takes its sequence when it is built and draws from it while its
// graph renders, so two threads rendering at once never draw from each other's.
thread_local RandomSequence theRandomSequence;
}  // namespace

RandomSequence& randomSequence() { return theRandomSequence; }

}  // namespace quenor
