// Bytes read front to back from a span (the fuzz targets, the tests) or from an open file read in
// blocks of 64 KiB (the program). Readers walk both through the same code, so a file gives the
// same results as its bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quenor {

class ByteSource {
 public:
  static constexpr std::size_t FILE_BLOCK_BYTES = 65536;

  // All of bytes, which must outlive the source.
  explicit ByteSource(std::span<const uint8_t> bytes);
  // The file open as fd, read from its current offset; size: the bytes from there to its end
  // (for a regular file, from fstat). The source does not close fd.
  ByteSource(int fd, uint64_t size);
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The bytes read in and not yet consumed; empty when refill() is due.
  std::span<const uint8_t> buffered() const { return {next_, end_}; }
  void consume(std::size_t n) { next_ += n; }
  // Reads the next block of a file; false at its end, on a read error and always for a span.
  bool refill();
  // Copies exactly n bytes to out; false when fewer are left (what was copied is then undefined).
  bool read(uint8_t* out, std::size_t n);
  // Bytes not yet consumed.
  uint64_t left() const { return left_ + static_cast<uint64_t>(end_ - next_); }
  // The errno of a failed file read; 0 when none failed (a span, or the file ended early).
  int error() const { return error_; }

 private:
  int fd_ = -1;
  uint64_t left_ = 0;  // bytes of the file not yet read into the block
  int error_ = 0;
  std::vector<uint8_t> block_;
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
};

}  // namespace quenor
