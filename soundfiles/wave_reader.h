// Reading a WAV file's format record and sample data and converting the data to engine samples.
// Every failure here is silent (0 or an empty block): the caller reports it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/wave_format.h"

namespace quenor {

// A sample block from the C allocator, so that it can be grown and shrunk in place.
struct FreeSampleBlock {
  void operator()(uint8_t* p) const noexcept { std::free(p); }
};
using SampleBlock = std::unique_ptr<uint8_t[], FreeSampleBlock>;

// Every loaded block has this many bytes beyond its data (zeroed).
constexpr uint32_t SAMPLE_BLOCK_SLACK = 16;

// Reads forward from the current position through a four-byte window that starts as four blanks
// and takes each byte read at its end; true, just after the tag, as soon as the window equals
// tag (four characters). Chunk boundaries are ignored. False at the end of the file.
bool findTag(std::FILE* file, std::string_view tag);

// Walks path ("WAVE", "fmt ", its length, the 16-byte format record, "data", its length) and
// copies min(maxBytes, declared length) data bytes to dest with the wait cursor on. Returns the
// declared length (even when maxBytes was smaller), or 0 on any failure, a short file included.
uint32_t readWaveData(const std::string& path, PCMWAVEFORMAT& format, uint8_t* dest,
                      uint32_t maxBytes);

// The whole data chunk in a block of length + 16 bytes, length set to the chunk's byte length; an
// empty block when the file cannot be read, when the declared length is more than the file
// holds (refused before anything is allocated), or when memory runs out. An empty data chunk
// gives a 16-byte block and length 0.
SampleBlock loadWaveFile(const std::string& path, PCMWAVEFORMAT& format, uint32_t& length);

// Converts a loaded block in place to engine samples: unsigned 16-bit offset binary, one channel,
// each stored little-endian in two bytes (read them with getU16). count is the byte length on
// entry and the number of samples on return. Supported (nBlockAlign, nChannels): (2, 1) 16-bit
// mono, (1, 1) 8-bit mono, (4, 2) 16-bit stereo, (2, 2) 8-bit stereo. Any other pair, or no
// memory to grow an 8-bit mono block, frees the block and returns an empty one (count 0).
SampleBlock toEngineSamples(SampleBlock block, const PCMWAVEFORMAT& format, uint32_t& count);

}  // namespace quenor
