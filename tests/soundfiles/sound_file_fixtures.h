// Test fixtures for the sound-file readers: a private temporary folder and WAV files built byte
// by byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wave_bytes.h"

namespace quenor::testing {

using TempFolder = TempDir;

}  // namespace quenor::testing
