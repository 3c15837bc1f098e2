// The program's name and version, "Quenor v1.2": the line --version prints, and the maker a
// sound file's tags name. The numbers are the build's (the CMake project's version).
#pragma once

#include <string>

namespace quenor {

inline std::string programVersionName() {
  return "Quenor v" + std::to_string(QUENOR_VERSION_MAJOR) + "." +
         std::to_string(QUENOR_VERSION_MINOR);
}

}  // namespace quenor
