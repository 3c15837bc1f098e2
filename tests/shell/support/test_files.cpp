/*
 * Moves whole files to and from byte vectors and copies the renderer's image out, so tests can
 * compare them byte for byte.
 */
#include "tests/shell/support/test_files.h"

#include <fstream>
#include <iterator>

namespace quenor::testing {

std::vector<uint8_t> fileBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const QString& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> imageBytes(const Renderer& r) {
  return {r.imageBase, r.imageBase + r.imageSize()};
}

FileDialogResult chosen(const QString& path) { return FileDialogResult{path.toStdString(), 0}; }

}  // namespace quenor::testing
