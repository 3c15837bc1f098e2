#include "soundfiles/wave_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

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

}  // namespace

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
