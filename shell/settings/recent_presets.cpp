/*
 * Keeps the recent list in numbered settings keys, slot 1 being the newest. Each change reads the
 * whole list, edits it in memory and writes the slots back; no copy is held between calls.
 */
#include "shell/settings/recent_presets.h"

#include <QFileInfo>
#include <algorithm>

#include "shell/settings/settings.h"

namespace quenor::ui {

namespace {

std::string recentKey(int n) { return "RECENT_" + std::to_string(n); }

void writeRecentPresets(const std::vector<std::string>& paths) {
  // Goes through all eight slots so that entries past the end of a shorter list are blanked. A
  // slot that already holds its value is not written again.
  for (int n = 1; n <= RECENT_PRESETS; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    const std::string key = recentKey(n);
    const std::string value = i < paths.size() ? paths[i] : std::string();
    if (readSettingString(key.c_str(), "") != value) writeSettingString(key.c_str(), value);
  }
}

}  // namespace

std::vector<std::string> recentPresets() {
  std::vector<std::string> paths;
  for (int n = 1; n <= RECENT_PRESETS; ++n) {
    std::string path = readSettingString(recentKey(n).c_str(), "");
    // Blank slots and repeats are skipped, so the list closes up around gaps.
    if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end())
      paths.push_back(std::move(path));
  }
  return paths;
}

void rememberRecentPreset(const std::string& path) {
  if (path.empty()) return;
  const std::string full = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
  if (full.size() > SETTING_TEXT_MAX) return;
  std::vector<std::string> paths = recentPresets();
  paths.erase(std::remove(paths.begin(), paths.end(), full), paths.end());
  paths.insert(paths.begin(), full);
  // With eight entries stored, a new path makes nine and the oldest drops off; a path already
  // listed just moves up.
  if (paths.size() > static_cast<std::size_t>(RECENT_PRESETS)) paths.resize(RECENT_PRESETS);
  writeRecentPresets(paths);
}

void clearRecentPresets() { writeRecentPresets({}); }

}  // namespace quenor::ui
