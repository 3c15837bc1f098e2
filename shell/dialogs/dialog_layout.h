// The program's dialogs as data: every control with its id, kind, text and rectangle in dialog
// units, in the order the dialog creates them, and the Patch parameter it sets (the parameter
// table, patch/parameters.h, gives its range, unit, label and names). One builder turns a
// DialogSpec into widgets; no other code places a control by hand. Plain data, no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "patch/parameters.h"

namespace quenor::ui {

// A control without an id of its own (legends, frames that nothing addresses).
constexpr int NO_ID = -1;

enum class ControlKind {
  Frame,         // a sunken frame ("shade" box); text, when not empty, is its title
  Line,          // a one-unit horizontal shade line
  Text,          // static text, left-aligned
  TextRight,     // static text, right-aligned
  TextCentre,    // static text, centred
  BitmapLabel,   // a picture that does nothing: bitmap number `bitmap`
  Picture,       // a picture (the About box's banner): bitmap number `bitmap`
  BitmapButton,  // a button drawn with faces id + 1000 (up) and id + 3000 (pressed)
  PushButton,    // a standard push button
  CheckBox,      // automatic check box
  RadioButton,   // automatic radio button; buttons with the same `group` form one group
  HScrollBar,    // horizontal scroll bar
  VScrollBar,    // vertical scroll bar
};

struct ControlSpec {
  int id = NO_ID;
  ControlKind kind = ControlKind::Text;
  const char* text = "";
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  int group = 0;               // radio buttons: group number, 1, 2 ...; 0 for every other kind
  int bitmap = 0;              // BitmapLabel and Picture: the bitmap's number (":/bitmaps/<n>.png")
  bool disabled = false;       // disabled when the dialog is created
  bool defaultButton = false;  // PushButton: the button that Enter presses (a dialog's "OK")
  // The panel's controls of the Patch: the parameter the control sets, in the shown record for
  // the oscillator and envelope parameters; a radio button also the value it stands for.
  std::optional<Param> param;
  int16_t value = 0;
};

struct DialogSpec {
  const char* name;        // "DIALOG_SYNTH"
  const char* caption;     // window title; empty for a child panel
  const char* fontFamily;  // "Arial"
  int fontPoints;          // 8
  int width, height;       // dialog units
  std::span<const ControlSpec> controls;
  int left = 0, top = 0;  // modal dialogs: position in the owner's client area, dialog units
};

// The four dialogs of the program.
const DialogSpec& dialogSynth();   // the main panel, 483 x 292
const DialogSpec& dialogCustom();  // the custom oscillator designer
const DialogSpec& dialogIntro();   // the first-run welcome box
const DialogSpec& dialogAbout();   // the About box

}  // namespace quenor::ui
