// The handful of values kept between runs: the output options, the start-up preset, whether the
// introduction has been shown and the designer's last oscillator file. One INI file,
// MORVADEL.INI in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config), section
// Quenor; integers are stored as decimal text.
//
// Something other than a regular file under that name (a folder, a FIFO, a device, or a link to
// one) is an unreadable settings file: it is never opened in a way that could wait, every read
// gives the default and every write fails.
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
// Writes the value as "%d". Creates the file (and its folder) on the first write. False when the
// value could not be stored; reason (when given) then says why ("Is a directory").
bool writeSettingInt(const char* key, int16_t value, std::string* reason = nullptr);
bool writeSettingString(const char* key, const std::string& text, std::string* reason = nullptr);

}  // namespace quenor
