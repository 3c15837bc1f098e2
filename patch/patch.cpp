#include "patch/patch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/byte_io.h"
#include "patch/parameters.h"

namespace quenor {

std::string OscillatorSettings::path() const {
  const auto end = std::find(filePath.begin(), filePath.end(), '\0');
  return std::string(filePath.begin(), end);
}

void OscillatorSettings::setPath(const std::string& text) {
  filePath.fill('\0');
  const std::size_t n = std::min(text.size(), FILE_PATH_BYTES - 1);
  std::memcpy(filePath.data(), text.data(), n);
}

Patch::Patch() {
  oscillators[1].mute = 1;
  oscillators[2].mute = 1;
  oscillators[LFO].frequency = 12;
  oscillators[LFO].waveform = wave::TRI;
  envelopes[OSC_ENVELOPE].likeAmp = 1;
  envelopes[FILTER_ENVELOPE].likeAmp = 1;
}

void Patch::markChanged() {
  unsavedChanges = 1;
  changedSinceMake = 1;
}

void Patch::notifyChanged(bool whole, const Patch& before) {
  if (observer_) observer_->changed(whole, before);
}

// The record block: the four oscillator records, the three envelope records and the filter
// record, each field as its row of PARAMETERS names it, 16 bits little-endian (the file path its
// FILE_PATH_BYTES bytes).
namespace {

template <class Each>
void forEachRecordField(Each&& each) {
  for (ParamGroup group : {ParamGroup::Oscillator, ParamGroup::Envelope, ParamGroup::Filter})
    for (int record = 0; record < recordsOf(group); ++record)
      for (const Parameter& p : PARAMETERS)
        if (p.group == group) each(p, record);
}

}  // namespace

std::array<uint8_t, RECORD_BLOCK_BYTES> Patch::encodeRecordBlock() const {
  std::vector<uint8_t> out;
  out.reserve(RECORD_BLOCK_BYTES);
  ByteWriter w(out);
  forEachRecordField([&](const Parameter& p, int record) {
    if (p.kind == ParamKind::Path) {
      const auto& path = oscillators[static_cast<std::size_t>(record)].filePath;
      w.bytes(reinterpret_cast<const uint8_t*>(path.data()), FILE_PATH_BYTES);
    } else {
      w.u16(static_cast<uint16_t>(p.get(*this, record)));
    }
  });

  std::array<uint8_t, RECORD_BLOCK_BYTES> block{};
  std::copy(out.begin(), out.end(), block.begin());
  return block;
}

void Patch::decodeRecordBlock(std::span<const uint8_t> bytes) {
  // Byte by byte over the current contents, so a partial block replaces only what it holds.
  std::array<uint8_t, RECORD_BLOCK_BYTES> block = encodeRecordBlock();
  const std::size_t n = std::min(bytes.size(), RECORD_BLOCK_BYTES);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), block.begin());

  ByteReader r(block);
  forEachRecordField([&](const Parameter& p, int record) {
    if (p.kind == ParamKind::Path) {
      auto& path = oscillators[static_cast<std::size_t>(record)].filePath;
      r.bytes(reinterpret_cast<uint8_t*>(path.data()), FILE_PATH_BYTES);
      // A path without a NUL in its 200 bytes keeps 199 characters; otherwise the bytes after
      // the NUL stay as they came.
      if (std::find(path.begin(), path.end(), '\0') == path.end()) path[FILE_PATH_BYTES - 1] = '\0';
    } else {
      p.set(*this, record, r.s16());
    }
  });
}

uint16_t basePitch(const Patch& patch) {
  return static_cast<uint16_t>(static_cast<uint16_t>(patch.baseNote) * 100u + 2400u);
}

}  // namespace quenor
