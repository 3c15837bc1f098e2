// What a program without a window does with a preset or a roll, done once for quenor-render and
// the library, so that both give the same bytes: the output format chosen in place of the
// preset's own, and a roll of one seed whose discarded draws say nothing.
#pragma once

#include <cstdint>

#include "base/ids.h"
#include "patch/randomize.h"
#include "patch/synth.h"

namespace quenor {

// The output format a run asks for; the preset's own output words are never read.
struct OutputChoice {
  int16_t outputRate = rate::HZ_22050;
  bool stereo = true;
  bool sixteenBit = false;
};
void setOutput(Patch& patch, const OutputChoice& output);

// One roll: rollRandom in the programs. A test gives rolls of its own that stay duds, which
// real rolls without locks never do.
using RandomRoll = RollResult (*)(Synth& synth, SoundKind kind, Dice& dice,
                                  const PatchLocks& locks);

// The roll of one seed on the Synth as it stands (quenor-render --random: the default Patch
// with the output choice, on a cleared buffer), drawn with Dice(seed). The reports of the draws
// go nowhere: when they said anything (said), the caller makes the kept draw once more, so that
// its own reports reach the sink in force.
struct SeedRoll {
  RollResult result;
  bool said = false;
};
SeedRoll rollSeed(Synth& synth, SoundKind kind, uint64_t seed, const PatchLocks& locks,
                  RandomRoll roll = rollRandom);

}  // namespace quenor
