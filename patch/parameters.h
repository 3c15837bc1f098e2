// Every parameter of the Patch described once: a row per field of the oscillator records, the
// envelope records, the filter record and the ten patch-level words, in the order a preset file
// stores them. The record block's encoding, the undo snapshots, the locks and the rolls' ranges,
// the undo step names, the accessible names and the window's controls are all read from here.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <type_traits>

#include "patch/patch.h"

namespace quenor {

// The parameters, one per row of PARAMETERS and in its order.
enum class Param : uint8_t {
  // Oscillator records (oscillators 1 ... 3 and the LFO).
  OscLfoDepth,
  OscPulseWidth,
  OscFrequency,
  OscAmplitude,
  OscEnvDepth,
  OscMute,
  OscOctaveUp,
  OscTwoOctavesUp,
  OscDetune,
  OscWaveform,
  OscFile,
  // Envelope records (Amp, Osc, Filters).
  EnvTime1,
  EnvTime2,
  EnvTime3,
  EnvTime4,
  EnvTime5,
  EnvLevel1,
  EnvLevel2,
  EnvLevel3,
  EnvLevel4,
  EnvLevel5,
  EnvLikeAmp,
  // The filter record.
  FilterCutoff,
  FilterEnvDepth,
  FilterEmphasis,
  FilterLowHigh,
  FilterBandMix,
  FilterLfoDepth,
  FilterPreGain,
  // The patch-level words.
  BaseNote,
  OutputRate,
  Stereo,
  SixteenBit,
  FilterPosition,
  Reserved,
  Effect,
  BoostAmp,
  LengthX2,
  OptimiseAmp,
};
constexpr int PARAM_COUNT = static_cast<int>(Param::OptimiseAmp) + 1;

// Where a parameter lives: in each of the four oscillator records, each of the three envelope
// records, the one filter record, or among the patch-level words.
enum class ParamGroup : uint8_t { Oscillator, Envelope, Filter, Word };
constexpr int recordsOf(ParamGroup g) {
  return g == ParamGroup::Oscillator ? 4 : g == ParamGroup::Envelope ? 3 : 1;
}

// How a parameter is set and shown.
enum class ParamKind : uint8_t {
  Number,  // a slider over low ... high
  Switch,  // a check box, 0 or 1
  Choice,  // one of a radio group's buttons, stored as a code or a dialog id (base/ids.h)
  Path,    // the oscillator's sound file: FILE_PATH_BYTES bytes, NUL-terminated
  Hidden,  // stored and kept, shown nowhere
};

// How Mutate nudges a number (Randomize draws every parameter by the kind's own recipe).
enum class Nudge : uint8_t {
  None,   // stays
  Range,  // by up to 4 % of low ... high, at least 1
  Pitch,  // by up to 2 % of low ... high (about a semitone either way)
  Time,   // by up to 15 % of itself and 5 ms
};

// One value of a Choice parameter and its name on the panel.
struct Choice {
  int16_t value;
  const char* name;
};
inline constexpr Choice WAVEFORMS[] = {{wave::TRI, "Tri"},
                                       {wave::SAW, "Saw"},
                                       {wave::PULSE, "Pulse"},
                                       {wave::NOISE, "Noise"},
                                       {wave::FILE, "File"}};
inline constexpr Choice OUTPUT_RATES[] = {
    {rate::HZ_11025, "11025"}, {rate::HZ_22050, "22050"}, {rate::HZ_44100, "44100"}};
inline constexpr Choice FILTER_POSITIONS[] = {
    {filterpos::OFF, "Off"}, {filterpos::NORMAL, "Normal"}, {filterpos::POST, "Post"}};
inline constexpr Choice EFFECTS[] = {{effect::OFF, "Off"},     {effect::PAN, "Pan"},
                                     {effect::WIDE, "Wide"},   {effect::CHORUS, "Chorus"},
                                     {effect::DELAY, "Delay"}, {effect::FLANGE, "Flange"},
                                     {effect::ECHO, "Echo"}};

struct Parameter {
  Param key;
  ParamGroup group;
  ParamKind kind;
  const char* field;     // the field of the record or Patch
  int16_t low, high;     // the range the window offers and Mutate keeps to; 0 ... 1 for switches
  int16_t defaultValue;  // of a fresh Patch's first record (patch.cpp sets the others' own)
  const char* unit;      // the unit the slider's text shows after the number ("khz", "%")
  const char* label;     // the panel's text beside or on the control ("Pre:", "MUTE")
  const char* stepName;  // the undo step ("Pre-gain"), after the record's name for records
  const char* accessibleName;  // a slider's name for screen readers, after the record's name
  // Whether a lock holds the value (in every record of the group: patch/randomize.h numbers
  // the locks in this table's order). The file path is locked with the waveform.
  bool lockable;
  Nudge nudge;
  // The value in record `record` (0 for the filter and the words).
  int32_t (*get)(const Patch& patch, int record);
  void (*set)(Patch& patch, int record, int32_t value);
  // A Choice parameter's values; empty for the others.
  std::span<const Choice> choices = {};
  // Patch-level words: the preset file version (its minor number) that added the word; a file
  // of an earlier version has no such word, and its load gives the word its default.
  int8_t sinceMinor = 0;
  // Patch-level words: the output format, which a preset file stores but a load leaves as the
  // user set it (the output settings are the user's).
  bool userSetting = false;
};

namespace params {

template <auto M>
int32_t oscGet(const Patch& p, int r) {
  return p.oscillators[static_cast<std::size_t>(r)].*M;
}
template <auto M>
void oscSet(Patch& p, int r, int32_t v) {
  auto& field = p.oscillators[static_cast<std::size_t>(r)].*M;
  field = static_cast<std::remove_reference_t<decltype(field)>>(v);
}
template <int S>
int32_t timeGet(const Patch& p, int r) {
  return p.envelopes[static_cast<std::size_t>(r)].time[S];
}
template <int S>
void timeSet(Patch& p, int r, int32_t v) {
  p.envelopes[static_cast<std::size_t>(r)].time[S] = static_cast<int16_t>(v);
}
template <int S>
int32_t levelGet(const Patch& p, int r) {
  return p.envelopes[static_cast<std::size_t>(r)].level[S];
}
template <int S>
void levelSet(Patch& p, int r, int32_t v) {
  p.envelopes[static_cast<std::size_t>(r)].level[S] = static_cast<int16_t>(v);
}
inline int32_t likeAmpGet(const Patch& p, int r) {
  return p.envelopes[static_cast<std::size_t>(r)].likeAmp;
}
inline void likeAmpSet(Patch& p, int r, int32_t v) {
  p.envelopes[static_cast<std::size_t>(r)].likeAmp = static_cast<int16_t>(v);
}
template <auto M>
int32_t filterGet(const Patch& p, int) {
  return p.filter.*M;
}
template <auto M>
void filterSet(Patch& p, int, int32_t v) {
  p.filter.*M = static_cast<int16_t>(v);
}
template <auto M>
int32_t wordGet(const Patch& p, int) {
  return p.*M;
}
template <auto M>
void wordSet(Patch& p, int, int32_t v) {
  p.*M = static_cast<int16_t>(v);
}
inline int32_t noValue(const Patch&, int) { return 0; }
inline void setNothing(Patch&, int, int32_t) {}

inline constexpr bool LOCK = true, NO_LOCK = false;

using P = Param;
using G = ParamGroup;
using K = ParamKind;
using N = Nudge;
using O = OscillatorSettings;
using F = FilterSettings;

}  // namespace params

// clang-format off
inline constexpr Parameter PARAMETERS[] = {
  // key, group, kind, field, low, high, default, unit, label, step name, accessible name,
  // lock, nudge, access; for some words their choices, the version that added them and
  // whether they are the user's output settings.
  {params::P::OscLfoDepth, params::G::Oscillator, params::K::Number, "lfoDepth", -500, 500, 0,
   "", "Lfo:", "Lfo Depth", "Lfo", params::LOCK, params::N::Range,
   params::oscGet<&params::O::lfoDepth>, params::oscSet<&params::O::lfoDepth>},
  {params::P::OscPulseWidth, params::G::Oscillator, params::K::Number, "pulseWidth", 1, 99, 50,
   "%", "Pw:", "Pulse Width", "Pw", params::LOCK, params::N::Range,
   params::oscGet<&params::O::pulseWidth>, params::oscSet<&params::O::pulseWidth>},
  {params::P::OscFrequency, params::G::Oscillator, params::K::Number, "frequency", -2400, 2400, 0,
   "khz", "Frq:", "Frequency", "Frq", params::LOCK, params::N::Pitch,
   params::oscGet<&params::O::frequency>, params::oscSet<&params::O::frequency>},
  {params::P::OscAmplitude, params::G::Oscillator, params::K::Number, "amplitude", 0, 255, 255,
   "", "Amp:", "Amplitude", "Amp", params::LOCK, params::N::Range,
   params::oscGet<&params::O::amplitude>, params::oscSet<&params::O::amplitude>},
  {params::P::OscEnvDepth, params::G::Oscillator, params::K::Number, "envDepth", -500, 500, 0,
   "", "Env:", "Env Depth", "Env", params::LOCK, params::N::Range,
   params::oscGet<&params::O::envDepth>, params::oscSet<&params::O::envDepth>},
  {params::P::OscMute, params::G::Oscillator, params::K::Switch, "mute", 0, 1, 0,
   "", "MUTE", "Mute", "", params::LOCK, params::N::None,
   params::oscGet<&params::O::mute>, params::oscSet<&params::O::mute>},
  {params::P::OscOctaveUp, params::G::Oscillator, params::K::Switch, "octaveUp", 0, 1, 0,
   "", "+1 oct", "+1 Oct", "", params::LOCK, params::N::None,
   params::oscGet<&params::O::octaveUp>, params::oscSet<&params::O::octaveUp>},
  {params::P::OscTwoOctavesUp, params::G::Oscillator, params::K::Switch, "twoOctavesUp", 0, 1, 0,
   "", "+2 oct", "+2 Oct", "", params::LOCK, params::N::None,
   params::oscGet<&params::O::twoOctavesUp>, params::oscSet<&params::O::twoOctavesUp>},
  {params::P::OscDetune, params::G::Oscillator, params::K::Switch, "detune", 0, 1, 0,
   "", "Detune", "Detune", "", params::LOCK, params::N::None,
   params::oscGet<&params::O::detune>, params::oscSet<&params::O::detune>},
  {params::P::OscWaveform, params::G::Oscillator, params::K::Choice, "waveform", wave::PULSE,
   wave::FILE, wave::SAW, "", "", "Waveform", "", params::LOCK, params::N::None,
   params::oscGet<&params::O::waveform>, params::oscSet<&params::O::waveform>, WAVEFORMS},
  {params::P::OscFile, params::G::Oscillator, params::K::Path, "filePath", 0, 0, 0,
   "", "Choose...", "Sound File", "", params::LOCK, params::N::None, params::noValue, params::setNothing},

  {params::P::EnvTime1, params::G::Envelope, params::K::Number, "time[0]", 0, 2000, 0,
   "", "T", "Stage 1 Time", "Stage 1 Time", params::LOCK, params::N::Time,
   params::timeGet<0>, params::timeSet<0>},
  {params::P::EnvTime2, params::G::Envelope, params::K::Number, "time[1]", 0, 2000, 400,
   "", "T", "Stage 2 Time", "Stage 2 Time", params::LOCK, params::N::Time,
   params::timeGet<1>, params::timeSet<1>},
  {params::P::EnvTime3, params::G::Envelope, params::K::Number, "time[2]", 0, 2000, 0,
   "", "T", "Stage 3 Time", "Stage 3 Time", params::LOCK, params::N::Time,
   params::timeGet<2>, params::timeSet<2>},
  {params::P::EnvTime4, params::G::Envelope, params::K::Number, "time[3]", 0, 2000, 0,
   "", "T", "Stage 4 Time", "Stage 4 Time", params::LOCK, params::N::Time,
   params::timeGet<3>, params::timeSet<3>},
  {params::P::EnvTime5, params::G::Envelope, params::K::Number, "time[4]", 0, 2000, 0,
   "", "T", "Stage 5 Time", "Stage 5 Time", params::LOCK, params::N::Time,
   params::timeGet<4>, params::timeSet<4>},
  {params::P::EnvLevel1, params::G::Envelope, params::K::Number, "level[0]", 0, 255, 255,
   "", "L", "Stage 1 Level", "Stage 1 Level", params::LOCK, params::N::Range,
   params::levelGet<0>, params::levelSet<0>},
  {params::P::EnvLevel2, params::G::Envelope, params::K::Number, "level[1]", 0, 255, 0,
   "", "L", "Stage 2 Level", "Stage 2 Level", params::LOCK, params::N::Range,
   params::levelGet<1>, params::levelSet<1>},
  {params::P::EnvLevel3, params::G::Envelope, params::K::Number, "level[2]", 0, 255, 0,
   "", "L", "Stage 3 Level", "Stage 3 Level", params::LOCK, params::N::Range,
   params::levelGet<2>, params::levelSet<2>},
  {params::P::EnvLevel4, params::G::Envelope, params::K::Number, "level[3]", 0, 255, 0,
   "", "L", "Stage 4 Level", "Stage 4 Level", params::LOCK, params::N::Range,
   params::levelGet<3>, params::levelSet<3>},
  {params::P::EnvLevel5, params::G::Envelope, params::K::Number, "level[4]", 0, 255, 0,
   "", "L", "Stage 5 Level", "Stage 5 Level", params::LOCK, params::N::Range,
   params::levelGet<4>, params::levelSet<4>},
  {params::P::EnvLikeAmp, params::G::Envelope, params::K::Switch, "likeAmp", 0, 1, 0,
   "", "Like Amp", "Like Amp", "", params::LOCK, params::N::None,
   params::likeAmpGet, params::likeAmpSet},

  {params::P::FilterCutoff, params::G::Filter, params::K::Number, "cutoff", 0, 255, 64,
   "", "Cut:", "Cut-off", "Filter Cut", params::LOCK, params::N::Range,
   params::filterGet<&params::F::cutoff>, params::filterSet<&params::F::cutoff>},
  {params::P::FilterEnvDepth, params::G::Filter, params::K::Number, "envDepth", -127, 127, 64,
   "", "Env:", "Filter Env Depth", "Filter Env", params::LOCK, params::N::Range,
   params::filterGet<&params::F::envDepth>, params::filterSet<&params::F::envDepth>},
  {params::P::FilterEmphasis, params::G::Filter, params::K::Number, "emphasis", 0, 256, 0,
   "", "Emph:", "Emphasis", "Filter Emph", params::LOCK, params::N::Range,
   params::filterGet<&params::F::emphasis>, params::filterSet<&params::F::emphasis>},
  {params::P::FilterLowHigh, params::G::Filter, params::K::Number, "lowHigh", -128, 128, -128,
   "", "", "Low-High", "Filter L-H", params::LOCK, params::N::Range,
   params::filterGet<&params::F::lowHigh>, params::filterSet<&params::F::lowHigh>},
  {params::P::FilterBandMix, params::G::Filter, params::K::Number, "bandMix", -128, 128, -128,
   "", "", "Band Mix", "Filter L/H-B", params::LOCK, params::N::Range,
   params::filterGet<&params::F::bandMix>, params::filterSet<&params::F::bandMix>},
  {params::P::FilterLfoDepth, params::G::Filter, params::K::Number, "lfoDepth", -127, 127, 0,
   "", "Lfo:", "Filter Lfo Depth", "Filter Lfo", params::LOCK, params::N::Range,
   params::filterGet<&params::F::lfoDepth>, params::filterSet<&params::F::lfoDepth>},
  {params::P::FilterPreGain, params::G::Filter, params::K::Number, "preGain", 0, 255, 0,
   "", "Pre:", "Pre-gain", "Filter Pre", params::LOCK, params::N::Range,
   params::filterGet<&params::F::preGain>, params::filterSet<&params::F::preGain>},

  {params::P::BaseNote, params::G::Word, params::K::Number, "baseNote", 0, 96, 48,
   "", "Base Frq =", "Base Note", "Base Frq", params::LOCK, params::N::Pitch,
   params::wordGet<&Patch::baseNote>, params::wordSet<&Patch::baseNote>},
  {params::P::OutputRate, params::G::Word, params::K::Choice, "outputRate", rate::HZ_11025,
   rate::HZ_44100, rate::HZ_22050, "", "", "Output Rate", "", params::NO_LOCK, params::N::None,
   params::wordGet<&Patch::outputRate>, params::wordSet<&Patch::outputRate>, OUTPUT_RATES, 0,
   true},
  {params::P::Stereo, params::G::Word, params::K::Switch, "stereo", 0, 1, 1,
   "", "Stereo", "Stereo", "", params::NO_LOCK, params::N::None,
   params::wordGet<&Patch::stereo>, params::wordSet<&Patch::stereo>, {}, 0, true},
  {params::P::SixteenBit, params::G::Word, params::K::Switch, "sixteenBit", 0, 1, 0,
   "", "16 bit", "16 Bit", "", params::NO_LOCK, params::N::None,
   params::wordGet<&Patch::sixteenBit>, params::wordSet<&Patch::sixteenBit>, {}, 0, true},
  {params::P::FilterPosition, params::G::Word, params::K::Choice, "filterPosition",
   filterpos::OFF, filterpos::POST, filterpos::NORMAL, "", "", "Filter Position", "", params::LOCK,
   params::N::None,
   params::wordGet<&Patch::filterPosition>, params::wordSet<&Patch::filterPosition>,
   FILTER_POSITIONS},
  {params::P::Reserved, params::G::Word, params::K::Hidden, "reserved", 0, 0, 1,
   "", "", "", "", params::NO_LOCK, params::N::None,
   params::wordGet<&Patch::reserved>, params::wordSet<&Patch::reserved>},
  {params::P::Effect, params::G::Word, params::K::Choice, "effect", effect::OFF, effect::ECHO,
   effect::OFF, "", "", "Effect", "", params::LOCK, params::N::None,
   params::wordGet<&Patch::effect>, params::wordSet<&Patch::effect>, EFFECTS},
  {params::P::BoostAmp, params::G::Word, params::K::Switch, "boostAmp", 0, 1, 0,
   "", "Boost Amp", "Boost Amp", "", params::LOCK, params::N::None,
   params::wordGet<&Patch::boostAmp>, params::wordSet<&Patch::boostAmp>, {}, 1},
  {params::P::LengthX2, params::G::Word, params::K::Switch, "lengthX2", 0, 1, 0,
   "", "x2", "Length x2", "", params::LOCK, params::N::None,
   params::wordGet<&Patch::lengthX2>, params::wordSet<&Patch::lengthX2>, {}, 1},
  {params::P::OptimiseAmp, params::G::Word, params::K::Switch, "optimiseAmp", 0, 1, 1,
   "", "Opt Amp", "Opt Amp", "", params::LOCK, params::N::None,
   params::wordGet<&Patch::optimiseAmp>, params::wordSet<&Patch::optimiseAmp>, {}, 2},
};
// clang-format on

static_assert(std::size(PARAMETERS) == PARAM_COUNT);

constexpr bool wordColumnsOnWordsAlone() {
  for (const Parameter& p : PARAMETERS) {
    if (p.group != ParamGroup::Word && (p.sinceMinor != 0 || p.userSetting)) return false;
    if (p.userSetting && p.lockable) return false;  // no lock holds the user's settings
  }
  return true;
}
static_assert(wordColumnsOnWordsAlone());

constexpr const Parameter& parameter(Param key) { return PARAMETERS[static_cast<int>(key)]; }

constexpr bool parametersInKeyOrder() {
  for (int i = 0; i < PARAM_COUNT; ++i)
    if (static_cast<int>(PARAMETERS[i].key) != i) return false;
  return true;
}
static_assert(parametersInKeyOrder(), "PARAMETERS lists the parameters in the order of Param");

// The panel's name of a Choice parameter's value; empty for a value it does not offer.
constexpr const char* choiceName(Param key, int value) {
  for (const Choice& c : parameter(key).choices)
    if (c.value == value) return c.name;
  return "";
}

// Whether a switch's value is on as Make reads it: "Like Amp" and "16 bit" only at 1, the others
// at any value but 0 (a preset may hold any 16-bit value).
constexpr bool switchOn(Param key, int32_t value) {
  return key == Param::EnvLikeAmp || key == Param::SixteenBit ? value == 1 : value != 0;
}

// How many parameters the group has.
constexpr int countOf(ParamGroup group) {
  int n = 0;
  for (const Parameter& p : PARAMETERS) n += p.group == group ? 1 : 0;
  return n;
}
// The bytes of one record of the group in the record block.
constexpr std::size_t recordBytesOf(ParamGroup group) {
  std::size_t n = 0;
  for (const Parameter& p : PARAMETERS)
    if (p.group == group) n += p.kind == ParamKind::Path ? FILE_PATH_BYTES : 2;
  return n;
}
static_assert(recordBytesOf(ParamGroup::Oscillator) == OSCILLATOR_RECORD_BYTES);
static_assert(recordBytesOf(ParamGroup::Envelope) == ENVELOPE_RECORD_BYTES);
static_assert(recordBytesOf(ParamGroup::Filter) == FILTER_RECORD_BYTES);
static_assert(4 * OSCILLATOR_RECORD_BYTES + 3 * ENVELOPE_RECORD_BYTES + FILTER_RECORD_BYTES ==
              RECORD_BLOCK_BYTES);

// What a parameter means, for the window's tooltips and screen readers and for the web page:
// the unit as it is read out (a slider's text keeps its own: Frq shows "khz" beside a number of
// cents), and one sentence. A row per parameter, in the order of PARAMETERS. On the LFO's page
// some oscillator parameters mean something else (lfoNote, lfoDescription; null when the same).
struct ParameterNote {
  Param key;
  const char* spokenUnit;   // "cents", "milliseconds", "percent", "hertz"; "" for a bare number
  const char* description;  // one sentence, ending with a full stop
  const char* lfoSpokenUnit = nullptr;
  const char* lfoDescription = nullptr;
};

// clang-format off
inline constexpr ParameterNote PARAMETER_NOTES[] = {
  {Param::OscLfoDepth, "", "How much the LFO bends the pitch, about 12 cents a unit."},
  {Param::OscPulseWidth, "percent",
   "The wave's shape: pulse width for Pulse, blend for Tri, ramp direction for Saw."},
  {Param::OscFrequency, "cents",
   "Pitch offset from the base note: 100 is a semitone, 1200 an octave.", "",
   "The LFO's rate: 1200 is about 4 Hz, 2400 about 16 Hz; negative values run much faster."},
  {Param::OscAmplitude, "", "The oscillator's share of the mix; 0 silences it."},
  {Param::OscEnvDepth, "",
   "How much the Osc envelope bends the pitch, about 12 cents a unit at full level.", nullptr,
   "How much the Osc envelope speeds the LFO up, or with a negative value slows it down."},
  {Param::OscMute, "", "Silences the oscillator.", nullptr,
   "Switches the LFO off: no Lfo slider has an effect."},
  {Param::OscOctaveUp, "", "Mixes in the wave an octave up: brighter."},
  {Param::OscTwoOctavesUp, "", "Mixes in the wave at three times the pitch."},
  {Param::OscDetune, "", "Adds a copy of the wave 20 cents higher: a thick, beating tone."},
  {Param::OscWaveform, "", "The oscillator's wave."},
  {Param::OscFile, "", "The file the File wave plays: a .WAV sound or a .OSC waveform."},
  {Param::EnvTime1, "milliseconds", "How long stage 1 takes to reach its level."},
  {Param::EnvTime2, "milliseconds", "How long stage 2 takes to reach its level."},
  {Param::EnvTime3, "milliseconds", "How long stage 3 takes to reach its level."},
  {Param::EnvTime4, "milliseconds", "How long stage 4 takes to reach its level."},
  {Param::EnvTime5, "milliseconds", "How long stage 5 takes to reach its level."},
  {Param::EnvLevel1, "", "The level stage 1 moves to from 0; 255 is full, 128 a quarter."},
  {Param::EnvLevel2, "", "The level stage 2 moves to; 255 is full, 128 a quarter."},
  {Param::EnvLevel3, "", "The level stage 3 moves to; 255 is full, 128 a quarter."},
  {Param::EnvLevel4, "", "The level stage 4 moves to; 255 is full, 128 a quarter."},
  {Param::EnvLevel5, "", "The level stage 5 moves to and holds; 255 is full, 128 a quarter."},
  {Param::EnvLikeAmp, "", "This envelope follows the Amp envelope's stages."},
  {Param::FilterCutoff, "",
   "The cutoff: 16 is about 440 Hz, 64 about 1.8 kHz, 255 about 7.4 kHz."},
  {Param::FilterEnvDepth, "", "How far the Filters envelope moves the cutoff, about twice this."},
  {Param::FilterEmphasis, "", "Resonance, a peak at the cutoff; near 256 it rings on its own."},
  {Param::FilterLowHigh, "", "-128 is all low-pass, 0 a notch, 128 all high-pass."},
  {Param::FilterBandMix, "", "How much band-pass replaces the low-high blend: -128 none, 128 all."},
  {Param::FilterLfoDepth, "", "How far the LFO moves the cutoff, about twice this."},
  {Param::FilterPreGain, "", "Drive before the filter and saturation after it; 0 is off."},
  {Param::BaseNote, "", "The base note of the three oscillators; C 4 is middle C."},
  {Param::OutputRate, "hertz", "The sample rate of the finished sound."},
  {Param::Stereo, "", "Two channels; off mixes them into one."},
  {Param::SixteenBit, "", "16-bit samples; off gives 8-bit, with hiss in quiet tails."},
  {Param::FilterPosition, "",
   "Off: no filter. Normal: the filter. Post: the filter and a gentle low-pass after it."},
  {Param::Reserved, "", ""},
  {Param::Effect, "", "The stereo effect that makes the right channel."},
  {Param::BoostAmp, "", "Lifts quiet parts and folds loud ones back: louder and dirtier."},
  {Param::LengthX2, "", "Twice as long and an octave lower."},
  {Param::OptimiseAmp, "", "Raises a quiet sound so that its peak reaches about 99 %."},
};
// clang-format on

constexpr bool notesInKeyOrder() {
  if (std::size(PARAMETER_NOTES) != PARAM_COUNT) return false;
  for (int i = 0; i < PARAM_COUNT; ++i)
    if (static_cast<int>(PARAMETER_NOTES[i].key) != i) return false;
  return true;
}
static_assert(notesInKeyOrder(), "PARAMETER_NOTES has a row per parameter in the order of Param");

// The record of the oscillator group that is the LFO.
constexpr int LFO_RECORD = 3;

// The unit of the parameter in the record as it is read out ("cents"; "" for a bare number).
std::string spokenUnitOf(Param key, int record);
// The parameter's sentence for the record.
std::string descriptionOf(Param key, int record);
// What a control says of itself, for a tooltip and a screen reader's description: its range
// and unit, then its sentence. "-2400 to 2400 cents. Pitch offset ...", "C 0 to C 8. ...",
// "On or off. ...", "Tri, Saw, Pulse, Noise or File. ...".
std::string rangeAndMeaningOf(Param key, int record);

// The name of a record for the window's texts: "Osc 1", "Osc 2", "Osc 3", "LFO"; "Amp Env",
// "Osc Env", "Filters Env"; empty for the filter and the words. record is clamped to the group.
std::string recordName(ParamGroup group, int record);
// The undo step of a change of the parameter in the record: "Osc 2 Frequency", "Cut-off".
std::string stepNameOf(Param key, int record);
// The accessible name of the parameter's slider in the record: "Osc 1 Frq", "Filter Pre".
std::string accessibleNameOf(Param key, int record);

}  // namespace quenor
