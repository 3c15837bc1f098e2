// The main panel's table. Rows are in creation order, which is also the order Tab goes through
// the buttons, switches and sliders: the areas as they are read (oscillator, filter, GEN, then
// envelopes, effects, output), each row by row. Frames come first (they lie beneath the
// controls they group). Lookup by id finds the first row with the id, which matters for MUTE's
// 117: the check box comes before the "Frq:" label that shares its id.
#include "shell/panel/panel_table.h"

namespace quenor::ui {
namespace {

using namespace rows;
using namespace synthid;
using K = ControlKind;
using P = Param;

// The panel's controls of the Patch: a bar, check box or button that sets the parameter, and a
// radio button that sets it to value; their texts are the parameter's label or the value's name.
constexpr ControlSpec bound(Param param, ControlSpec c) {
  c.param = param;
  return c;
}

constexpr ControlSpec bar(int id, Param param, ControlKind kind, int x, int y, int width,
                          int height) {
  return bound(param, control(id, kind, "", x, y, width, height));
}

constexpr ControlSpec check(int id, Param param, int x, int y, int width, int height) {
  return bound(param, control(id, K::CheckBox, parameter(param).label, x, y, width, height));
}

constexpr ControlSpec choice(int id, Param param, int16_t value, int x, int y, int width,
                             int height, int group) {
  ControlSpec c = bound(param, radio(id, choiceName(param, value), x, y, width, height, group));
  c.value = value;
  return c;
}

// A radio button whose id is the value a Patch stores for it (base/ids.h).
constexpr ControlSpec stored(Param param, int16_t value, int x, int y, int width, int height,
                             int group) {
  return choice(value, param, value, x, y, width, height, group);
}

// The text beside a parameter's control: the parameter's label.
constexpr ControlSpec label(int id, Param param, ControlKind kind, int x, int y, int width,
                            int height) {
  return control(id, kind, parameter(param).label, x, y, width, height);
}

// Radio groups of the panel.
constexpr int OSC_PAGE_GROUP = 1;
constexpr int WAVEFORM_GROUP = 2;
constexpr int ENV_PAGE_GROUP = 3;
constexpr int FILTER_POSITION_GROUP = 4;
constexpr int EFFECT_GROUP = 5;
constexpr int RATE_GROUP = 6;

constexpr ControlSpec SYNTH_CONTROLS[] = {
    // Frames and lines.
    control(OSC_AREA, K::Frame, "", 2, 3, 154, 94),
    control(62, K::Frame, "", 158, 3, 112, 94),  // filter area
    control(52, K::Frame, "Stage 1", 2, 119, 44, 96),
    control(53, K::Frame, "Stage 2", 46, 119, 44, 96),
    control(59, K::Frame, "Stage 3", 90, 119, 44, 96),
    control(60, K::Frame, "Stage 4", 134, 119, 44, 96),
    control(61, K::Frame, "Stage 5", 178, 119, 44, 96),
    control(NO_ID, K::Frame, "", 228, 102, 118, 39),  // effects
    control(NO_ID, K::Line, "", 228, 118, 118, 1),
    control(NO_ID, K::Frame, "-= OUTPUT =-", 228, 152, 120, 54),

    // Bitmap labels: 1876 ENV, 1877 OSC, 1878 EFX, 1879 SVF, 1880 GEN.
    bitmapLabel(877, 4, 5, 14, 14),
    bitmapLabel(876, 4, 99, 14, 8),
    bitmapLabel(879, 160, 5, 14, 14),
    bitmapLabel(878, 232, 107, 14, 14),
    bitmapLabel(880, 276, 4, 18, 8),

    // The page and position buttons beside a badge start four units after its cell: the badge's
    // picture is wider than its 14 units at every zoom.
    // Oscillator area: page, waveform, then each slider row (bar, value text) with the button or
    // switch beside it. The switch column starts below the "Frq:" row, so that its value text
    // ("+2400 khz", the widest of the panel's values) has the row up to the frame's edge to
    // itself, and 22 units right of the value column: "+0255" (31 pixels) and a little air
    // beside it.
    radio(OSC_PAGE_FIRST, "1", 28, 5, 15, 8, OSC_PAGE_GROUP),
    radio(OSC_PAGE_FIRST + 1, "2", 45, 5, 16, 8, OSC_PAGE_GROUP),
    radio(OSC_PAGE_FIRST + 2, "3", 63, 5, 16, 8, OSC_PAGE_GROUP),
    radio(OSC_PAGE_LFO, "LFO", 82, 5, 24, 8, OSC_PAGE_GROUP),
    choice(WAVE_TRI, P::OscWaveform, wave::TRI, 4, 19, 24, 9, WAVEFORM_GROUP),
    choice(WAVE_SAW, P::OscWaveform, wave::SAW, 32, 19, 24, 9, WAVEFORM_GROUP),
    choice(WAVE_PULSE, P::OscWaveform, wave::PULSE, 60, 19, 28, 9, WAVEFORM_GROUP),
    choice(WAVE_NOISE, P::OscWaveform, wave::NOISE, 92, 19, 28, 9, WAVEFORM_GROUP),
    choice(WAVE_FILE, P::OscWaveform, wave::FILE, 124, 19, 26, 8, WAVEFORM_GROUP),
    bar(OSC_PULSE_WIDTH, P::OscPulseWidth, K::HScrollBar, 30, 31, 60, 9),
    valueText(OSC_PULSE_WIDTH, K::Text, "", 92, 31, 18, 9),
    disabled(bound(P::OscFile,
                   control(CHOOSE, K::PushButton, parameter(P::OscFile).label, 124, 29, 30, 10))),
    bar(OSC_FREQUENCY, P::OscFrequency, K::HScrollBar, 30, 43, 60, 9),
    valueText(OSC_FREQUENCY, K::Text, "", 92, 43, 16, 9),
    bar(OSC_AMPLITUDE, P::OscAmplitude, K::HScrollBar, 30, 55, 60, 9),
    valueText(OSC_AMPLITUDE, K::Text, "", 92, 55, 18, 9),
    check(MUTE, P::OscMute, 114, 54, 32, 8),
    bar(OSC_LFO_DEPTH, P::OscLfoDepth, K::HScrollBar, 30, 67, 60, 9),
    valueText(OSC_LFO_DEPTH, K::Text, "", 92, 67, 18, 9),
    check(OCTAVE_UP, P::OscOctaveUp, 114, 63, 30, 10),
    bar(OSC_ENV_DEPTH, P::OscEnvDepth, K::HScrollBar, 30, 79, 60, 9),
    valueText(OSC_ENV_DEPTH, K::Text, "", 92, 79, 18, 9),
    check(TWO_OCTAVES_UP, P::OscTwoOctavesUp, 114, 73, 30, 10),
    check(DETUNE, P::OscDetune, 114, 83, 34, 10),
    // The sliders' labels; "Frq:" has MUTE's id, after the check box.
    label(119, P::OscPulseWidth, K::TextRight, 8, 31, 20, 9),
    label(MUTE, P::OscFrequency, K::TextRight, 8, 43, 20, 9),
    label(118, P::OscAmplitude, K::TextRight, 8, 55, 20, 9),
    label(120, P::OscLfoDepth, K::TextRight, 8, 67, 20, 9),
    label(121, P::OscEnvDepth, K::TextRight, 8, 79, 20, 9),

    // Filter area: position, then label, bar and value text per slider; the labels end a unit
    // before their bars, where "Emph:" has its width.
    stored(P::FilterPosition, filterpos::OFF, 184, 4, 21, 10, FILTER_POSITION_GROUP),
    stored(P::FilterPosition, filterpos::NORMAL, 206, 4, 34, 10, FILTER_POSITION_GROUP),
    stored(P::FilterPosition, filterpos::POST, 242, 4, 26, 10, FILTER_POSITION_GROUP),
    label(NO_ID, P::FilterPreGain, K::TextRight, 165, 19, 16, 8),
    bar(FILTER_PRE, P::FilterPreGain, K::HScrollBar, 182, 20, 60, 9),
    valueText(FILTER_PRE, K::Text, "", 246, 21, 18, 8),
    label(NO_ID, P::FilterCutoff, K::TextRight, 165, 30, 16, 8),
    bar(FILTER_CUTOFF, P::FilterCutoff, K::HScrollBar, 182, 30, 60, 9),
    valueText(FILTER_CUTOFF, K::Text, "", 246, 30, 18, 8),
    label(NO_ID, P::FilterEmphasis, K::TextRight, 161, 41, 20, 8),
    bar(FILTER_EMPHASIS, P::FilterEmphasis, K::HScrollBar, 182, 41, 60, 9),
    valueText(FILTER_EMPHASIS, K::Text, "", 246, 41, 18, 8),
    label(NO_ID, P::FilterEnvDepth, K::TextRight, 165, 52, 16, 8),
    bar(FILTER_ENV_DEPTH, P::FilterEnvDepth, K::HScrollBar, 182, 52, 60, 9),
    valueText(FILTER_ENV_DEPTH, K::Text, "", 246, 52, 18, 8),
    label(NO_ID, P::FilterLfoDepth, K::TextRight, 165, 63, 16, 8),
    bar(FILTER_LFO_DEPTH, P::FilterLfoDepth, K::HScrollBar, 182, 63, 60, 9),
    valueText(FILTER_LFO_DEPTH, K::Text, "", 246, 63, 18, 8),
    // Low/high and band mix: the ends of each bar named under it, its value between them; each
    // name as wide as its letters, so that the value has the room between them.
    bar(FILTER_LOW_HIGH, P::FilterLowHigh, K::HScrollBar, 162, 77, 50, 9),
    bar(FILTER_BAND_MIX, P::FilterBandMix, K::HScrollBar, 216, 77, 50, 9),
    control(NO_ID, K::Text, "L", 162, 87, 6, 8),
    valueText(FILTER_LOW_HIGH, K::TextCentre, "", 177, 87, 20, 8),
    control(NO_ID, K::TextRight, "H", 206, 87, 6, 8),
    control(NO_ID, K::Text, "L/H", 216, 87, 12, 8),
    valueText(FILTER_BAND_MIX, K::TextCentre, "", 233, 87, 20, 8),
    control(NO_ID, K::TextRight, "B", 260, 87, 6, 8),

    // Generate area. Make and Help show the faces 1234/3234 and 1456/3456.
    control(MAKE, K::BitmapButton, "&Make", 275, 13, 42, 14),
    control(HELP, K::BitmapButton, "Help", 324, 13, 12, 10),
    control(PRESET_LOAD, K::PushButton, "Load...", 276, 29, 28, 10),
    control(PRESET_SAVE, K::PushButton, "Save...", 308, 29, 28, 10),
    label(78, P::BaseNote, K::TextRight, 276, 43, 36, 8),
    valueText(BASE_NOTE, K::Text, "", 314, 43, 14, 8),
    bar(BASE_NOTE, P::BaseNote, K::HScrollBar, 276, 52, 62, 10),
    check(LENGTH_X2, P::LengthX2, 276, 66, 22, 10),
    check(BOOST_AMP, P::BoostAmp, 276, 76, 46, 10),
    check(OPT_AMP, P::OptimiseAmp, 276, 86, 42, 10),

    // Envelope area: page, "Like Amp", legend.
    radio(ENV_PAGE_FIRST, "1:Amp", 29, 99, 31, 8, ENV_PAGE_GROUP),
    radio(ENV_PAGE_FIRST + 1, "2:Osc", 63, 99, 28, 8, ENV_PAGE_GROUP),
    radio(ENV_PAGE_LAST, "3:Filters", 94, 99, 34, 8, ENV_PAGE_GROUP),
    disabled(check(LIKE_AMP, P::EnvLikeAmp, 135, 109, 42, 8)),
    control(NO_ID, K::Text, "T", 4, 109, 7, 8),
    control(NO_ID, K::Text, "= Time", 13, 109, 30, 8),
    control(NO_ID, K::Text, "L", 45, 109, 7, 8),
    control(NO_ID, K::Text, "= Level", 55, 109, 30, 8),
    // Stages 1..5: "T" and "L" over the time and level bars, value texts under them: the time's
    // on the first row, the level's on the next, as two values side by side would not fit the
    // stage's width.
    label(NO_ID, P::EnvTime1, K::Text, 4, 129, 7, 8),
    label(NO_ID, P::EnvLevel1, K::Text, 37, 129, 7, 8),
    bar(STAGE_TIME_FIRST + 0, P::EnvTime1, K::VScrollBar, 12, 131, 12, 62),
    bar(STAGE_LEVEL_FIRST + 0, P::EnvLevel1, K::VScrollBar, 26, 131, 12, 62),
    valueText(STAGE_TIME_FIRST + 0, K::TextCentre, "", 8, 197, 20, 8),
    valueText(STAGE_LEVEL_FIRST + 0, K::TextCentre, "", 22, 205, 20, 8),
    label(NO_ID, P::EnvTime2, K::Text, 49, 129, 7, 8),
    label(NO_ID, P::EnvLevel2, K::Text, 81, 129, 7, 8),
    bar(STAGE_TIME_FIRST + 1, P::EnvTime2, K::VScrollBar, 56, 131, 12, 62),
    bar(STAGE_LEVEL_FIRST + 1, P::EnvLevel2, K::VScrollBar, 70, 131, 12, 62),
    valueText(STAGE_TIME_FIRST + 1, K::TextCentre, "", 52, 197, 20, 8),
    valueText(STAGE_LEVEL_FIRST + 1, K::TextCentre, "", 66, 205, 20, 8),
    label(NO_ID, P::EnvTime3, K::Text, 92, 129, 7, 8),
    label(NO_ID, P::EnvLevel3, K::Text, 125, 129, 7, 8),
    bar(STAGE_TIME_FIRST + 2, P::EnvTime3, K::VScrollBar, 100, 131, 12, 62),
    bar(STAGE_LEVEL_FIRST + 2, P::EnvLevel3, K::VScrollBar, 114, 131, 12, 62),
    valueText(STAGE_TIME_FIRST + 2, K::TextCentre, "", 96, 197, 20, 8),
    valueText(STAGE_LEVEL_FIRST + 2, K::TextCentre, "", 110, 205, 20, 8),
    label(NO_ID, P::EnvTime4, K::Text, 136, 129, 7, 8),
    label(NO_ID, P::EnvLevel4, K::Text, 169, 129, 7, 8),
    bar(STAGE_TIME_FIRST + 3, P::EnvTime4, K::VScrollBar, 144, 131, 12, 62),
    bar(STAGE_LEVEL_FIRST + 3, P::EnvLevel4, K::VScrollBar, 158, 131, 12, 62),
    valueText(STAGE_TIME_FIRST + 3, K::TextCentre, "", 140, 197, 20, 8),
    valueText(STAGE_LEVEL_FIRST + 3, K::TextCentre, "", 154, 205, 20, 8),
    label(NO_ID, P::EnvTime5, K::Text, 180, 129, 7, 8),
    label(NO_ID, P::EnvLevel5, K::Text, 213, 129, 7, 8),
    bar(STAGE_TIME_FIRST + 4, P::EnvTime5, K::VScrollBar, 188, 131, 12, 62),
    bar(STAGE_LEVEL_FIRST + 4, P::EnvLevel5, K::VScrollBar, 202, 131, 12, 62),
    valueText(STAGE_TIME_FIRST + 4, K::TextCentre, "", 184, 197, 20, 8),
    valueText(STAGE_LEVEL_FIRST + 4, K::TextCentre, "", 198, 205, 20, 8),

    // Effects, row by row: one group over 3097..3104 (there is no 3099).
    stored(P::Effect, effect::OFF, 258, 107, 22, 9, EFFECT_GROUP),
    stored(P::Effect, effect::WIDE, 232, 120, 32, 10, EFFECT_GROUP),
    stored(P::Effect, effect::DELAY, 268, 120, 34, 10, EFFECT_GROUP),
    stored(P::Effect, effect::CHORUS, 307, 120, 34, 10, EFFECT_GROUP),
    stored(P::Effect, effect::PAN, 232, 129, 36, 10, EFFECT_GROUP),
    stored(P::Effect, effect::FLANGE, 268, 129, 36, 10, EFFECT_GROUP),
    stored(P::Effect, effect::ECHO, 307, 129, 34, 10, EFFECT_GROUP),

    // Output. Test shows the faces 1235/3235 (the word Play).
    control(TEST, K::BitmapButton, "Test", 232, 165, 42, 14),
    stored(P::OutputRate, rate::HZ_11025, 232, 183, 30, 7, RATE_GROUP),
    stored(P::OutputRate, rate::HZ_22050, 266, 183, 30, 7, RATE_GROUP),
    stored(P::OutputRate, rate::HZ_44100, 298, 183, 28, 7, RATE_GROUP),
    check(STEREO, P::Stereo, 232, 194, 32, 8),
    check(SIXTEEN_BIT, P::SixteenBit, 266, 194, 30, 9),
    control(OUTPUT_SAVE, K::PushButton, "Save...", 300, 194, 28, 10),
};

constexpr DialogSpec SYNTH = {"DIALOG_SYNTH", "", "Arial", 8, 483, 292, SYNTH_CONTROLS};

}  // namespace

const DialogSpec& dialogSynth() { return SYNTH; }

}  // namespace quenor::ui
