// Bytes of files and of the made sound, and scripted file-dialog answers, for the window's tests.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "engine/renderer.h"
#include "notify/notifications.h"

namespace quenor::testing {

std::vector<uint8_t> fileBytes(const QString& path);
void writeBytes(const QString& path, const std::vector<uint8_t>& bytes);
// The WaveImage the renderer holds, header and samples.
std::vector<uint8_t> imageBytes(const Renderer& r);
// A file dialog's answer: the path, with the first filter in force.
FileDialogResult chosen(const QString& path);

}  // namespace quenor::testing
