// The program's dialogs as data: every control with its id, kind, text and rectangle in dialog
// units, in the order the dialog creates them (which is also the order Tab goes through the
// panel's controls), and the Patch parameter it sets (the parameter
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

// A slider's value text: its bar's id + 500, in every dialog.
constexpr int VALUE_TEXT_OFFSET = 500;

// The four dialogs' tables stand beside the code that shows them: the panel's in
// shell/panel/panel_table.h, the designer's in shell/designer/designer_table.h, the welcome and
// About boxes' in shell/window/box_tables.h, each with the ids of its controls.

// The rows the tables are written with. Rectangles are x, y, width, height in dialog units.
namespace rows {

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
  ControlSpec c = control(id, ControlKind::RadioButton, text, x, y, width, height);
  c.group = group;
  return c;
}

// A picture that does nothing, bitmap id + 1000.
constexpr ControlSpec bitmapLabel(int id, int x, int y, int width, int height) {
  ControlSpec c = control(id, ControlKind::BitmapLabel, "", x, y, width, height);
  c.bitmap = id + 1000;
  return c;
}

constexpr ControlSpec picture(int id, const char* text, int x, int y, int width, int height,
                              int bitmap) {
  ControlSpec c = control(id, ControlKind::Picture, text, x, y, width, height);
  c.bitmap = bitmap;
  return c;
}

// The value text of the bar barId.
constexpr ControlSpec valueText(int barId, ControlKind kind, const char* text, int x, int y,
                                int width, int height) {
  return control(barId + VALUE_TEXT_OFFSET, kind, text, x, y, width, height);
}

constexpr ControlSpec disabled(ControlSpec c) {
  c.disabled = true;
  return c;
}

constexpr ControlSpec defaultButton(ControlSpec c) {
  c.defaultButton = true;
  return c;
}

}  // namespace rows

}  // namespace quenor::ui
