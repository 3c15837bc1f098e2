// The dialog ids that a Patch stores for its radio-button selections, and the waveform codes of
// its oscillator records. A preset file holds these numbers, so they never change.
#pragma once

#include <cstdint>

namespace quenor {

// Output rate buttons.
namespace rate {
constexpr int16_t HZ_11025 = 301;
constexpr int16_t HZ_22050 = 302;
constexpr int16_t HZ_44100 = 303;
}  // namespace rate

// Filter position buttons.
namespace filterpos {
constexpr int16_t OFF = 8787;
constexpr int16_t NORMAL = 8788;
constexpr int16_t POST = 8789;
}  // namespace filterpos

// Effect buttons; the effect id is the button's id (there is no 3099).
namespace effect {
constexpr int16_t OFF = 3097;
constexpr int16_t PAN = 3098;
constexpr int16_t WIDE = 3100;
constexpr int16_t CHORUS = 3101;
constexpr int16_t DELAY = 3102;
constexpr int16_t FLANGE = 3103;
constexpr int16_t ECHO = 3104;
}  // namespace effect

// Waveform codes of an oscillator record.
namespace wave {
constexpr int16_t PULSE = 0;
constexpr int16_t SAW = 1;
constexpr int16_t TRI = 2;
constexpr int16_t NOISE = 3;
constexpr int16_t FILE = 4;
}  // namespace wave

}  // namespace quenor
