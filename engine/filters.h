// The filter section: a two-integrator state-variable filter in double precision with a mix of
// its low, band and high outputs and optional drive into a sine saturation, and the fixed
// one-pole smoothing filter that the "Post" position adds after it.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/arith.h"
#include "engine/driven_sine.h"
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
  // The loop of stepBlock, handing each frame's scaled value to emit(i, value) in frame order
  // instead of storing it, so that the stages after the filter can run in the same loop. Leaves
  // output at the last value.
  template <typename Emit>
  void stepBlockInto(int n, const int16_t* amounts, const uint16_t* input, Emit&& emit);
  // As stepBlockInto with frame i's input from input(i), called in frame order.
  template <typename Input, typename Emit>
  void stepBlockFrom(int n, const int16_t* amounts, Input&& input, Emit&& emit);

  double lowWeight() const { return lowWeight_; }
  double bandWeight() const { return bandWeight_; }
  double highWeight() const { return highWeight_; }
  double damping() const { return damping_; }
  double lowCoef() const { return lowCoef_; }
  double bandCoef() const { return bandCoef_; }
  bool driven() const { return driven_; }

 private:
  template <bool MODULATED, bool INPUT, bool DRIVEN, typename Input, typename Emit>
  void runInto(int n, const int16_t* amounts, Input& input, Emit& emit);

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
    if (driven_) return drivenSample(s);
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

// One pass with the state in locals: the filter's own fields cannot be stores of emit, so the
// integrators stay in registers from frame to frame. The shaping of a frame does not wait on the
// integrators' next frame, so it fills the time their recurrence leaves. Driven, frame i - 2 goes
// through the sine after frame i went through the integrators: the call's work then overlaps
// the recurrence of the frames after it instead of waiting for it. The arithmetic is advance(),
// modulate() and shape() term for term.
template <bool MODULATED, bool INPUT, bool DRIVEN, typename Input, typename Emit>
void StateVariableFilter::runInto(int n, const int16_t* amounts, Input& input, Emit& emit) {
  double low = low_, band = band_, high = high_, x = x_;
  double lowCoef = lowCoef_, bandCoef = bandCoef_;
  int32_t lastV = lastV_;
  uint16_t ctrl = control;
  const uint16_t b = base;
  const double damping = damping_, drive = drive_;
  const double lw = lowWeight_, bw = bandWeight_, hw = highWeight_;
  const uint16_t g = gain;
  uint16_t last = 0;
  double p1 = 0.0, p2 = 0.0;  // driven: the mixes of frames i - 1 and i - 2
  for (int i = 0; i < n; ++i) {
    if constexpr (MODULATED) {
      const uint16_t v = static_cast<uint16_t>(b + 2 * amounts[i]);
      if (v != lastV) {
        lastV = v;
        const int16_t c = static_cast<int16_t>(v);
        ctrl = c > 255 ? 255 : (c < 1 ? 1 : v);
        const double f = ctrl / 255.0;
        bandCoef = f;
        lowCoef = f * f;
      }
    }
    double in = (INPUT ? input(i) : 0) / 32767.0 - 1.0;
    if constexpr (DRIVEN) in = drive * in + in;
    x = in;
    low = lowCoef * band + low;
    high = x - low - damping * band;
    band = bandCoef * high + band;
    const double mix = low * lw + band * bw + high * hw;
    if constexpr (DRIVEN) {
      if (i > 1) {
        last = mulHigh16(drivenSample(p2), g);
        emit(i - 2, last);
      }
      p2 = p1;
      p1 = mix;
    } else {
      last = mulHigh16(clampToU16(mix * 32767 + 32768), g);
      emit(i, last);
    }
  }
  if constexpr (DRIVEN) {
    if (n > 1) {
      last = mulHigh16(drivenSample(p2), g);
      emit(n - 2, last);
    }
    last = mulHigh16(drivenSample(p1), g);
    emit(n - 1, last);
  }
  low_ = low;
  band_ = band;
  high_ = high;
  x_ = x;
  lowCoef_ = lowCoef;
  bandCoef_ = bandCoef;
  lastV_ = lastV;
  control = ctrl;
  output = last;
}

// A loop for each combination of links, input and drive: none is tested per frame.
template <typename Input, typename Emit>
void StateVariableFilter::stepBlockFrom(int n, const int16_t* amounts, Input&& input, Emit&& emit) {
  if (n <= 0) return;
  if (amounts) {
    if (driven_) return runInto<true, true, true>(n, amounts, input, emit);
    return runInto<true, true, false>(n, amounts, input, emit);
  }
  if (driven_) return runInto<false, true, true>(n, amounts, input, emit);
  return runInto<false, true, false>(n, amounts, input, emit);
}

template <typename Emit>
void StateVariableFilter::stepBlockInto(int n, const int16_t* amounts, const uint16_t* input,
                                        Emit&& emit) {
  if (n <= 0) return;
  if (input)
    return stepBlockFrom(
        n, amounts, [input](int i) { return input[i]; }, emit);
  const auto zero = [](int) { return uint16_t{0}; };
  const int variant = (amounts ? 2 : 0) + (driven_ ? 1 : 0);
  switch (variant) {
    case 0:
      return runInto<false, false, false>(n, amounts, zero, emit);
    case 1:
      return runInto<false, false, true>(n, amounts, zero, emit);
    case 2:
      return runInto<true, false, false>(n, amounts, zero, emit);
    default:
      return runInto<true, false, true>(n, amounts, zero, emit);
  }
}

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
