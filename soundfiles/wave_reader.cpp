#include "soundfiles/wave_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "base/byte_io.h"
#include "notify/notifications.h"
#include "soundfiles/byte_source.h"

namespace quenor {

namespace {

// Where the format record and the data of a WAV file are, once the walk has found them.
struct WaveWalk {
  PCMWAVEFORMAT format;
  uint32_t length = 0;  // the data chunk's declared length in bytes
};

// The walk from the start: "WAVE", "fmt ", its length, the 16-byte format record, "data", its
// length; the source is then at the first data byte. The RIFF tag and length and the fmt chunk's
// length are not examined; bytes of the fmt chunk beyond 16 and any chunks before "data" are
// passed over by the search for "data".
std::optional<WaveWalk> walkWave(ByteSource& in) {
  uint8_t field[4];
  uint8_t record[FORMAT_RECORD_BYTES];
  if (!findTag(in, "WAVE") || !findTag(in, "fmt ") || !in.read(field, 4) ||
      !in.read(record, FORMAT_RECORD_BYTES) || !findTag(in, "data") || !in.read(field, 4))
    return std::nullopt;
  WaveWalk walk;
  walk.format = readFormatRecord(record);
  walk.length = getU32(field);
  return walk;
}

// The whole data chunk after the walk, as loadWaveFile describes it.
SampleBlock loadWave(ByteSource& in, PCMWAVEFORMAT& format, uint32_t& length) {
  const auto walk = walkWave(in);
  // A length the file cannot hold would fail the copy anyway; refusing it here keeps a damaged
  // header from asking for up to 4 GB first.
  if (!walk || walk->length > in.left()) return nullptr;
  const uint32_t declared = walk->length;
  const std::size_t size = static_cast<std::size_t>(declared) + SAMPLE_BLOCK_SLACK;
  SampleBlock block(static_cast<uint8_t*>(std::malloc(size)));
  if (!block) return nullptr;
  std::memset(block.get() + declared, 0, SAMPLE_BLOCK_SLACK);
  format = walk->format;
  WaitScope wait;
  if (!in.read(block.get(), declared)) return nullptr;
  length = declared;
  return block;
}

// Resizes the block to size bytes; false (the block unchanged) when there is no memory.
bool resizeBlock(SampleBlock& block, std::size_t size) {
  auto* p = static_cast<uint8_t*>(std::realloc(block.get(), size));
  if (!p) return false;
  (void)block.release();
  block.reset(p);
  return true;
}

// Engine samples from 16-bit signed PCM: v + 32767 kept to 16 bits, the inverse of the output
// conversion. -32768 wraps to 65535.
inline uint16_t fromSigned16(uint16_t v) { return static_cast<uint16_t>(v + 32767u); }

// The four layouts the reader converts, by (block align, channels).
enum class Layout { Mono16, Mono8, Stereo16, Stereo8, Unknown };

Layout layoutOf(const PCMWAVEFORMAT& format) {
  const uint16_t align = format.nBlockAlign, channels = format.nChannels;
  if (align == 2 && channels == 1) return Layout::Mono16;
  if (align == 1 && channels == 1) return Layout::Mono8;
  if (align == 4 && channels == 2) return Layout::Stereo16;
  if (align == 2 && channels == 2) return Layout::Stereo8;
  return Layout::Unknown;
}

// Engine samples that `bytes` of data give: whole frames; 8-bit mono drops an odd last byte.
uint32_t samplesIn(Layout layout, uint32_t bytes) {
  switch (layout) {
    case Layout::Mono16:
    case Layout::Stereo8:
      return bytes / 2;
    case Layout::Mono8:
      return bytes & ~1u;
    case Layout::Stereo16:
      return bytes / 4;
    case Layout::Unknown:
      break;
  }
  return 0;
}

uint32_t frameBytes(Layout layout) {
  return layout == Layout::Mono8 ? 1 : (layout == Layout::Stereo16 ? 4 : 2);
}

// n engine samples from the frames at in into out (2 n bytes), as toEngineSamples converts them.
void convertFrames(Layout layout, const uint8_t* in, uint32_t n, uint8_t* out) {
  switch (layout) {
    case Layout::Mono16:
      for (uint32_t k = 0; k < n; ++k) putU16(out + 2 * k, fromSigned16(getU16(in + 2 * k)));
      break;
    case Layout::Mono8:
      for (uint32_t k = 0; k < n; ++k) putU16(out + 2 * k, static_cast<uint16_t>(in[k] << 8));
      break;
    case Layout::Stereo16:
      for (uint32_t k = 0; k < n; ++k) {
        const uint16_t left = fromSigned16(getU16(in + 4 * k));
        const uint16_t right = fromSigned16(getU16(in + 4 * k + 2));
        putU16(out + 2 * k, static_cast<uint16_t>((left >> 1) + (right >> 1)));
      }
      break;
    case Layout::Stereo8:
      for (uint32_t k = 0; k < n; ++k) {
        const unsigned left = in[2 * k] & 0xFEu;
        const unsigned right = in[2 * k + 1];
        putU16(out + 2 * k, static_cast<uint16_t>((left + right) * 128u));
      }
      break;
    case Layout::Unknown:
      break;
  }
}

// The walk, then the data converted block by block into one block of the converted size.
WaveSamples readSamples(ByteSource& in) {
  WaveSamples result;
  const auto walk = walkWave(in);
  if (!walk) {
    result.problem = WaveProblem::NotWave;
    return result;
  }
  result.format = walk->format;
  const uint32_t declared = walk->length;
  if (declared > in.left()) {
    result.problem = WaveProblem::DataPastEnd;
    return result;
  }
  const Layout layout = layoutOf(walk->format);
  if (layout == Layout::Unknown) {
    result.problem = WaveProblem::UnsupportedLayout;
    return result;
  }
  const uint32_t count = samplesIn(layout, declared);
  if (count > MAX_SOURCE_SAMPLES) {
    result.problem = WaveProblem::TooLong;
    result.wantedSamples = count;
    return result;
  }
  const std::size_t size = 2 * static_cast<std::size_t>(count) + SAMPLE_BLOCK_SLACK;
  SampleBlock block(static_cast<uint8_t*>(std::malloc(size)));
  if (!block) {
    result.problem = WaveProblem::NoMemory;
    return result;
  }
  std::memset(block.get() + 2 * static_cast<std::size_t>(count), 0, SAMPLE_BLOCK_SLACK);

  // Whole frames a pass (a multiple of every frame size); the bytes after the last whole sample
  // are read all the same, so a file that cannot give its whole data chunk is refused.
  constexpr uint32_t STAGE_BYTES = 65536;
  uint8_t stage[STAGE_BYTES];
  WaitScope wait;
  uint32_t done = 0;  // samples converted
  for (uint32_t left = declared; left > 0;) {
    const uint32_t chunk = std::min(left, STAGE_BYTES);
    if (!in.read(stage, chunk)) {
      result.problem = WaveProblem::ReadFailed;
      result.errorNumber = in.error();
      return result;
    }
    left -= chunk;
    const uint32_t n = std::min(count - done, chunk / frameBytes(layout));
    convertFrames(layout, stage, n, block.get() + 2 * static_cast<std::size_t>(done));
    done += n;
  }
  result.samples = std::move(block);
  result.count = count;
  return result;
}

}  // namespace

WaveSamples readWaveSamples(const std::string& path) {
  WaveSamples result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.problem = WaveProblem::CannotOpen;
    result.errorNumber = errno;
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.problem = WaveProblem::ReadFailed;
    result.errorNumber = errno;
  } else if (!S_ISREG(info.st_mode) || info.st_size < 0) {
    result.problem = WaveProblem::NotRegularFile;
  } else {
    ByteSource in(fd, static_cast<uint64_t>(info.st_size));
    result = readSamples(in);
  }
  ::close(fd);
  return result;
}

WaveSamples readWaveSamples(std::span<const uint8_t> bytes) {
  ByteSource in(bytes);
  return readSamples(in);
}

std::string waveProblemText(const WaveSamples& read) {
  const PCMWAVEFORMAT& f = read.format;
  switch (read.problem) {
    case WaveProblem::None:
      return "";
    case WaveProblem::CannotOpen:
      return std::strerror(read.errorNumber);
    case WaveProblem::NotRegularFile:
      return "not a regular file";
    case WaveProblem::NotWave:
      return "not a WAV file (it ends before its format record or its data)";
    case WaveProblem::DataPastEnd:
      return "its data chunk is longer than the file";
    case WaveProblem::ReadFailed:
      return read.errorNumber ? std::strerror(read.errorNumber)
                              : "the file ended while it was read";
    case WaveProblem::UnsupportedLayout:
      return "block align " + std::to_string(f.nBlockAlign) + " with " +
             std::to_string(f.nChannels) + (f.nChannels == 1 ? " channel" : " channels") +
             " is none of 8 or 16 bits, mono or stereo";
    case WaveProblem::TooLong:
      return std::to_string(read.wantedSamples) + " samples are more than the " +
             std::to_string(MAX_SOURCE_SAMPLES) + " a source may hold";
    case WaveProblem::NoMemory:
      return std::strerror(ENOMEM);
  }
  return "";
}

bool findTag(ByteSource& in, std::string_view tag) {
  if (tag.size() != 4) return false;
  const auto packed = [](uint32_t window, uint8_t c) { return (window << 8) | c; };
  uint32_t want = 0;
  for (char c : tag) want = packed(want, static_cast<uint8_t>(c));
  uint32_t window = 0x20202020;  // four blanks
  const auto last = static_cast<uint8_t>(tag[3]);
  for (;;) {
    const std::span<const uint8_t> block = in.buffered();
    if (block.empty()) {
      if (!in.refill()) return false;
      continue;
    }
    // Only where the tag's last byte comes can the window equal the tag.
    const uint8_t* const begin = block.data();
    const std::size_t n = block.size();
    for (std::size_t from = 0; from < n;) {
      const auto* hit = static_cast<const uint8_t*>(std::memchr(begin + from, last, n - from));
      if (!hit) break;
      const std::size_t k = static_cast<std::size_t>(hit - begin);
      uint32_t w = window;
      for (std::size_t j = k >= 3 ? k - 3 : 0; j <= k; ++j) w = packed(w, begin[j]);
      if (w == want) {
        in.consume(k + 1);
        return true;
      }
      from = k + 1;
    }
    for (std::size_t j = n >= 4 ? n - 4 : 0; j < n; ++j) window = packed(window, begin[j]);
    in.consume(n);
  }
}

SampleBlock loadWaveFile(const std::string& path, PCMWAVEFORMAT& format, uint32_t& length) {
  // Only a regular file is read: a FIFO would block the open and a device (a link to /dev/zero)
  // would keep the tag search reading forever. The open itself must not wait.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  SampleBlock block;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0) {
    ByteSource in(fd, static_cast<uint64_t>(info.st_size));
    block = loadWave(in, format, length);
  }
  ::close(fd);
  return block;
}

SampleBlock loadWaveBytes(std::span<const uint8_t> bytes, PCMWAVEFORMAT& format, uint32_t& length) {
  ByteSource in(bytes);
  return loadWave(in, format, length);
}

std::optional<WaveLayout> findWaveLayout(std::span<const uint8_t> bytes) {
  ByteSource in(bytes);
  const auto walk = walkWave(in);
  if (!walk) return std::nullopt;
  return WaveLayout{walk->format, walk->length, bytes.size() - static_cast<std::size_t>(in.left())};
}

SampleBlock toEngineSamples(SampleBlock block, const PCMWAVEFORMAT& format, uint32_t& count) {
  const uint32_t bytes = count;
  count = 0;
  if (!block) return nullptr;
  uint8_t* p = block.get();
  const uint16_t align = format.nBlockAlign;
  const uint16_t channels = format.nChannels;

  if (align == 2 && channels == 1) {  // 16-bit mono, signed
    const uint32_t n = bytes / 2;
    for (uint32_t k = 0; k < n; ++k) putU16(p + 2 * k, fromSigned16(getU16(p + 2 * k)));
    count = n;
    return block;
  }

  if (align == 1 && channels == 1) {  // 8-bit mono, unsigned: each byte becomes two
    const uint32_t n = bytes & ~1u;   // an odd last byte is dropped
    if (!resizeBlock(block, 2 * static_cast<std::size_t>(bytes) + SAMPLE_BLOCK_SLACK))
      return nullptr;
    p = block.get();
    // From the end backwards, so that every byte is read before its place is written.
    for (uint32_t i = n; i-- > 0;) putU16(p + 2 * static_cast<std::size_t>(i), p[i] << 8);
    count = n;
    return block;
  }

  if (align == 4 && channels == 2) {  // 16-bit stereo, signed: mixed from the front
    const uint32_t n = bytes / 4;
    for (uint32_t k = 0; k < n; ++k) {
      const uint16_t left = fromSigned16(getU16(p + 4 * k));
      const uint16_t right = fromSigned16(getU16(p + 4 * k + 2));
      putU16(p + 2 * k, static_cast<uint16_t>((left >> 1) + (right >> 1)));
    }
    // Shrinking cannot lose data; if the allocator declines, the larger block serves as well.
    resizeBlock(block, 2 * static_cast<std::size_t>(n) + SAMPLE_BLOCK_SLACK);
    count = n;
    return block;
  }

  if (align == 2 && channels == 2) {  // 8-bit stereo, unsigned
    const uint32_t n = bytes / 2;
    for (uint32_t k = 0; k < n; ++k) {
      const unsigned left = p[2 * k] & 0xFEu;
      const unsigned right = p[2 * k + 1];
      putU16(p + 2 * k, static_cast<uint16_t>((left + right) * 128u));  // at most 65152
    }
    count = n;
    return block;
  }

  return nullptr;
}

}  // namespace quenor
