// quenor-render --play: the sound goes through a pipe to quenor-play beside this program, which
// holds the audio layer. The renderer itself loads no audio library, so a run without --play
// starts as fast as a static program can.
#pragma once

#include "engine/renderer.h"

namespace quenor {

// Plays the finished sound through the system's sound output and waits for its end; false
// (after its message) when it could not be played.
bool playSound(const Renderer& r);

}  // namespace quenor
