// The text a slider shows beside itself for its value: a signed number of at least four digits
// and the unit ("+0050 %", "-2400 khz", "+0064 " for a number without one), the base note as its
// name and octave ("C 4", "C#4"). The window's sliders and the library show the same text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "patch/parameters.h"

namespace quenor {

// The highest base note: C8.
constexpr int NOTE_LAST = 96;

// A note's name and octave: "C 0", "C#2", "B 7" (0 is C0, 12 steps an octave; -1 is "B -1").
std::string noteText(int note);
// A panel slider's text: "%+05d %s", the value and the unit.
std::string numberText(int value, std::string_view unit);
// A harmonic level slider's text in the oscillator designer: "%+03d %s".
std::string harmonicText(int value, std::string_view unit);

// What the window shows for the parameter's value: a slider's text (of the value as it is, also
// beyond the slider's range), a choice's name on its button ("Saw", "Echo"; empty for a value
// the panel does not offer), a switch's 1 when Make reads it as on (switchOn) else 0, nothing
// for the file path and the hidden word.
std::string shownValueText(Param key, int32_t value);

}  // namespace quenor
