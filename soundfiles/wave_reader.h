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

// ---- The two-step read: the whole data chunk, then its conversion in place (toEngineSamples,
// below). The program reads sources with readWaveSamples, which needs half the memory for 16-bit
// stereo; the tests and wave_fuzz check it against these.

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

// ---- The reader the program uses: the data chunk is converted to engine samples as it is read,
// so the converted samples are the only block the file's data needs.

// Converted samples a source may hold: 2^26 (128 MiB of engine samples, about 25 minutes at
// 44100 Hz). A longer source is refused before anything is allocated: a sound lasts at most 11 s,
// and a damaged or sparse file could otherwise ask for up to 8 GiB.
constexpr uint32_t MAX_SOURCE_SAMPLES = 1u << 26;

// Why a WAV file gave no samples.
enum class WaveProblem {
  None,
  CannotOpen,         // errorNumber says why
  NotRegularFile,     // a folder, FIFO or device
  NotWave,            // the file ends before "WAVE", "fmt ", the format record or "data"
  DataPastEnd,        // the data length is more than the file holds
  ReadFailed,         // errorNumber says why (0: the file ended early)
  UnsupportedLayout,  // a (block align, channels) pair other than the four the reader knows
  TooLong,            // more than MAX_SOURCE_SAMPLES converted samples
  NoMemory,
};

struct WaveSamples {
  SampleBlock samples;  // count engine samples (u16 little-endian) and SAMPLE_BLOCK_SLACK zeros
  uint32_t count = 0;
  PCMWAVEFORMAT format;  // as read, once the walk found it
  WaveProblem problem = WaveProblem::None;
  int errorNumber = 0;
  uint64_t wantedSamples = 0;  // TooLong: the samples the data chunk would give

  // False when the samples are missing; an empty data chunk is a valid file of no samples.
  bool loaded() const { return problem == WaveProblem::None; }
  // True for a problem of the file's contents at a path that was read (its layout, its length):
  // looking for the file elsewhere would not help. False when the file could not be read.
  bool fileUnusable() const {
    return problem == WaveProblem::UnsupportedLayout || problem == WaveProblem::TooLong;
  }
};

// Reads the file at path as loadWaveFile walks it and converts its data as toEngineSamples does,
// with the wait cursor on while the data is read. The whole file is refused when its layout is
// unknown or it holds too many samples.
WaveSamples readWaveSamples(const std::string& path);
// The same over the bytes of a whole file in memory.
WaveSamples readWaveSamples(std::span<const uint8_t> bytes);

// The problem as a reason for a message: the system's error text, or what is wrong with the file
// ("not a WAV file", "block align 3 with 1 channel is not a layout Quenor reads", ...).
std::string waveProblemText(const WaveSamples& read);

// Converts a loaded block in place to engine samples: unsigned 16-bit offset binary, one channel,
// each stored little-endian in two bytes (read them with getU16). count is the byte length on
// entry and the number of samples on return. Supported (nBlockAlign, nChannels): (2, 1) 16-bit
// mono, (1, 1) 8-bit mono, (4, 2) 16-bit stereo, (2, 2) 8-bit stereo. Any other pair, or no
// memory to grow an 8-bit mono block, frees the block and returns an empty one (count 0).
SampleBlock toEngineSamples(SampleBlock block, const PCMWAVEFORMAT& format, uint32_t& count);

}  // namespace quenor
