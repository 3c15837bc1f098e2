// quenor_make_presets [DIR]: writes the example presets as DIR/NAME.syn (DIR defaults to the
// presets folder of the source tree), each the image the program's own preset writer makes, and
// DIR/BLANK.SYN, the fresh Patch, installed with the program as the default PATCH setting names
// it.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "patch/preset_file.h"
#include "presets/example_presets.h"
#include "soundfiles/file_io.h"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : QUENOR_PRESET_DIR;
  std::vector<std::pair<std::string, quenor::Patch>> files;
  for (const auto& preset : quenor::presets::EXAMPLE_PRESETS)
    files.emplace_back(std::string(preset.name) + ".syn", preset.make());
  files.emplace_back("BLANK.SYN", quenor::Patch());
  int status = 0;
  for (const auto& [name, patch] : files) {
    const std::string path = dir + "/" + name;
    const auto bytes = quenor::encodePreset(patch);
    int error = 0;
    if (!quenor::replaceFile(path, bytes, error)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), quenor::systemErrorText(error).c_str());
      status = 1;
    }
  }
  return status;
}
