// What the C interface's tests share: files read whole, quenor-render run in a folder of its own,
// and the library's memory held until the test ends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quenor.h"

namespace quenor::api_testing {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

inline Bytes readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// What the library handed out, copied and freed.
inline Bytes taken(void* memory, std::size_t size) {
  const auto* p = static_cast<const uint8_t*>(memory);
  Bytes bytes(p, p + size);
  quenor_free(memory);
  return bytes;
}

inline std::string takenText(char* text) {
  std::string copy = text ? text : "";
  quenor_free(text);
  return copy;
}

// A folder removed with everything in it at the end of its scope.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "quenor-api-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs quenor-render with the arguments (each quoted); its exit status.
inline int runRender(const std::vector<std::string>& args) {
  std::string command = quoted(std::string(QUENOR_BINARY_DIR) + "/quenor-render");
  command += " -q";
  for (const std::string& a : args) {
    command += ' ';
    command += quoted(a);
  }
  command += " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<fs::path> examplePresets() {
  std::vector<fs::path> presets;
  for (const auto& entry : fs::directory_iterator(fs::path(QUENOR_SOURCE_DIR) / "presets"))
    if (entry.path().extension() == ".syn") presets.push_back(entry.path());
  std::sort(presets.begin(), presets.end());
  return presets;
}

// A patch handle freed at the end of its scope.
struct PatchDeleter {
  void operator()(quenor_patch* p) const { quenor_patch_free(p); }
};
using PatchHandle = std::unique_ptr<quenor_patch, PatchDeleter>;
inline PatchHandle newPatch() { return PatchHandle(quenor_patch_new()); }

inline int param(const char* key) {
  const int index = quenor_parameter_find(key);
  EXPECT_GE(index, 0) << key;
  return index;
}

}  // namespace quenor::api_testing
