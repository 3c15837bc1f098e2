// The welcome and About boxes' tables. Rectangles are x, y, width, height in dialog units.
#include "shell/window/box_tables.h"

namespace quenor::ui {
namespace {

using namespace rows;
using namespace boxid;
using K = ControlKind;

// ---- DIALOG_INTRO: the first-run welcome box, 233 x 183 ----

// The banner shows the picture 1521, the help button the faces 1456/3456 (it does nothing
// here).
constexpr ControlSpec INTRO_CONTROLS[] = {
    control(104, K::Frame, "", 5, 3, 222, 44),
    picture(BANNER, "", 70, 6, 92, 18, 1521),
    control(VERSION_TEXT, K::TextCentre, "", 85, 35, 62, 10),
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
    control(HELP_PICTURE, K::BitmapButton, "", 34, 128, 14, 14),
    control(105, K::Text, "button in the GEN section for help.", 49, 130, 114, 8),
    control(103, K::Line, "", 0, 144, 233, 2),
    defaultButton(control(OK, K::PushButton, "OK", 98, 152, 36, 22)),
    // 80 x 26: the text wraps over three lines.
    control(NO_ID, K::Text, "(After pressing OK, this message will never be shown again)", 137, 152,
            80, 26),
};

constexpr DialogSpec INTRO = {"DIALOG_INTRO", "Welcome", "Arial", 8, 233, 183,
                              INTRO_CONTROLS, 63,        33};

// ---- DIALOG_ABOUT: the About box, 171 x 82 ----

constexpr ControlSpec ABOUT_CONTROLS[] = {
    picture(BANNER, "Quenor", 40, 5, 90, 18, 1521),
    control(VERSION_TEXT, K::TextCentre, "", 45, 35, 81, 8),
    control(103, K::Line, "", 0, 50, 171, 2),
    defaultButton(control(OK, K::PushButton, "OK", 68, 56, 36, 22)),
};

constexpr DialogSpec ABOUT = {
    "DIALOG_ABOUT", "About Quenor", "Arial", 8, 171, 82, ABOUT_CONTROLS, 89, 64};

}  // namespace

const DialogSpec& dialogIntro() { return INTRO; }
const DialogSpec& dialogAbout() { return ABOUT; }

}  // namespace quenor::ui
