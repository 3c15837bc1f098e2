// The designer's table: the sixteen harmonic bars with their level texts and numbers, then the
// buttons under a line.
#include "shell/designer/designer_table.h"

#include <array>

namespace quenor::ui {
namespace {

using namespace rows;
using namespace customid;
using K = ControlKind;

constexpr const char* HARMONIC_NUMBERS[HARMONICS] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                                     "9", "10", "11", "12", "13", "14", "15", "16"};

// Harmonic i + 1: its bar with the level text under it and its number under that, 13 units
// apart.
constexpr std::array<ControlSpec, 3 * HARMONICS + 5> customControls() {
  std::array<ControlSpec, 3 * HARMONICS + 5> c{};
  for (int i = 0; i < HARMONICS; ++i) {
    c[i] = control(HARMONIC_FIRST + i, K::VScrollBar, "", 2 + 13 * i, 4, 9, 56);
    c[HARMONICS + i] = valueText(HARMONIC_FIRST + i, K::TextCentre, "00", 1 + 13 * i, 61, 12, 8);
    c[2 * HARMONICS + i] =
        control(NO_ID, K::TextCentre, HARMONIC_NUMBERS[i], 1 + 13 * i, 70, 12, 8);
  }
  c[3 * HARMONICS + 0] = control(MAKE, K::PushButton, "MAKE", 2, 84, 40, 14);
  c[3 * HARMONICS + 1] = control(TEST, K::PushButton, "Test", 48, 84, 42, 14);
  c[3 * HARMONICS + 2] = control(LOAD, K::PushButton, "Load..", 152, 87, 24, 10);
  c[3 * HARMONICS + 3] = control(SAVE, K::PushButton, "Save..", 180, 87, 24, 10);
  c[3 * HARMONICS + 4] = control(106, K::Line, "", 0, 81, 208, 2);
  return c;
}

constexpr auto CUSTOM_CONTROLS = customControls();

constexpr DialogSpec CUSTOM = {"DIALOG_CUSTOM", "Custom Oscillator", "Arial", 8, 208, 101,
                               CUSTOM_CONTROLS};

}  // namespace

const DialogSpec& dialogCustom() { return CUSTOM; }

}  // namespace quenor::ui
