// The four dialogs of the program as tables. Rows are in creation order: frames first (they lie
// beneath the controls they group), then each area's controls. Lookup by id finds the first row
// with the id, which matters for 117: the MUTE check box comes before the "Frq:" label that
// shares its id. Rectangles are x, y, width, height in dialog units.
#include <array>

#include "shell/dialogs/dialog_layout.h"

namespace quenor::ui {
namespace {

using K = ControlKind;
using P = Param;

constexpr ControlSpec control(int id, ControlKind kind, const char* text, int x, int y, int width,
                              int height) {
  ControlSpec c;
  c.id = id;
  c.kind = kind;
  c.text = text;
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  return c;
}

constexpr ControlSpec radio(int id, const char* text, int x, int y, int width, int height,
                            int group) {
  ControlSpec c = control(id, K::RadioButton, text, x, y, width, height);
  c.group = group;
  return c;
}

constexpr ControlSpec bitmapLabel(int id, int x, int y, int width, int height) {
  ControlSpec c = control(id, K::BitmapLabel, "", x, y, width, height);
  c.bitmap = id + 1000;
  return c;
}

constexpr ControlSpec picture(int id, const char* text, int x, int y, int width, int height,
                              int bitmap) {
  ControlSpec c = control(id, K::Picture, text, x, y, width, height);
  c.bitmap = bitmap;
  return c;
}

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

// The text beside a parameter's control: the parameter's label.
constexpr ControlSpec label(int id, Param param, ControlKind kind, int x, int y, int width,
                            int height) {
  return control(id, kind, parameter(param).label, x, y, width, height);
}

constexpr ControlSpec disabled(ControlSpec c) {
  c.disabled = true;
  return c;
}

constexpr ControlSpec defaultButton(ControlSpec c) {
  c.defaultButton = true;
  return c;
}

// ---- DIALOG_SYNTH: the main panel, 483 x 292 ----

// Radio groups of the panel.
constexpr int OSC_PAGE_GROUP = 1;
constexpr int WAVEFORM_GROUP = 2;
constexpr int ENV_PAGE_GROUP = 3;
constexpr int FILTER_POSITION_GROUP = 4;
constexpr int EFFECT_GROUP = 5;
constexpr int RATE_GROUP = 6;

constexpr ControlSpec SYNTH_CONTROLS[] = {
    // Frames and lines.
    control(50, K::Frame, "", 2, 3, 154, 94),    // oscillator area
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

    // Oscillator area: page, waveform, file.
    radio(101, "1", 24, 5, 16, 8, OSC_PAGE_GROUP),
    radio(102, "2", 42, 5, 17, 8, OSC_PAGE_GROUP),
    radio(103, "3", 60, 5, 16, 8, OSC_PAGE_GROUP),
    radio(104, "LFO", 80, 5, 24, 8, OSC_PAGE_GROUP),
    choice(105, P::OscWaveform, wave::TRI, 4, 19, 24, 9, WAVEFORM_GROUP),
    choice(106, P::OscWaveform, wave::SAW, 32, 19, 24, 9, WAVEFORM_GROUP),
    choice(107, P::OscWaveform, wave::PULSE, 60, 19, 28, 9, WAVEFORM_GROUP),
    choice(108, P::OscWaveform, wave::NOISE, 92, 19, 28, 9, WAVEFORM_GROUP),
    choice(109, P::OscWaveform, wave::FILE, 124, 19, 26, 8, WAVEFORM_GROUP),
    disabled(bound(P::OscFile,
                   control(69, K::PushButton, parameter(P::OscFile).label, 124, 29, 30, 10))),
    // Switches of the shown oscillator; MUTE before the "Frq:" label with the same id. The
    // column starts below the "Frq:" row, so that its value text ("+2400 khz", the widest of
    // the panel's values) has the row up to the frame's edge to itself, and 22 units right of
    // the value column: "+0255" (31 pixels) and a little air beside it.
    check(117, P::OscMute, 114, 54, 32, 8),
    check(114, P::OscOctaveUp, 114, 63, 30, 10),
    check(115, P::OscTwoOctavesUp, 114, 73, 30, 10),
    check(116, P::OscDetune, 114, 83, 34, 10),
    // Sliders of the shown oscillator: label, bar, value text (bar id + 500).
    label(119, P::OscPulseWidth, K::TextRight, 8, 31, 20, 9),
    bar(222, P::OscPulseWidth, K::HScrollBar, 30, 31, 60, 9),
    control(722, K::Text, "", 92, 31, 18, 9),
    label(117, P::OscFrequency, K::TextRight, 8, 43, 20, 9),
    bar(110, P::OscFrequency, K::HScrollBar, 30, 43, 60, 9),
    control(610, K::Text, "", 92, 43, 16, 9),
    label(118, P::OscAmplitude, K::TextRight, 8, 55, 20, 9),
    bar(111, P::OscAmplitude, K::HScrollBar, 30, 55, 60, 9),
    control(611, K::Text, "", 92, 55, 18, 9),
    label(120, P::OscLfoDepth, K::TextRight, 8, 67, 20, 9),
    bar(166, P::OscLfoDepth, K::HScrollBar, 30, 67, 60, 9),
    control(666, K::Text, "", 92, 67, 18, 9),
    label(121, P::OscEnvDepth, K::TextRight, 8, 79, 20, 9),
    bar(113, P::OscEnvDepth, K::HScrollBar, 30, 79, 60, 9),
    control(613, K::Text, "", 92, 79, 18, 9),

    // Envelope area: page, "Like Amp", legend.
    radio(777, "1:Amp", 25, 99, 32, 8, ENV_PAGE_GROUP),
    radio(778, "2:Osc", 58, 99, 28, 8, ENV_PAGE_GROUP),
    radio(779, "3:Filters", 90, 99, 32, 8, ENV_PAGE_GROUP),
    disabled(check(73, P::EnvLikeAmp, 135, 109, 42, 8)),
    control(NO_ID, K::Text, "T", 4, 109, 7, 8),
    control(NO_ID, K::Text, "= Time", 13, 109, 30, 8),
    control(NO_ID, K::Text, "L", 45, 109, 7, 8),
    control(NO_ID, K::Text, "= Level", 55, 109, 30, 8),
    // Stages 1..5: "T" and "L" over the time and level bars, value texts under them: the time's
    // on the first row, the level's on the next, as two values side by side would not fit the
    // stage's width.
    label(NO_ID, P::EnvTime1, K::Text, 4, 129, 7, 8),
    label(NO_ID, P::EnvLevel1, K::Text, 37, 129, 7, 8),
    bar(54, P::EnvTime1, K::VScrollBar, 12, 131, 12, 62),
    bar(1054, P::EnvLevel1, K::VScrollBar, 26, 131, 12, 62),
    control(554, K::TextCentre, "", 8, 197, 20, 8),
    control(1554, K::TextCentre, "", 22, 205, 20, 8),
    label(NO_ID, P::EnvTime2, K::Text, 49, 129, 7, 8),
    label(NO_ID, P::EnvLevel2, K::Text, 81, 129, 7, 8),
    bar(55, P::EnvTime2, K::VScrollBar, 56, 131, 12, 62),
    bar(1055, P::EnvLevel2, K::VScrollBar, 70, 131, 12, 62),
    control(555, K::TextCentre, "", 52, 197, 20, 8),
    control(1555, K::TextCentre, "", 66, 205, 20, 8),
    label(NO_ID, P::EnvTime3, K::Text, 92, 129, 7, 8),
    label(NO_ID, P::EnvLevel3, K::Text, 125, 129, 7, 8),
    bar(56, P::EnvTime3, K::VScrollBar, 100, 131, 12, 62),
    bar(1056, P::EnvLevel3, K::VScrollBar, 114, 131, 12, 62),
    control(556, K::TextCentre, "", 96, 197, 20, 8),
    control(1556, K::TextCentre, "", 110, 205, 20, 8),
    label(NO_ID, P::EnvTime4, K::Text, 136, 129, 7, 8),
    label(NO_ID, P::EnvLevel4, K::Text, 169, 129, 7, 8),
    bar(57, P::EnvTime4, K::VScrollBar, 144, 131, 12, 62),
    bar(1057, P::EnvLevel4, K::VScrollBar, 158, 131, 12, 62),
    control(557, K::TextCentre, "", 140, 197, 20, 8),
    control(1557, K::TextCentre, "", 154, 205, 20, 8),
    label(NO_ID, P::EnvTime5, K::Text, 180, 129, 7, 8),
    label(NO_ID, P::EnvLevel5, K::Text, 213, 129, 7, 8),
    bar(58, P::EnvTime5, K::VScrollBar, 188, 131, 12, 62),
    bar(1058, P::EnvLevel5, K::VScrollBar, 202, 131, 12, 62),
    control(558, K::TextCentre, "", 184, 197, 20, 8),
    control(1558, K::TextCentre, "", 198, 205, 20, 8),

    // Filter area: position, then label, bar and value text per slider; the labels end a unit
    // before their bars, where "Emph:" has its width.
    choice(8787, P::FilterPosition, filterpos::OFF, 180, 4, 22, 10, FILTER_POSITION_GROUP),
    choice(8788, P::FilterPosition, filterpos::NORMAL, 204, 4, 34, 10, FILTER_POSITION_GROUP),
    choice(8789, P::FilterPosition, filterpos::POST, 240, 4, 26, 10, FILTER_POSITION_GROUP),
    label(NO_ID, P::FilterPreGain, K::TextRight, 165, 19, 16, 8),
    bar(486, P::FilterPreGain, K::HScrollBar, 182, 20, 60, 9),
    control(986, K::Text, "", 246, 21, 18, 8),
    label(NO_ID, P::FilterCutoff, K::TextRight, 165, 30, 16, 8),
    bar(63, P::FilterCutoff, K::HScrollBar, 182, 30, 60, 9),
    control(563, K::Text, "", 246, 30, 18, 8),
    label(NO_ID, P::FilterEmphasis, K::TextRight, 161, 41, 20, 8),
    bar(65, P::FilterEmphasis, K::HScrollBar, 182, 41, 60, 9),
    control(565, K::Text, "", 246, 41, 18, 8),
    label(NO_ID, P::FilterEnvDepth, K::TextRight, 165, 52, 16, 8),
    bar(64, P::FilterEnvDepth, K::HScrollBar, 182, 52, 60, 9),
    control(564, K::Text, "", 246, 52, 18, 8),
    label(NO_ID, P::FilterLfoDepth, K::TextRight, 165, 63, 16, 8),
    bar(68, P::FilterLfoDepth, K::HScrollBar, 182, 63, 60, 9),
    control(568, K::Text, "", 246, 63, 18, 8),
    // Low/high and band mix: the ends of each bar named under it, its value between them; each
    // name as wide as its letters, so that the value has the room between them.
    bar(66, P::FilterLowHigh, K::HScrollBar, 162, 77, 50, 9),
    bar(67, P::FilterBandMix, K::HScrollBar, 216, 77, 50, 9),
    control(NO_ID, K::Text, "L", 162, 87, 6, 8),
    control(566, K::TextCentre, "", 177, 87, 20, 8),
    control(NO_ID, K::TextRight, "H", 206, 87, 6, 8),
    control(NO_ID, K::Text, "L/H", 216, 87, 12, 8),
    control(567, K::TextCentre, "", 233, 87, 20, 8),
    control(NO_ID, K::TextRight, "B", 260, 87, 6, 8),

    // Generate area. Make and Help show the faces 1234/3234 and 1456/3456.
    control(234, K::BitmapButton, "&Make", 275, 13, 42, 14),
    control(456, K::BitmapButton, "Help", 324, 13, 12, 10),
    control(10074, K::PushButton, "Load...", 276, 29, 28, 10),
    control(74, K::PushButton, "Save...", 308, 29, 28, 10),
    label(78, P::BaseNote, K::TextRight, 276, 43, 36, 8),
    control(575, K::Text, "", 314, 43, 14, 8),
    bar(75, P::BaseNote, K::HScrollBar, 276, 52, 62, 10),
    check(9052, P::LengthX2, 276, 66, 22, 10),
    check(9051, P::BoostAmp, 276, 76, 46, 10),
    check(9053, P::OptimiseAmp, 276, 86, 42, 10),

    // Effects: one group over 3097..3104 (there is no 3099).
    choice(3097, P::Effect, effect::OFF, 258, 107, 22, 9, EFFECT_GROUP),
    choice(3098, P::Effect, effect::PAN, 232, 129, 36, 10, EFFECT_GROUP),
    choice(3100, P::Effect, effect::WIDE, 232, 120, 32, 10, EFFECT_GROUP),
    choice(3101, P::Effect, effect::CHORUS, 304, 120, 34, 10, EFFECT_GROUP),
    choice(3102, P::Effect, effect::DELAY, 268, 120, 34, 10, EFFECT_GROUP),
    choice(3103, P::Effect, effect::FLANGE, 268, 129, 32, 10, EFFECT_GROUP),
    choice(3104, P::Effect, effect::ECHO, 304, 129, 34, 10, EFFECT_GROUP),

    // Output. Test shows the faces 1235/3235 (the word Play).
    control(235, K::BitmapButton, "Test", 232, 165, 42, 14),
    choice(301, P::OutputRate, rate::HZ_11025, 232, 183, 30, 7, RATE_GROUP),
    choice(302, P::OutputRate, rate::HZ_22050, 266, 183, 30, 7, RATE_GROUP),
    choice(303, P::OutputRate, rate::HZ_44100, 298, 183, 28, 7, RATE_GROUP),
    check(79, P::Stereo, 232, 194, 32, 8),
    check(85, P::SixteenBit, 266, 194, 30, 9),
    control(84, K::PushButton, "Save...", 300, 194, 28, 10),
};

constexpr DialogSpec SYNTH = {"DIALOG_SYNTH", "", "Arial", 8, 483, 292, SYNTH_CONTROLS};

// ---- DIALOG_CUSTOM: the custom oscillator designer, 208 x 99 ----

constexpr int HARMONICS = 16;
constexpr const char* HARMONIC_NUMBERS[HARMONICS] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                                     "9", "10", "11", "12", "13", "14", "15", "16"};

// Harmonic i + 1: bar 200 + i with its level text 700 + i under it and its number under that,
// 13 units apart.
constexpr std::array<ControlSpec, 3 * HARMONICS + 5> customControls() {
  std::array<ControlSpec, 3 * HARMONICS + 5> c{};
  for (int i = 0; i < HARMONICS; ++i) {
    c[i] = control(200 + i, K::VScrollBar, "", 2 + 13 * i, 4, 9, 56);
    c[HARMONICS + i] = control(700 + i, K::TextCentre, "00", 1 + 13 * i, 61, 12, 8);
    c[2 * HARMONICS + i] =
        control(NO_ID, K::TextCentre, HARMONIC_NUMBERS[i], 1 + 13 * i, 70, 12, 8);
  }
  c[3 * HARMONICS + 0] = control(234, K::PushButton, "MAKE", 2, 84, 40, 14);
  c[3 * HARMONICS + 1] = control(235, K::PushButton, "Test", 48, 84, 42, 14);
  c[3 * HARMONICS + 2] = control(104, K::PushButton, "Load..", 152, 87, 24, 10);
  c[3 * HARMONICS + 3] = control(105, K::PushButton, "Save..", 180, 87, 24, 10);
  c[3 * HARMONICS + 4] = control(106, K::Line, "", 0, 81, 208, 2);
  return c;
}

constexpr auto CUSTOM_CONTROLS = customControls();

constexpr DialogSpec CUSTOM = {"DIALOG_CUSTOM", "Custom Oscillator", "Arial", 8, 208, 101,
                               CUSTOM_CONTROLS};

// ---- DIALOG_INTRO: the first-run welcome box, 233 x 183 ----

// 393 gets "Version %u.%u" before the box is shown; 521 shows the banner 1521, 456 the help
// button's faces 1456/3456 (it does nothing here).
constexpr ControlSpec INTRO_CONTROLS[] = {
    control(104, K::Frame, "", 5, 3, 222, 44),
    picture(521, "", 70, 6, 92, 18, 1521),
    control(393, K::TextCentre, "", 85, 35, 62, 10),
    control(NO_ID, K::Text, "Quenor is a sound effects generator.", 8, 54, 216, 8),
    control(NO_ID, K::Text, "Quenor can be used for sound in the same way that a paint", 8, 62, 216,
            8),
    control(NO_ID, K::Text, "program is used for graphics.", 8, 70, 216, 8),
    control(NO_ID, K::Text, "Note: Quenor does not attempt to automatically", 8, 87, 216, 8),
    control(NO_ID, K::Text, "configure your sound card.", 8, 95, 216, 8),
    control(NO_ID, K::Text, "Please examine the settings in the OUTPUT section, (at the", 8, 103,
            216, 8),
    control(NO_ID, K::Text, "lower middle of the screen), and adjust accordingly.", 8, 111, 216, 8),
    control(NO_ID, K::Text, "Use the", 9, 130, 26, 8),
    control(456, K::BitmapButton, "", 34, 128, 14, 14),
    control(105, K::Text, "button in the GEN section for help.", 49, 130, 114, 8),
    control(103, K::Line, "", 0, 144, 233, 2),
    defaultButton(control(1, K::PushButton, "OK", 98, 152, 36, 22)),
    // 80 x 26: the text wraps over three lines.
    control(NO_ID, K::Text, "(After pressing OK, this message will never be shown again)", 137, 152,
            80, 26),
};

constexpr DialogSpec INTRO = {"DIALOG_INTRO", "Welcome", "Arial", 8, 233, 183,
                              INTRO_CONTROLS, 63,        33};

// ---- DIALOG_ABOUT: the About box, 171 x 82 ----

constexpr ControlSpec ABOUT_CONTROLS[] = {
    picture(521, "Quenor", 40, 5, 90, 18, 1521),
    control(393, K::TextCentre, "", 45, 35, 81, 8),
    control(103, K::Line, "", 0, 50, 171, 2),
    defaultButton(control(1, K::PushButton, "OK", 68, 56, 36, 22)),
};

constexpr DialogSpec ABOUT = {
    "DIALOG_ABOUT", "About Quenor", "Arial", 8, 171, 82, ABOUT_CONTROLS, 89, 64};

}  // namespace

const DialogSpec& dialogSynth() { return SYNTH; }
const DialogSpec& dialogCustom() { return CUSTOM; }
const DialogSpec& dialogIntro() { return INTRO; }
const DialogSpec& dialogAbout() { return ABOUT; }

}  // namespace quenor::ui
