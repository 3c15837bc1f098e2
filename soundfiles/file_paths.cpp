/*
 * Turns a file reference into a path beside the preset, using the disk only to correct the name's
 * case. No error is reported: a failed look-up or scan falls back to the best name known so far.
 */
#include "soundfiles/file_paths.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/text.h"

namespace quenor {

namespace {

// name itself when folder + name exists; otherwise the (alphabetically first) name of a
// non-folder entry of folder that equals name ignoring case; otherwise name.
std::string nameInFolder(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (name.empty() || fs::exists(fs::path(folder + name), ec)) return name;
  std::optional<std::string> found;
  const fs::path dir(folder.empty() ? std::string(".") : folder);
  // The error_code overloads keep an unreadable folder from throwing; the scan just ends.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kindError;
    if (it->is_directory(kindError)) continue;
    std::string candidate = it->path().filename().string();
    // Directory order is unspecified, so the smallest match wins: KICK.WAV gives Kick.wav when
    // kick.wav is there too.
    if (equalsIgnoringCase(candidate, name) && (!found || candidate < *found))
      found = std::move(candidate);
  }
  return found ? *found : name;
}

}  // namespace

std::string nearPresetPath(const std::string& path, const std::string& presetPath) {
  constexpr const char* SEPARATORS = "/\\:";
  const auto nameCut = path.find_last_of(SEPARATORS);
  const std::string name = nameCut == std::string::npos ? path : path.substr(nameCut + 1);
  const auto folderCut = presetPath.find_last_of(SEPARATORS);
  // The separator stays on the folder, so plain joining works: /p/a.x gives /p/.
  const std::string folder =
      folderCut == std::string::npos ? std::string() : presetPath.substr(0, folderCut + 1);
  return folder + nameInFolder(folder, name);
}

}  // namespace quenor
