// The example presets shipped in presets/: one Patch per typical game sound, built in code so
// that every .syn file is exactly what the program's own writer makes of it. quenor_make_presets
// writes them; tests/patch/example_presets_test.cpp renders them.
#pragma once

#include <array>
#include <cstdint>

#include "base/ids.h"
#include "patch/patch.h"

namespace quenor::presets {

// Waveform codes of OscillatorSettings::waveform.
constexpr int16_t PULSE = wave::PULSE, SAW = wave::SAW, TRI = wave::TRI, NOISE = wave::NOISE;
// Effect ids of Patch::effect.
constexpr int16_t EFFECT_OFF = effect::OFF, PAN = effect::PAN, WIDE = effect::WIDE,
                  CHORUS = effect::CHORUS, DELAY = effect::DELAY, FLANGE = effect::FLANGE,
                  ECHO = effect::ECHO;

// Five stages of time (ms, 0 ... 2000) and level (0 ... 255).
inline void shape(EnvelopeSettings& e, std::array<int16_t, 5> time, std::array<int16_t, 5> level,
                  int16_t likeAmp = 0) {
  e.time = time;
  e.level = level;
  e.likeAmp = likeAmp;
}

// Base note n of the "Base Frq =" slider: octave n / 12, note n % 12 (C = 0).
constexpr int16_t note(int octave, int semitone) {
  return static_cast<int16_t>(octave * 12 + semitone);
}

// The panel's start values with the LFO muted; each example sets what it needs on top.
inline Patch blank() {
  Patch p;
  p.oscillators[LFO].mute = 1;
  return p;
}

// Coin pick-up: a bright square at B5 that jumps a fourth (to E6) after 80 ms and rings out.
inline Patch coin() {
  Patch p = blank();
  OscillatorSettings& square = p.oscillators[0];
  square.waveform = PULSE;
  square.pulseWidth = 50;
  square.envDepth = 42;  // +500 cents at the Osc envelope's full level
  OscillatorSettings& sparkle = p.oscillators[1];
  sparkle.mute = 0;
  sparkle.waveform = TRI;
  sparkle.pulseWidth = 99;  // a pure sine
  sparkle.frequency = 1200;
  sparkle.amplitude = 90;
  sparkle.envDepth = 42;
  // The pitch step: level 0 for 80 ms, then at once full level, held past the end.
  shape(p.envelopes[OSC_ENVELOPE], {80, 0, 600, 0, 0}, {0, 255, 255, 0, 0});
  shape(p.envelopes[AMP_ENVELOPE], {0, 90, 380, 0, 0}, {255, 210, 0, 0, 0});
  p.baseNote = note(5, 11);
  p.filterPosition = filterpos::OFF;
  p.effect = EFFECT_OFF;
  return p;
}

// Laser shot: a thin pulse and a detuned saw diving 2.5 octaves in a quarter second, through a
// resonant filter and the flanger's metallic comb.
inline Patch laser() {
  Patch p = blank();
  OscillatorSettings& pulse = p.oscillators[0];
  pulse.waveform = PULSE;
  pulse.pulseWidth = 30;
  pulse.envDepth = 250;  // 3000 cents above the base at the start
  OscillatorSettings& saw = p.oscillators[1];
  saw.mute = 0;
  saw.waveform = SAW;
  saw.detune = 1;
  saw.amplitude = 160;
  saw.envDepth = 250;
  shape(p.envelopes[OSC_ENVELOPE], {0, 260, 0, 0, 0}, {255, 0, 0, 0, 0});
  shape(p.envelopes[AMP_ENVELOPE], {0, 40, 230, 0, 0}, {255, 230, 0, 0, 0});
  shape(p.envelopes[FILTER_ENVELOPE], {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 1);
  p.filter.cutoff = 170;
  p.filter.envDepth = 60;
  p.filter.emphasis = 140;
  p.baseNote = note(4, 0);
  p.effect = FLANGE;
  return p;
}

// Explosion: low gliding noise for the rumble and held noise two octaves up for the crack; the
// noise pitch sinks and a driven low-pass closes as it fades, with the echo's quarter-level
// repeat after 250 ms.
inline Patch explosion() {
  Patch p = blank();
  OscillatorSettings& rumble = p.oscillators[0];
  rumble.waveform = NOISE;
  rumble.octaveUp = 1;
  rumble.envDepth = 150;  // the noise rate falls 1800 cents as the Osc envelope falls
  OscillatorSettings& crack = p.oscillators[1];
  crack.mute = 0;
  crack.waveform = NOISE;
  crack.detune = 1;  // held values: a grainy crackle
  crack.frequency = 2400;
  crack.amplitude = 110;
  shape(p.envelopes[OSC_ENVELOPE], {0, 900, 0, 0, 0}, {255, 0, 0, 0, 0});
  shape(p.envelopes[AMP_ENVELOPE], {0, 120, 1300, 0, 0}, {255, 190, 0, 0, 0});
  shape(p.envelopes[FILTER_ENVELOPE], {0, 700, 0, 0, 0}, {255, 0, 0, 0, 0});
  p.filter.cutoff = 30;
  p.filter.envDepth = 110;
  p.filter.emphasis = 40;
  p.filter.preGain = 60;
  p.baseNote = note(2, 0);
  p.effect = ECHO;
  return p;
}

// Jump: a square rising an octave from G3, fast at first and easing off, softened a little.
inline Patch jump() {
  Patch p = blank();
  OscillatorSettings& square = p.oscillators[0];
  square.waveform = PULSE;
  square.pulseWidth = 40;
  square.envDepth = 100;  // +1200 cents at full level
  // Half way (level 180 squared) after 60 ms, the top after 200 ms.
  shape(p.envelopes[OSC_ENVELOPE], {60, 140, 0, 0, 0}, {180, 255, 255, 255, 255});
  shape(p.envelopes[AMP_ENVELOPE], {0, 200, 80, 0, 0}, {255, 200, 0, 0, 0});
  shape(p.envelopes[FILTER_ENVELOPE], {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 1);
  p.filter.cutoff = 150;
  p.filter.envDepth = 0;
  p.baseNote = note(3, 7);
  p.effect = EFFECT_OFF;
  return p;
}

// Power-up: a triangle and a square an octave above, trilling a fifth with a square-wave LFO
// while the pitch climbs an octave over 0.7 s, with chorus.
inline Patch powerUp() {
  Patch p = blank();
  OscillatorSettings& tri = p.oscillators[0];
  tri.waveform = TRI;
  tri.lfoDepth = 58;   // 696 cents: the LFO's upper half plays a fifth higher
  tri.envDepth = 100;  // +1200 cents at the end
  OscillatorSettings& square = p.oscillators[1];
  square.mute = 0;
  square.waveform = PULSE;
  square.frequency = 1200;
  square.amplitude = 110;
  square.lfoDepth = 58;
  square.envDepth = 100;
  OscillatorSettings& lfo = p.oscillators[LFO];
  lfo.mute = 0;
  lfo.waveform = PULSE;
  lfo.frequency = 2130;  // about 11.4 Hz
  shape(p.envelopes[OSC_ENVELOPE], {700, 0, 0, 0, 0}, {255, 255, 255, 255, 255});
  shape(p.envelopes[AMP_ENVELOPE], {10, 600, 200, 0, 0}, {255, 230, 0, 0, 0});
  shape(p.envelopes[FILTER_ENVELOPE], {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 1);
  p.filter.cutoff = 190;
  p.filter.envDepth = 0;
  p.baseNote = note(4, 0);
  p.effect = CHORUS;
  return p;
}

// Hit: a triangle thud falling two octaves to C2 in 60 ms under a burst of bright gliding noise
// that a resonant low-pass closes within 80 ms.
inline Patch hit() {
  Patch p = blank();
  OscillatorSettings& thud = p.oscillators[0];
  thud.waveform = TRI;
  thud.envDepth = 200;  // starts 2400 cents above the base
  OscillatorSettings& noise = p.oscillators[1];
  noise.mute = 0;
  noise.waveform = NOISE;
  noise.frequency = 2400;
  noise.octaveUp = 1;
  noise.twoOctavesUp = 1;  // a new value every 10 frames at C4
  noise.amplitude = 255;
  shape(p.envelopes[OSC_ENVELOPE], {0, 60, 0, 0, 0}, {255, 0, 0, 0, 0});
  shape(p.envelopes[AMP_ENVELOPE], {0, 30, 110, 0, 0}, {255, 140, 0, 0, 0});
  shape(p.envelopes[FILTER_ENVELOPE], {0, 80, 0, 0, 0}, {255, 0, 0, 0, 0});
  p.filter.cutoff = 60;
  p.filter.envDepth = 90;
  p.filter.emphasis = 90;
  p.baseNote = note(2, 0);
  p.effect = EFFECT_OFF;
  return p;
}

// Blip: a 70 ms square at A5 through the post smoothing, for menus and cursors.
inline Patch blip() {
  Patch p = blank();
  OscillatorSettings& square = p.oscillators[0];
  square.waveform = PULSE;
  square.pulseWidth = 50;
  shape(p.envelopes[AMP_ENVELOPE], {0, 25, 45, 0, 0}, {255, 200, 0, 0, 0});
  shape(p.envelopes[FILTER_ENVELOPE], {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 1);
  p.filter.cutoff = 180;
  p.filter.envDepth = 0;
  p.filterPosition = filterpos::POST;
  p.baseNote = note(5, 9);
  p.effect = EFFECT_OFF;
  return p;
}

// Chime: three sines at E5 and the bell-like ratios 2.76 and 4 of it, struck and ringing out
// over 0.9 s after a 5 ms onset, panned from right to left (a pan that sums back to the same
// sound in mono).
inline Patch chime() {
  Patch p = blank();
  for (int k = 0; k < 3; ++k) {
    p.oscillators[k].mute = 0;
    p.oscillators[k].waveform = TRI;
    p.oscillators[k].pulseWidth = 99;  // pure sines
  }
  p.oscillators[1].frequency = 1758;  // 2.76 times the base
  p.oscillators[1].amplitude = 110;
  p.oscillators[2].frequency = 2400;
  p.oscillators[2].amplitude = 60;
  shape(p.envelopes[AMP_ENVELOPE], {5, 120, 775, 0, 0}, {255, 150, 0, 0, 0});
  p.filterPosition = filterpos::OFF;
  p.baseNote = note(5, 4);
  p.effect = PAN;
  return p;
}

struct ExamplePreset {
  const char* name;  // file name without ".syn"
  Patch (*make)();
};

inline constexpr std::array<ExamplePreset, 8> EXAMPLE_PRESETS = {{
    {"coin", coin},
    {"laser", laser},
    {"explosion", explosion},
    {"jump", jump},
    {"powerup", powerUp},
    {"hit", hit},
    {"blip", blip},
    {"chime", chime},
}};

}  // namespace quenor::presets
