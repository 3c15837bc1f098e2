// Whole-file reads and safe whole-file replacement, shared by every format that Quenor writes
// (presets, oscillator files, output sounds).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quenor {

// The C library's text for an error number; "Error 0" when none was recorded.
std::string systemErrorText(int errorNumber);

// Writes bytes to a temporary file in the target's folder and renames it over the target, so a
// failed write (full disk, file-size limit, no permission) never destroys the file that was
// there. On failure returns false with errorNumber set (errno of the failing call) and leaves
// no temporary file behind. The replaced file's permission bits are kept; a new file gets the
// usual 0666 & ~umask.
bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, int& errorNumber);

// Reads at most maxBytes of a file, never waiting: a FIFO or a terminal gives at once what it
// holds. Nothing when it cannot be opened or read (errorNumber set: EISDIR for a folder).
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, std::size_t maxBytes,
                                                  int& errorNumber);

}  // namespace quenor
