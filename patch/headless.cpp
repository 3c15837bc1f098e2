/*
 * Overwrites a Patch's output words, and draws a roll from a seed while catching its messages.
 */
#include "patch/headless.h"

#include "notify/message_lines.h"

namespace quenor {

void setOutput(Patch& patch, const OutputChoice& output) {
  patch.outputRate = output.outputRate;
  patch.stereo = output.stereo ? 1 : 0;
  patch.sixteenBit = output.sixteenBit ? 1 : 0;
}

SeedRoll rollSeed(Synth& synth, SoundKind kind, uint64_t seed, const PatchLocks& locks,
                  RandomRoll roll) {
  MessageLines discarded;
  // Lasts until return, so what the roll reports lands in discarded, not the caller's sink.
  ThreadSinkScope scope(&discarded);
  Dice dice(seed);
  SeedRoll rolled;
  rolled.result = roll(synth, kind, dice, locks);
  rolled.said = !discarded.text().empty();
  return rolled;
}

}  // namespace quenor
