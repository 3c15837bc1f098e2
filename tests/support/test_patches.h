// Patches shared by the golden-sound test, the fuzz seed corpus and the Make benchmark. The golden
// hashes pin the sounds of the first three: change them only together with the hashes.
#pragma once

#include "base/ids.h"
#include "patch/patch.h"

namespace quenor::testing {

// Noise and a pulse with an LFO link, through Flange.
inline Patch noisyFlange() {
  Patch p;
  p.oscillators[0].waveform = wave::NOISE;
  p.oscillators[1].mute = 0;
  p.oscillators[1].waveform = wave::PULSE;
  p.oscillators[1].pulseWidth = 20;
  p.oscillators[1].lfoDepth = 60;
  p.effect = effect::FLANGE;
  p.filter.emphasis = 180;
  return p;
}

// Every oscillator with detune, "+2 oct" and links; own envelopes, a driven Post filter, Echo,
// Boost and x2.
inline Patch everythingOn() {
  Patch p;
  for (int k = 0; k < 3; ++k) {
    p.oscillators[k].mute = 0;
    p.oscillators[k].waveform = static_cast<int16_t>(k);
    p.oscillators[k].detune = 1;
    p.oscillators[k].twoOctavesUp = 1;
    p.oscillators[k].lfoDepth = static_cast<int16_t>(40 * (k + 1));
    p.oscillators[k].envDepth = -30;
  }
  p.oscillators[LFO].waveform = wave::SAW;
  p.oscillators[LFO].envDepth = 25;
  for (EnvelopeSettings& e : p.envelopes) {
    e.time = {30, 200, 150, 100, 120};
    e.level = {255, 100, 200, 40, 0};
    e.likeAmp = 0;
  }
  p.filter.preGain = 40;
  p.filter.lfoDepth = -50;
  p.filterPosition = filterpos::POST;
  p.effect = effect::ECHO;
  p.boostAmp = 1;
  p.lengthX2 = 1;
  return p;
}

// A triangle and a gliding noise, a noise LFO and a band-pass mix, through Pan.
inline Patch panAndGlide() {
  Patch p;
  p.oscillators[0].waveform = wave::TRI;
  p.oscillators[0].pulseWidth = 10;
  p.oscillators[0].octaveUp = 1;
  p.oscillators[2].mute = 0;
  p.oscillators[2].waveform = wave::NOISE;
  p.oscillators[2].amplitude = 40;
  p.oscillators[LFO].waveform = wave::NOISE;
  p.oscillators[LFO].frequency = 3000;
  p.filter.lowHigh = 60;
  p.filter.bandMix = 0;
  p.effect = effect::PAN;
  p.baseNote = 20;
  return p;
}

// The heaviest patch the panel can set: every oscillator and the LFO on with links and detune,
// own Osc and Filters envelopes, a driven Post filter, Flange, Boost, Opt Amp, x2 at 44100 Hz
// stereo 16-bit.
inline Patch heaviestPatch() {
  Patch p;
  for (int k = 0; k < 3; ++k) {
    OscillatorSettings& o = p.oscillators[k];
    o.mute = 0;
    o.waveform = static_cast<int16_t>(k);  // Pulse, Saw, Tri
    o.detune = 1;
    o.octaveUp = 1;
    o.lfoDepth = 120;
    o.envDepth = -80;
    o.frequency = static_cast<int16_t>(k * 700);
  }
  p.oscillators[LFO].envDepth = 50;
  for (EnvelopeSettings& e : p.envelopes) {
    e.time = {200, 1500, 1500, 1500, 800};
    e.level = {255, 180, 220, 120, 0};
    e.likeAmp = 0;
  }
  p.filter.emphasis = 200;
  p.filter.lfoDepth = 40;
  p.filter.preGain = 64;
  p.filterPosition = filterpos::POST;
  p.effect = effect::FLANGE;
  p.boostAmp = 1;
  p.optimiseAmp = 1;
  p.lengthX2 = 1;
  p.outputRate = rate::HZ_44100;
  p.stereo = 1;
  p.sixteenBit = 1;
  return p;
}

}  // namespace quenor::testing
