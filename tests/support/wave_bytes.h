// WAV files built byte by byte, for the readers' tests and the fuzzers' seed corpora.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/byte_io.h"

namespace quenor::testing {

// The parts of a WAV file that the reader looks at, and what may sit between them.
struct WaveSpec {
  uint16_t formatTag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t blockAlign = 2;
  uint16_t bits = 16;
  std::vector<uint8_t> data{};
  uint32_t fmtExtra = 0;        // bytes of fmt chunk beyond the 16 of the record (18-byte fmt: 2)
  bool listChunk = false;       // a "LIST" chunk between "fmt " and "data"
  int64_t declaredLength = -1;  // the data length written, when not the data's own size
  bool dataTag = true;          // false: the "data" tag is left out (its length stays)
  std::vector<uint8_t> junk{};  // the body of a "junk" chunk ahead of "data", padded to even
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
  if (!s.junk.empty()) {
    w.text("junk");
    w.u32(static_cast<uint32_t>(s.junk.size()));
    w.bytes(s.junk.data(), s.junk.size());
    if (s.junk.size() & 1) b.push_back(0);
  }
  if (s.dataTag) w.text("data");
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
