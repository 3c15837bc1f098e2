/*
 * Writes and reads the records of a PCM WAV image field by field at fixed offsets; withTitle
 * extends a copy of a finished image and then rewrites the RIFF length in its header.
 */
#include "base/wave_format.h"

#include <cstring>

#include "base/byte_io.h"

namespace quenor {

void writeFormatRecord(uint8_t* p, const PCMWAVEFORMAT& f) {
  putU16(p + 0, f.wFormatTag);
  putU16(p + 2, f.nChannels);
  putU32(p + 4, f.nSamplesPerSec);
  putU32(p + 8, f.nAvgBytesPerSec);
  putU16(p + 12, f.nBlockAlign);
  putU16(p + 14, f.wBitsPerSample);
}

PCMWAVEFORMAT readFormatRecord(const uint8_t* p) {
  PCMWAVEFORMAT f;
  f.wFormatTag = getU16(p + 0);
  f.nChannels = getU16(p + 2);
  f.nSamplesPerSec = getU32(p + 4);
  f.nAvgBytesPerSec = getU32(p + 8);
  f.nBlockAlign = getU16(p + 12);
  f.wBitsPerSample = getU16(p + 14);
  return f;
}

PCMWAVEFORMAT pcmFormat(uint32_t rate, int16_t channels, int16_t bits) {
  // Whole bytes per frame: 16-bit stereo gives 2 * 2 = 4, so 44100 Hz makes 176400 bytes a second.
  const auto blockAlign = static_cast<uint16_t>(channels * (bits >> 3));
  return PCMWAVEFORMAT{1,          static_cast<uint16_t>(channels), rate, rate * blockAlign,
                       blockAlign, static_cast<uint16_t>(bits)};
}

void writeWaveHeader(uint8_t* p, const PCMWAVEFORMAT& format, uint32_t dataBytes) {
  std::memcpy(p + 0, "RIFF", 4);
  // The 44 header bytes less the 8 of the RIFF tag and this length.
  putU32(p + 4, dataBytes + 36);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  putU32(p + 16, FORMAT_RECORD_BYTES);
  writeFormatRecord(p + 20, format);
  std::memcpy(p + 36, "data", 4);
  putU32(p + 40, dataBytes);
}

std::vector<uint8_t> withTitle(std::span<const uint8_t> image, std::string_view title) {
  std::vector<uint8_t> titled(image.begin(), image.end());
  if (titled.size() < WAVE_HEADER_BYTES) return titled;
  if (titled.size() % 2 != 0) titled.push_back(0);
  // For "Bell", 5 name bytes pad to 6: INAM states 5, LIST states 18, and 26 bytes are appended.
  const auto nameBytes = static_cast<uint32_t>(title.size() + 1);
  const uint32_t padded = nameBytes + (nameBytes & 1);
  const std::size_t at = titled.size();
  titled.resize(at + 20 + padded, 0);
  // Taken only after the resize, which may move the bytes; its zero fill supplies the title's
  // terminator and pad.
  uint8_t* p = titled.data() + at;
  std::memcpy(p, "LIST", 4);
  putU32(p + 4, 12 + padded);
  std::memcpy(p + 8, "INFO", 4);
  std::memcpy(p + 12, "INAM", 4);
  putU32(p + 16, nameBytes);
  std::memcpy(p + 20, title.data(), title.size());
  putU32(titled.data() + 4, static_cast<uint32_t>(titled.size() - 8));
  return titled;
}

}  // namespace quenor
