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
  std::snprintf(text, sizeof text, "%s%u", NOTE_NAMES[((note % 12) + 12) % 12],
                static_cast<unsigned>(note / 12));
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
    case ParamKind::Number: {
      const int low = std::min<int>(p.low, p.high), high = std::max<int>(p.low, p.high);
      const int shown = std::clamp<int32_t>(value, low, high);
      return key == Param::BaseNote ? noteText(shown) : numberText(shown, p.unit);
    }
    case ParamKind::Choice:
      return choiceName(key, value);
    case ParamKind::Switch:
      return value != 0 ? "1" : "0";
    case ParamKind::Path:
    case ParamKind::Hidden:
      break;
  }
  return "";
}

}  // namespace quenor
