// Table oscillators: one 4096-entry cycle read by a 16-bit phase (table index = phase >> 4).
// WaveOscillator (Pulse, Saw, Tri for oscillators 1-3) and LfoOscillator (the LFO page); the
// HarmonicOscillator shares the OscillatorVoice below.
#pragma once

#include <cstdint>

#include "base/ids.h"
#include "engine/generator.h"
#include "engine/pitch_tables.h"

namespace quenor {

constexpr int WAVE_TABLE_SIZE = 4096;
// One table entry as an angle, 2 pi / 4096 radians, as the sine tables have always been built:
// entry i of a sine cycle is sin(i x TABLE_ANGLE).
constexpr double TABLE_ANGLE = 0.0015339807878856412;
using WaveTable = uint16_t[WAVE_TABLE_SIZE];

// sin(i x TABLE_ANGLE) for i = 0 ... 4095, computed once per process: every table built from a
// sine cycle reads it instead of calling the sine 4096 times for each oscillator of each Make.
// It stays a run-time table: the compiler's sine (GCC's, exactly rounded) differs from the C
// library's in 3 of the 4096 entries, by one unit in the last place.
const double* sineCycle();

// Fills one cycle. shape is the "Pw:" value (1 ... 99 from the panel, anything from a file).
// risingSawFromFifty: the oscillators' Saw rises for shape >= 50, the LFO's for shape < 50.
// Any code other than Pulse, Saw or Tri leaves the table all 0.
void fillWaveTable(WaveTable& table, int16_t wave, int16_t shape, bool risingSawFromFifty);
// table[k] = src[(n * k) mod 4096] / 2 + src[k] / 2: the cycle mixed with n cycles of itself.
void applyOctaveOverlay(WaveTable& table, int n);
// Three cycles of 1366 entries, the third cut short: the WaveOscillator's "+2 oct".
void applyThreeCycleOverlay(WaveTable& table);

// What a frame of an OscillatorVoice changes: its phases, their steps and the last pitch. Kept
// apart from the table so that a block loop can hold it in locals, where no store of a sample
// makes the compiler go back to memory for a phase. Each 16-bit phase and step is held in the
// upper half of a 32-bit word: the word wraps exactly where the phase does, and the table index
// phase >> 4 is word >> 20, with nothing to mask.
struct VoiceMotion {
  uint32_t wideStep = 0;
  uint32_t widePhase = 0;
  uint32_t wideStep2 = 0;
  uint32_t widePhase2 = 0;
  int32_t lastPitch = -1;  // the last unclamped base + m, so unchanged modulation costs nothing

  uint16_t step() const { return static_cast<uint16_t>(wideStep >> 16); }
  uint16_t phase() const { return static_cast<uint16_t>(widePhase >> 16); }
  uint16_t step2() const { return static_cast<uint16_t>(wideStep2 >> 16); }
  uint16_t phase2() const { return static_cast<uint16_t>(widePhase2 >> 16); }

  // The phase moves before the table is read.
  uint16_t tick(const WaveTable& table, bool detune) {
    widePhase += wideStep;
    if (!detune) return table[widePhase >> 20];
    widePhase2 += wideStep2;
    return static_cast<uint16_t>(table[widePhase >> 20] / 2 + table[widePhase2 >> 20] / 2);
  }
  // v = base + m: control = v clamped to 2 ... 29996; step and step2 from the StepTable steps
  // (the detuned index 29996 + 20 reads the last entry). Returns the new control value.
  uint16_t setPitch(uint16_t v, uint16_t control, const uint16_t* steps) {
    if (v == lastPitch) return control;
    lastPitch = v;
    const uint16_t p = clampPitch(v);
    const uint32_t p2 = static_cast<uint32_t>(p) + DETUNE_OFFSET;
    wideStep = static_cast<uint32_t>(steps[p]) << 16;
    wideStep2 = static_cast<uint32_t>(steps[p2 < PITCH_TABLE_SIZE ? p2 : PITCH_TABLE_SIZE - 1])
                << 16;
    return p;
  }
};

// The table, phases and pitch handling shared by the WaveOscillator and HarmonicOscillator.
struct OscillatorVoice {
  OscillatorVoice() : steps(pitchTables().step) {}

  WaveTable table = {};
  VoiceMotion motion;
  bool detune = false;
  const uint16_t* steps;  // the shared StepTable, held so that a pitch change calls nothing

  uint16_t tick() { return motion.tick(table, detune); }
  uint16_t setPitch(uint16_t v, uint16_t control) { return motion.setPitch(v, control, steps); }

  // n frames of setPitch(base + amounts[i]) (none when amounts is null) and tick, the raw values
  // to y; returns control as the last setPitch leaves it.
  uint16_t run(int n, const int16_t* amounts, uint16_t base, uint16_t control, uint16_t* y) {
    VoiceMotion m = motion;
    if (amounts) {
      for (int i = 0; i < n; ++i) {
        control = m.setPitch(static_cast<uint16_t>(base + amounts[i]), control, steps);
        y[i] = m.tick(table, detune);
      }
    } else {
      for (int i = 0; i < n; ++i) y[i] = m.tick(table, detune);
    }
    motion = m;
    return control;
  }
};

template <bool MODULATED, bool DETUNE>
class WaveFrames;

class WaveOscillator final : public BlockStage<WaveOscillator> {
 public:
  // pitch: pitch index; wave 0 Pulse, 1 Saw, 2 Tri; shape: "Pw:" 1 ... 99.
  WaveOscillator(uint16_t pitch, uint16_t gain, int16_t wave, int16_t shape, bool octaveUp,
                 bool twoOctavesUp, bool detune);
  uint16_t tick(uint16_t) override { return voice_.tick(); }
  void modulate(int16_t m) override {
    control = voice_.setPitch(static_cast<uint16_t>(base + m), control);
  }
  // The block loop's raw values (stepBlockOf).
  void runBlock(int n, const int16_t* amounts, const uint16_t*, uint16_t* y) {
    control = voice_.run(n, amounts, base, control, y);
  }

  const OscillatorVoice& voice() const { return voice_; }

 private:
  template <bool MODULATED, bool DETUNE>
  friend class WaveFrames;
  friend class WavePairFrames;

  OscillatorVoice voice_;
};

// A WaveOscillator stepped a frame at a time from inside another stage's loop: frame(i) is the
// scaled value that frame i of stepBlock(n, amounts, ...) gives, called for i = 0, 1, ... in
// order. The voice's motion is held here, a local of that loop, so that it stays in registers;
// finish() hands it back to the oscillator.
template <bool MODULATED, bool DETUNE>
class WaveFrames {
 public:
  WaveFrames(WaveOscillator& osc, const int16_t* amounts)
      : osc_(osc),
        amounts_(amounts),
        table_(osc.voice_.table),
        steps_(osc.voice_.steps),
        motion_(osc.voice_.motion),
        control_(osc.control),
        base_(osc.base),
        gain_(osc.gain) {}

  uint16_t operator()(int i) {
    if constexpr (MODULATED)
      control_ = motion_.setPitch(static_cast<uint16_t>(base_ + amounts_[i]), control_, steps_);
    last_ = mulHigh16(motion_.tick(table_, DETUNE), gain_);
    return last_;
  }
  // After the last frame: the oscillator as stepBlock leaves it.
  void finish(int n) {
    osc_.voice_.motion = motion_;
    osc_.control = control_;
    if (n > 0) osc_.output = last_;
  }

 private:
  WaveOscillator& osc_;
  const int16_t* amounts_;
  const WaveTable& table_;
  const uint16_t* steps_;
  VoiceMotion motion_;
  uint16_t control_;
  uint16_t base_;
  uint16_t gain_;
  uint16_t last_ = 0;
};

// Two WaveOscillators stepped together from inside another stage's loop, as WaveFrames steps
// one: frame(i) is the 16-bit wrapped sum of their scaled values of frame i, the sum the render
// takes of its sources. Whether each is modulated or detuned is a flag here rather than a
// template argument: the loop it runs in waits on its own recurrence, and a branch taken the same
// way every frame costs it nothing.
class WavePairFrames {
 public:
  // amountsA, amountsB: each oscillator's modulation of the block, null for one without links.
  WavePairFrames(WaveOscillator& a, const int16_t* amountsA, WaveOscillator& b,
                 const int16_t* amountsB)
      : a_(a, amountsA), b_(b, amountsB) {}

  uint16_t operator()(int i) { return static_cast<uint16_t>(a_.frame(i) + b_.frame(i)); }
  void finish(int n) {
    a_.finish(n);
    b_.finish(n);
  }

 private:
  struct Voice {
    Voice(WaveOscillator& osc, const int16_t* amounts)
        : osc(osc),
          amounts(amounts),
          table(osc.voice_.table),
          steps(osc.voice_.steps),
          motion(osc.voice_.motion),
          control(osc.control),
          base(osc.base),
          gain(osc.gain),
          detune(osc.voice_.detune) {}
    uint16_t frame(int i) {
      if (amounts)
        control = motion.setPitch(static_cast<uint16_t>(base + amounts[i]), control, steps);
      last = mulHigh16(motion.tick(table, detune), gain);
      return last;
    }
    void finish(int n) {
      osc.voice_.motion = motion;
      osc.control = control;
      if (n > 0) osc.output = last;
    }
    WaveOscillator& osc;
    const int16_t* amounts;
    const WaveTable& table;
    const uint16_t* steps;
    VoiceMotion motion;
    uint16_t control;
    uint16_t base;
    uint16_t gain;
    bool detune;
    uint16_t last = 0;
  };
  Voice a_;
  Voice b_;
};

class LfoOscillator final : public BlockStage<LfoOscillator> {
 public:
  // rate: the LFO page's "Frq:" value; it runs at the frequency of pitch index 2 * rate, two
  // octaves down. A wave code other than 0, 1, 2 (the LFO set to File) gives a table of zeros.
  LfoOscillator(uint16_t rate, uint16_t gain, int16_t wave, int16_t shape, bool octaveUp,
                bool twoOctavesUp);
  uint16_t tick(uint16_t) override {
    if (!tableFilled_) fillTable();
    return advance(table_, phase_, step_);
  }
  void modulate(int16_t m) override { control = setRate(base, m, steps_, lastRate_, step_); }
  // The block loop's raw values (stepBlockOf), with the phase and step in locals.
  void runBlock(int n, const int16_t* amounts, const uint16_t*, uint16_t* y) {
    if (!tableFilled_) fillTable();
    uint16_t phase = phase_, step = step_;
    int32_t lastRate = lastRate_;
    for (int i = 0; i < n; ++i) {
      if (amounts) control = setRate(base, amounts[i], steps_, lastRate, step);
      y[i] = advance(table_, phase, step);
    }
    phase_ = phase;
    step_ = step;
    lastRate_ = lastRate;
  }

  const WaveTable& table() {
    if (!tableFilled_) fillTable();
    return table_;
  }
  uint16_t step() const { return step_; }
  uint16_t phase() const { return phase_; }

 private:
  // The phase moves before the table is read.
  static uint16_t advance(const WaveTable& table, uint16_t& phase, uint16_t step) {
    phase = static_cast<uint16_t>(phase + step);
    return table[phase >> 4];
  }
  // v = base + m, the pitch index p = 2v becomes control; the step follows v when it changed.
  static uint16_t setRate(uint16_t base, int16_t m, const uint16_t* steps, int32_t& lastRate,
                          uint16_t& step);

  // The cycle is filled when the LFO is first stepped: an LFO that nothing reads is never
  // stepped, and its Tri cycle would cost the sine cycle's 4096 sines for nothing.
  void fillTable();

  WaveTable table_;
  bool tableFilled_ = false;
  int16_t wave_;
  int16_t shape_;
  bool octaveUp_;
  bool twoOctavesUp_;
  const uint16_t* steps_;  // the shared StepTable
  uint16_t step_ = 0;
  uint16_t phase_ = 0;
  int32_t lastRate_ = -1;  // the last v, so unchanged modulation costs nothing
};

}  // namespace quenor
