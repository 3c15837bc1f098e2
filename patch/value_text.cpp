#include "patch/value_text.h"

#include <algorithm>
#include <cstdio>

namespace quenor {

namespace {

constexpr std::size_t VALUE_TEXT_BYTES = 20;

constexpr const char* NOTE_NAMES[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                        "F#", "G ", "G#", "A ", "A#", "B "};

std::string formatted(const char* format, int value, std::string_view unit) {
  char text[VALUE_TEXT_BYTES];
  const std::string u(unit);
  std::snprintf(text, sizeof text, format, value, u.c_str());
  return text;
}

}  // namespace

std::string noteText(int note) {
  char text[VALUE_TEXT_BYTES];
  // Octaves below 0 (a preset's note beyond the range) count down from -1.
  const int octave = note >= 0 ? note / 12 : -((11 - note) / 12);
  std::snprintf(text, sizeof text, "%s%d", NOTE_NAMES[((note % 12) + 12) % 12], octave);
  return text;
}

std::string numberText(int value, std::string_view unit) {
  return formatted("%+05d %s", value, unit);
}

std::string harmonicText(int value, std::string_view unit) {
  return formatted("%+03d %s", value, unit);
}

std::string shownValueText(Param key, int32_t value) {
  const Parameter& p = parameter(key);
  switch (p.kind) {
    case ParamKind::Number:
      // A value beyond the slider's range is shown as it is (the thumb stands at the end).
      return key == Param::BaseNote ? noteText(value) : numberText(value, p.unit);
    case ParamKind::Choice:
      return choiceName(key, value);
    case ParamKind::Switch:
      return switchOn(key, value) ? "1" : "0";
    case ParamKind::Path:
    case ParamKind::Hidden:
      break;
  }
  return "";
}

}  // namespace quenor
