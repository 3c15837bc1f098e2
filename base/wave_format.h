// The RIFF/WAVE layout shared by the sound the engine renders, the files Quenor saves and the WAV
// files it reads: the 16-byte format record and the 44-byte header of a plain PCM file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quenor {

constexpr uint32_t WAVE_HEADER_BYTES = 44;
constexpr uint32_t FORMAT_RECORD_BYTES = 16;

// The published WAVE format record, 16 bytes little-endian in a file.
struct PCMWAVEFORMAT {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
};
void writeFormatRecord(uint8_t* p, const PCMWAVEFORMAT& f);  // 16 bytes at p
PCMWAVEFORMAT readFormatRecord(const uint8_t* p);

// The PCM format record (tag 1) for a rate, channel count and sample width.
PCMWAVEFORMAT pcmFormat(uint32_t rate, int16_t channels, int16_t bits);

// The 44 header bytes at p: "RIFF", dataBytes + 36, "WAVE", "fmt ", 16, the record, "data",
// dataBytes.
void writeWaveHeader(uint8_t* p, const PCMWAVEFORMAT& format, uint32_t dataBytes);

// A WAV image with its sound's title: the image (a 44-byte header and its data), a pad byte when
// the data's length is odd, then a "LIST" chunk of type "INFO" holding "INAM", the title ending
// in a zero byte (and padded to an even length); the RIFF length counts them. The encoder
// program carries the title into the files it makes.
std::vector<uint8_t> withTitle(std::span<const uint8_t> image, std::string_view title);

}  // namespace quenor
