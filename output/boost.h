// The two optional passes over the finished 44.1 kHz 16-bit stereo sound, Boost first: a sine
// waveshaper and an amplitude normaliser. Both treat every one of the sampleCount values alike.
#pragma once

namespace quenor {

class Renderer;

// "Boost Amp": s = trunc(32767 sin(1.5 pi x / 32767) + 32768), x = s - 32768. Small signals
// gain 1.5 pi; full scale is reached at |x| ~ 10922 and silence again at |x| ~ 21845.
void boostOutput(Renderer& r);

// "Opt Amp": scales a quiet sound so that its peak reaches about 32512 from silence. Sounds
// that would gain less than 1.1 (peak above 29,556), silence and sounds lying wholly on one
// side of silence stay bit-identical.
void optimizeAmplitude(Renderer& r);

}  // namespace quenor
