// The dialog tables of the first-run welcome box and the About box (box_tables.cpp) and the ids
// of their controls.
#pragma once

#include "shell/dialogs/dialog_layout.h"

namespace quenor::ui {

const DialogSpec& dialogIntro();  // the welcome box, 233 x 183
const DialogSpec& dialogAbout();  // the About box, 171 x 82

namespace boxid {
constexpr int OK = 1;
constexpr int VERSION_TEXT = 393;  // "Version %u.%u", set before the box is shown
constexpr int BANNER = 521;
constexpr int HELP_PICTURE = 456;  // the welcome box's picture of the Help button
}  // namespace boxid

}  // namespace quenor::ui
