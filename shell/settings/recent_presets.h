// The recent presets of File > Open Recent, kept in the settings.
#pragma once

#include <string>
#include <vector>

namespace quenor::ui {

// The recent presets, newest first: at most RECENT_PRESETS full paths, kept in the settings
// under RECENT_1 ... RECENT_8.
constexpr int RECENT_PRESETS = 8;
std::vector<std::string> recentPresets();
// Puts the path (made absolute) at the top of the list; a path the settings cannot hold whole
// (over 249 characters) is left out.
void rememberRecentPreset(const std::string& path);
void clearRecentPresets();

}  // namespace quenor::ui
