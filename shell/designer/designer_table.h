// The custom oscillator designer's dialog table (designer_table.cpp) and the ids of its controls.
#pragma once

#include "shell/dialogs/dialog_layout.h"

namespace quenor::ui {

// The designer, 208 x 101.
const DialogSpec& dialogCustom();

namespace customid {
constexpr int HARMONIC_FIRST = 200;  // 200 ... 215, harmonic 1 ... 16; texts 700 ... 715
constexpr int HARMONICS = 16;
constexpr int LEVEL_MAX = 99;
constexpr int MAKE = 234, TEST = 235, LOAD = 104, SAVE = 105;
}  // namespace customid

}  // namespace quenor::ui
