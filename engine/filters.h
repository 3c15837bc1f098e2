// The filter section: a two-integrator state-variable filter in double precision with a mix of
// its low, band and high outputs and optional drive into a sine saturation, and the fixed
// one-pole smoothing filter that the "Post" position adds after it.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/arith.h"
#include "engine/generator.h"

namespace quenor {

class StateVariableFilter final : public Generator {
 public:
  // cutoff: "Cut:" 0 ... 255, becomes base (control, the cut-off in use, is kept to 1 ... 255);
  // emphasis: "Emph:" 0 ... 256 (256: no damping); low, band, high: mix amounts 0 ... 255;
  // pre: "Pre:" drive 0 ... 255, 0 = off, pre / 32 added to 1 as the input's factor. Values from
  // a file may lie anywhere in 16 bits.
  StateVariableFilter(uint16_t cutoff, uint16_t gain, int16_t emphasis, int16_t low, int16_t band,
                      int16_t high, int16_t pre);

  uint16_t tick(uint16_t input) override { return shape(advance(input)); }
  // v = base + 2m: each unit of modulation moves the cut-off by two.
  void modulate(int16_t m) override;
  void stepBlock(int n, const int16_t* amounts, const uint16_t* input, uint16_t* out) override;

  double lowWeight() const { return lowWeight_; }
  double bandWeight() const { return bandWeight_; }
  double highWeight() const { return highWeight_; }
  double damping() const { return damping_; }
  double lowCoef() const { return lowCoef_; }
  double bandCoef() const { return bandCoef_; }
  bool driven() const { return driven_; }

 private:
  // Runs the integrators one frame on the input and returns the mix s, about -1 ... 1.
  double advance(uint16_t input) {
    double in = input / 32767.0 - 1.0;
    if (driven_) in = drive_ * in + in;
    x_ = in;
    low_ = lowCoef_ * band_ + low_;
    high_ = x_ - low_ - damping_ * band_;  // the new low, the previous band
    band_ = bandCoef_ * high_ + band_;
    return low_ * lowWeight_ + band_ * bandWeight_ + high_ * highWeight_;
  }
  // The mix as a sample: through the sine of s x pi/2 when driven, so it never clips, else
  // clipped to 0 ... 65535. A filter that has run away holds infinities or NaN: both give
  // silence for NaN, and the sine of an infinity is NaN.
  uint16_t shape(double s) const {
    if (driven_) return clampToU16(std::sin(s * 1.5707963267948966) * 32767 + 32768);
    return clampToU16(s * 32767 + 32768);
  }

  double lowWeight_;
  double bandWeight_;
  double highWeight_;
  double x_ = 0.0;  // the current input, about -1 ... 1
  double low_ = 0.0;
  double band_ = 0.0;
  double high_ = 0.0;
  double lowCoef_ = 0.0;   // f * f
  double bandCoef_ = 0.0;  // f = control / 255
  double damping_;         // feedback of band into high, 1.4 ... 0
  double drive_ = 0.0;     // pre / 32
  bool driven_ = false;
  int32_t lastV_ = -1;  // the last base + 2m, so unchanged modulation costs nothing
};

// A fixed one-pole low-pass, pole 45055 / 65536 (a corner near 2.6 kHz), whatever its cut-off.
class SmoothingFilter final : public BlockStage<SmoothingFilter> {
 public:
  static constexpr uint16_t COEFFICIENT = 20480;
  // 65535 - 20480, not 65536 - 20480: the output settles a little below its input.
  static constexpr uint32_t FEEDBACK = 45055;

  // cutoff and emphasis are accepted as the filter gets them; they change nothing.
  SmoothingFilter(uint16_t cutoff, uint16_t gain, int16_t emphasis);

  uint16_t tick(uint16_t x) override {
    // At most 20479 + 45054: no overflow.
    state_ = ((static_cast<uint32_t>(x) * COEFFICIENT) >> 16) + ((state_ * FEEDBACK) >> 16);
    return static_cast<uint16_t>(state_);
  }
  void modulate(int16_t m) override { control = static_cast<uint16_t>(base + m); }

  uint32_t state() const { return state_; }

 private:
  uint32_t state_ = 32768;  // the previous output
};

}  // namespace quenor
