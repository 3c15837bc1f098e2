// Reading a WAV file's format record and sample data and converting the data to engine samples.
// Every failure here is silent (0 or an empty block): the caller reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/sample_block.h"
#include "base/wave_format.h"

namespace quenor {

class ByteSource;

// Reads forward through a four-byte window that starts as four blanks and takes each byte read
// at its end; true, just after the tag, as soon as the window equals tag (four characters).
// Chunk boundaries are ignored. False at the end of the bytes.
bool findTag(ByteSource& in, std::string_view tag);

// Walks the file at path ("WAVE", "fmt ", its length, the 16-byte format record, "data", its
// length) and returns the whole data chunk in a block of length + 16 bytes, length set to the
// chunk's byte length, with the wait cursor on while the data is copied. An empty block when the
// file is not a regular file or cannot be read, when the declared length is more than the file
// holds (refused before anything is allocated), or when memory runs out. An empty data chunk
// gives a 16-byte block and length 0. format is set once the block is allocated.
SampleBlock loadWaveFile(const std::string& path, PCMWAVEFORMAT& format, uint32_t& length);

// The same walk over the bytes of a whole file in memory.
SampleBlock loadWaveBytes(std::span<const uint8_t> bytes, PCMWAVEFORMAT& format, uint32_t& length);

// Where the walk of loadWaveBytes finds the format record and the data in a whole WAV image,
// without copying anything: for a reader that takes the samples where they are (the sound
// output). length is the data chunk's declared length, which may be more than the bytes after
// dataOffset hold. Nothing when the walk does not reach the data.
struct WaveLayout {
  PCMWAVEFORMAT format;
  uint32_t length = 0;
  std::size_t dataOffset = 0;
};
std::optional<WaveLayout> findWaveLayout(std::span<const uint8_t> bytes);

// Converts a loaded block in place to engine samples: unsigned 16-bit offset binary, one channel,
// each stored little-endian in two bytes (read them with getU16). count is the byte length on
// entry and the number of samples on return. Supported (nBlockAlign, nChannels): (2, 1) 16-bit
// mono, (1, 1) 8-bit mono, (4, 2) 16-bit stereo, (2, 2) 8-bit stereo. Any other pair, or no
// memory to grow an 8-bit mono block, frees the block and returns an empty one (count 0).
SampleBlock toEngineSamples(SampleBlock block, const PCMWAVEFORMAT& format, uint32_t& count);

}  // namespace quenor
