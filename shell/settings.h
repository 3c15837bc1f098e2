// The handful of values kept between runs: the output options, the start-up preset, whether the
// introduction has been shown and the designer's last oscillator file. One INI file,
// MORVADEL.INI in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), section
// Quenor; integers are stored as decimal text.
#pragma once

#include <cstdint>
#include <string>

namespace quenor {

// Longest text readSettingString returns: 249 characters (a 250-byte buffer with its terminator).
constexpr std::size_t SETTING_TEXT_MAX = 249;

// The settings file's full path, read from the environment at each call.
std::string settingsFilePath();

// The key's integer value; the default when the key is absent or its text is not a number.
int16_t readSettingInt(const char* key, int16_t defaultValue);
// The key's text (or the default), cut to SETTING_TEXT_MAX characters.
std::string readSettingString(const char* key, const char* defaultText);
// Writes the value as "%d". Creates the file (and its folder) on the first write.
void writeSettingInt(const char* key, int16_t value);
void writeSettingString(const char* key, const std::string& text);

}  // namespace quenor
