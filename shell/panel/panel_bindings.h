// The panel's controls and the Patch parameters they set, as the panel's dialog table binds them:
// which parameter (and so which lock, step name, range and accessible name) a control stands
// for on the shown pages.
#pragma once

#include <optional>

#include "patch/parameters.h"
#include "patch/randomize.h"
#include "shell/dialogs/dialog_layout.h"

namespace quenor::ui {

// The panel's control with the id that sets a parameter (the first such row of the table); a
// value text (its bar's id + 500) stands for its bar. Null for the controls that set none: the
// page buttons, Make, Test, Help, Load..., Save..., labels and frames.
const ControlSpec* boundControl(int dialogId);
// Whether the id is a bar of the panel that sets a number (the base note included).
bool isSliderBar(int dialogId);
// A value text's id becomes its bar's; any other id stays.
int barOf(int dialogId);

// The record a parameter of the group is shown from, with the oscillator page (101 ... 104) and
// the envelope page (777 ... 779) shown; 0 for the filter and the words.
int shownRecord(ParamGroup group, int shownOscPage, int shownEnvPage);

// The value that a control shows on the shown pages: a slider's bar or its value text, a check
// box, any of the waveform buttons or "Choose..." (the waveform), any button of the
// filter-position or effect group. None for the controls that show no sound parameter: the page
// buttons, the output format, Make, Test, Help, Load..., Save..., labels and frames.
std::optional<Lockable> lockableForControl(int dialogId, int shownOscPage, int shownEnvPage);

// The radio button of a Choice parameter that stands for value; 0 when none does.
int buttonFor(Param param, int value);

}  // namespace quenor::ui
