// The main panel's dialog table (panel_table.cpp) and the ids of the controls the program
// addresses. The radio buttons of the output rate, the filter position and the effect have the
// ids a Patch stores for them (base/ids.h).
#pragma once

#include "base/ids.h"
#include "shell/dialogs/dialog_layout.h"

namespace quenor::ui {

// The main panel, 483 x 292.
const DialogSpec& dialogSynth();

namespace synthid {
constexpr int OSC_AREA = 50;                             // the frame around the oscillator controls
constexpr int OSC_PAGE_FIRST = 101, OSC_PAGE_LFO = 104;  // "1", "2", "3", "LFO"
constexpr int WAVE_TRI = 105, WAVE_SAW = 106, WAVE_PULSE = 107, WAVE_NOISE = 108, WAVE_FILE = 109;
constexpr int CHOOSE = 69;
constexpr int OSC_LFO_DEPTH = 166, OSC_PULSE_WIDTH = 222, OSC_FREQUENCY = 110;
constexpr int OSC_AMPLITUDE = 111, OSC_ENV_DEPTH = 113;
constexpr int MUTE = 117, OCTAVE_UP = 114, TWO_OCTAVES_UP = 115, DETUNE = 116;
constexpr int ENV_PAGE_FIRST = 777, ENV_PAGE_LAST = 779;  // "1:Amp", "2:Osc", "3:Filters"
constexpr int LIKE_AMP = 73;
constexpr int STAGE_TIME_FIRST = 54;     // 54 ... 58
constexpr int STAGE_LEVEL_FIRST = 1054;  // 1054 ... 1058
constexpr int FILTER_OFF = filterpos::OFF, FILTER_NORMAL = filterpos::NORMAL;
constexpr int FILTER_POST = filterpos::POST;
constexpr int FILTER_PRE = 486, FILTER_CUTOFF = 63, FILTER_EMPHASIS = 65;
constexpr int FILTER_ENV_DEPTH = 64, FILTER_LFO_DEPTH = 68;
constexpr int FILTER_LOW_HIGH = 66, FILTER_BAND_MIX = 67;
constexpr int MAKE = 234, HELP = 456, PRESET_LOAD = 10074, PRESET_SAVE = 74;
constexpr int BASE_NOTE = 75;
constexpr int LENGTH_X2 = 9052, BOOST_AMP = 9051, OPT_AMP = 9053;
constexpr int EFFECT_OFF = effect::OFF, EFFECT_LAST = effect::ECHO;
constexpr int TEST = 235;
constexpr int RATE_11025 = rate::HZ_11025, RATE_22050 = rate::HZ_22050;
constexpr int RATE_44100 = rate::HZ_44100;
constexpr int STEREO = 79, SIXTEEN_BIT = 85, OUTPUT_SAVE = 84;
}  // namespace synthid

}  // namespace quenor::ui
