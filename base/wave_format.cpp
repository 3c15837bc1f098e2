/*
 * Converts the format record to and from its 16 file bytes field by field, so neither struct
 * padding nor host byte order matters; no length is checked, so p must span the whole record or
 * header.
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
  // Bytes per frame: 2 channels of 16 bits give 2 * 2 = 4, hence 176400 bytes a second at 44100
  // Hz.
  const auto blockAlign = static_cast<uint16_t>(channels * (bits >> 3));
  return PCMWAVEFORMAT{1,          static_cast<uint16_t>(channels), rate, rate * blockAlign,
                       blockAlign, static_cast<uint16_t>(bits)};
}

void writeWaveHeader(uint8_t* p, const PCMWAVEFORMAT& format, uint32_t dataBytes) {
  std::memcpy(p + 0, "RIFF", 4);
  // The RIFF size excludes the tag and this field itself: 44 - 8 = 36, plus the samples.
  putU32(p + 4, dataBytes + 36);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  putU32(p + 16, FORMAT_RECORD_BYTES);
  writeFormatRecord(p + 20, format);
  std::memcpy(p + 36, "data", 4);
  putU32(p + 40, dataBytes);
}

}  // namespace quenor
