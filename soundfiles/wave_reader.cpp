#include "soundfiles/wave_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "base/byte_io.h"
#include "notify/notifications.h"

namespace quenor {

namespace {

struct CloseFile {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, CloseFile>;

constexpr std::size_t FORMAT_RECORD_SIZE = 16;

bool readExactly(std::FILE* file, uint8_t* out, std::size_t n) {
  return std::fread(out, 1, n, file) == n;
}

struct WaveWalk {
  FilePtr file;  // positioned at the first data byte
  PCMWAVEFORMAT format;
  uint32_t length = 0;  // the data chunk's declared length in bytes
};

// The header walk shared by readWaveData and loadWaveFile. The RIFF tag and length and the fmt
// chunk's length are not examined; bytes of the fmt chunk beyond 16 and any chunks before
// "data" are passed over by the search for "data".
std::optional<WaveWalk> walkWaveFile(const std::string& path) {
  // Only a regular file is read: a FIFO would block the open and a device (a link to
  // /dev/zero) would keep the tag search reading forever. The open itself must not wait.
  WaveWalk walk;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  walk.file.reset(::fdopen(fd, "rb"));
  std::FILE* f = walk.file.get();
  if (!f) {
    ::close(fd);
    return std::nullopt;
  }
  uint8_t field[4];
  uint8_t record[FORMAT_RECORD_SIZE];
  if (!findTag(f, "WAVE") || !findTag(f, "fmt ") || !readExactly(f, field, 4) ||
      !readExactly(f, record, FORMAT_RECORD_SIZE) || !findTag(f, "data") ||
      !readExactly(f, field, 4))
    return std::nullopt;
  walk.format = readFormatRecord(record);
  walk.length = getU32(field);
  return walk;
}

// Bytes left from the current position to the end of the file; nothing when the file cannot
// tell (a pipe, a device).
std::optional<uint64_t> bytesLeft(std::FILE* f) {
  const long here = std::ftell(f);
  if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return std::nullopt;
  const long end = std::ftell(f);
  if (end < here) return std::nullopt;
  return static_cast<uint64_t>(end - here);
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

}  // namespace

bool findTag(std::FILE* file, std::string_view tag) {
  if (tag.size() != 4) return false;
  char window[4] = {' ', ' ', ' ', ' '};
  for (int c; (c = std::fgetc(file)) != EOF;) {
    window[0] = window[1];
    window[1] = window[2];
    window[2] = window[3];
    window[3] = static_cast<char>(c);
    if (std::memcmp(window, tag.data(), 4) == 0) return true;
  }
  return false;
}

uint32_t readWaveData(const std::string& path, PCMWAVEFORMAT& format, uint8_t* dest,
                      uint32_t maxBytes) {
  auto walk = walkWaveFile(path);
  if (!walk) return 0;
  format = walk->format;
  WaitScope wait;
  const uint32_t wanted = std::min(maxBytes, walk->length);
  if (wanted > 0 && !readExactly(walk->file.get(), dest, wanted)) return 0;
  return walk->length;
}

SampleBlock loadWaveFile(const std::string& path, PCMWAVEFORMAT& format, uint32_t& length) {
  uint32_t declared = 0;
  {
    auto walk = walkWaveFile(path);
    if (!walk) return nullptr;
    // A length the file cannot hold would fail the copy anyway; refusing it here keeps a
    // damaged header from asking for up to 4 GB first.
    const auto left = bytesLeft(walk->file.get());
    if (!left || walk->length > *left) return nullptr;
    declared = walk->length;
  }
  const std::size_t size = static_cast<std::size_t>(declared) + SAMPLE_BLOCK_SLACK;
  SampleBlock block(static_cast<uint8_t*>(std::malloc(size)));
  if (!block) return nullptr;
  std::memset(block.get() + declared, 0, SAMPLE_BLOCK_SLACK);
  if (readWaveData(path, format, block.get(), declared) != declared) return nullptr;
  length = declared;
  return block;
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
