#include "engine/filters.h"

namespace quenor {

StateVariableFilter::StateVariableFilter(uint16_t cutoff, uint16_t gain, int16_t emphasis,
                                         int16_t low, int16_t band, int16_t high, int16_t pre)
    : Generator(cutoff, gain) {
  lowWeight_ = low;
  bandWeight_ = band;
  highWeight_ = high;
  if (pre != 0) {
    drive_ = pre / 32.0;
    driven_ = true;
  }
  // With low + high = 255, as Make passes them, the three weights add up to 1.
  bandWeight_ = bandWeight_ / 255;
  const double r = 1 - bandWeight_;
  lowWeight_ = lowWeight_ / 255 * r;
  highWeight_ = highWeight_ / 255 * r;
  damping_ = 1.4 - (emphasis / 256.0) * 1.4;
  modulate(1);
  modulate(0);
}

void StateVariableFilter::modulate(int16_t m) {
  const uint16_t v = static_cast<uint16_t>(base + 2 * m);
  if (v == lastV_) return;
  lastV_ = v;
  // Compared as signed: a cut-off that went negative stays at 1.
  const int16_t c = static_cast<int16_t>(v);
  control = c > 255 ? 255 : (c < 1 ? 1 : v);
  const double f = control / 255.0;
  bandCoef_ = f;
  lowCoef_ = f * f;
}

SmoothingFilter::SmoothingFilter(uint16_t cutoff, uint16_t gain, int16_t emphasis)
    : BlockStage(cutoff, gain) {
  (void)emphasis;
  state_ = 32768;
  modulate(1);
  modulate(0);
}

// As stepBlockOf, in one pass with no local arrays: the shaping of a frame does not wait on the
// integrators' next frame, so it fills the time their recurrence leaves. Driven, frame i - 2 goes
// through the sine after frame i went through the integrators: the call's work then overlaps
// the recurrence of the frames after it instead of waiting for it.
void StateVariableFilter::stepBlock(int n, const int16_t* amounts, const uint16_t* input,
                                    uint16_t* out) {
  if (n <= 0) return;
  const uint16_t g = gain;
  if (!driven_) {
    for (int i = 0; i < n; ++i) {
      if (amounts) modulate(amounts[i]);
      out[i] = mulHigh16(shape(advance(input ? input[i] : 0)), g);
    }
  } else {
    double p1 = 0.0, p2 = 0.0;  // the mixes of frames i - 1 and i - 2
    for (int i = 0; i < n; ++i) {
      if (amounts) modulate(amounts[i]);
      const double mix = advance(input ? input[i] : 0);
      if (i > 1) out[i - 2] = mulHigh16(shape(p2), g);
      p2 = p1;
      p1 = mix;
    }
    if (n > 1) out[n - 2] = mulHigh16(shape(p2), g);
    out[n - 1] = mulHigh16(shape(p1), g);
  }
  output = out[n - 1];
}

}  // namespace quenor
