// The end fade of every Make: the last frames of the 44.1 kHz 16-bit stereo sound ramp down to
// silence.
#pragma once

namespace quenor {

class Renderer;

// The last 18 frames of a sound of more than 19 frames, going back from the last frame with a
// gain rising from 0 by 1/36 a frame.
void applyEndFade(Renderer& r);

}  // namespace quenor
