// quenor_make_presets [DIR]: writes the example presets as DIR/NAME.syn (DIR defaults to the
// presets folder of the source tree), each the image the program's own preset writer makes.
#include <cstdio>
#include <string>

#include "patch/preset_file.h"
#include "presets/example_presets.h"
#include "soundfiles/file_io.h"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : QUENOR_PRESET_DIR;
  int status = 0;
  for (const auto& preset : quenor::presets::EXAMPLE_PRESETS) {
    const std::string path = dir + "/" + preset.name + ".syn";
    const auto bytes = quenor::encodePreset(preset.make());
    int error = 0;
    if (!quenor::replaceFile(path, bytes, error)) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), quenor::systemErrorText(error).c_str());
      status = 1;
    }
  }
  return status;
}
