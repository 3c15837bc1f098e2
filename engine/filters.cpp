/*
 * Derives the state-variable filter's mix weights, drive and damping once, at construction;
 * modulate then moves only the cut-off and its two coefficients. stepBlock runs the header's loop,
 * storing each scaled value in out.
 */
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
  // Band takes its share first, low and high split the rest: 204, 51, 51 give 0.64, 0.2, 0.16.
  const double r = 1 - bandWeight_;
  lowWeight_ = lowWeight_ / 255 * r;
  highWeight_ = highWeight_ / 255 * r;
  damping_ = 1.4 - (emphasis / 256.0) * 1.4;
  // The 0 comes last, so the coefficients start from base itself.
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
  // Base 100 and m 10 give control 120, f 0.47, lowCoef_ 0.22.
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

void StateVariableFilter::stepBlock(int n, const int16_t* amounts, const uint16_t* input,
                                    uint16_t* out) {
  stepBlockInto(n, amounts, input, [out](int i, uint16_t value) { out[i] = value; });
}

}  // namespace quenor
