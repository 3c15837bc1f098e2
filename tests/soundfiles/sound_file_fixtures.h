// Test fixtures for the sound-file readers: a private temporary folder and WAV files built byte
// by byte.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/byte_io.h"

namespace quenor::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quenor-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

  // Writes bytes to name in the folder; returns the file's path.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string p = file(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return p;
  }

 private:
  std::filesystem::path path_;
};

// The parts of a WAV file that the reader looks at, and what may sit between them.
struct WaveSpec {
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t blockAlign = 2;
  uint16_t bits = 16;
  std::vector<uint8_t> data;
  uint32_t fmtExtra = 0;        // bytes of fmt chunk beyond the 16 of the record (18-byte fmt: 2)
  bool listChunk = false;       // a "LIST" chunk between "fmt " and "data"
  int64_t declaredLength = -1;  // the data length written, when not the data's own size
};

inline std::vector<uint8_t> waveBytes(const WaveSpec& s) {
  std::vector<uint8_t> b;
  ByteWriter w(b);
  w.text("RIFF");
  w.u32(0);  // not examined by the reader
  w.text("WAVE");
  w.text("fmt ");
  w.u32(16 + s.fmtExtra);
  w.u16(s.formatTag);
  w.u16(s.channels);
  w.u32(s.rate);
  w.u32(s.rate * s.blockAlign);
  w.u16(s.blockAlign);
  w.u16(s.bits);
  b.insert(b.end(), s.fmtExtra, 0);
  if (s.listChunk) {
    w.text("LIST");
    w.u32(12);
    w.text("INFOISFT");
    w.u32(0);
  }
  w.text("data");
  w.u32(s.declaredLength >= 0 ? static_cast<uint32_t>(s.declaredLength)
                              : static_cast<uint32_t>(s.data.size()));
  w.bytes(s.data.data(), s.data.size());
  return b;
}

// Little-endian bytes of signed 16-bit samples.
inline std::vector<uint8_t> pcm16(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> b;
  ByteWriter w(b);
  for (int16_t v : values) w.s16(v);
  return b;
}

}  // namespace quenor::testing
