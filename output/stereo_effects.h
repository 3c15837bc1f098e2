// The six stereo effects that make the rendered mono sound (left samples) stereo: each writes
// every right sample of the 44.1 kHz 16-bit stereo sound and may rewrite the left ones. All
// work in place in one ascending sweep; Flange and Echo feed back on samples already processed.
// rate, channels and bits are the sound's format (44100, 2, 16) and go unused.
#pragma once

#include <cstdint>

#include "engine/renderer.h"

namespace quenor {

// 3098 "Pan": a sweep from fully right at the first frame to almost fully left at the last.
void addPan(Renderer& r, uint32_t rate, int16_t channels, int16_t bits);
// 3100 "Wide": the right channel is the left delayed by 176 frames (4 ms).
void addWidth(Renderer& r, uint32_t rate, int16_t channels, int16_t bits);
// 3101 "Chorus": the right channel reads the left through a delay swept over 0 ... 100 frames.
void addChorus(Renderer& r, uint32_t rate, int16_t channels, int16_t bits);
// 3102 "Delay": the right channel is the left delayed by 1322 frames (30 ms).
void addDelay(Renderer& r, uint32_t rate, int16_t channels, int16_t bits);
// 3103 "Flange": a feedback comb on the left with a drifting delay; the right channel is the
// processed left 132 frames (3 ms) later.
void addFlange(Renderer& r, uint32_t rate, int16_t channels, int16_t bits);
// 3104 "Echo": recursive quarter-level echoes, 11024 frames back on the left, 11201 on the right.
void addEcho(Renderer& r, uint32_t rate, int16_t channels, int16_t bits);

// Enters the six routines above into a renderer's effect table under their radio ids.
void enterStereoEffects(EffectTable& table);

}  // namespace quenor
