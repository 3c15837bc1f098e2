#include "patch/patch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/byte_io.h"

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
  oscillators[LFO].waveform = 2;
  envelopes[OSC_ENVELOPE].likeAmp = 1;
  envelopes[FILTER_ENVELOPE].likeAmp = 1;
}

void Patch::markChanged() {
  unsavedChanges = 1;
  changedSinceMake = 1;
}

void Patch::requestSync() {
  if (observer_) observer_->syncRequested();
}

void Patch::notifyReplaced(bool whole) {
  if (observer_) observer_->replaced(whole);
}

std::array<uint8_t, RECORD_BLOCK_BYTES> Patch::encodeRecordBlock() const {
  std::vector<uint8_t> out;
  out.reserve(RECORD_BLOCK_BYTES);
  ByteWriter w(out);
  for (const OscillatorSettings& o : oscillators) {
    w.s16(o.lfoDepth);
    w.s16(o.pulseWidth);
    w.s16(o.frequency);
    w.u16(o.amplitude);
    w.s16(o.envDepth);
    w.s16(o.mute);
    w.s16(o.octaveUp);
    w.s16(o.twoOctavesUp);
    w.s16(o.detune);
    w.s16(o.waveform);
    w.bytes(reinterpret_cast<const uint8_t*>(o.filePath.data()), FILE_PATH_BYTES);
  }
  for (const EnvelopeSettings& e : envelopes) {
    for (int16_t t : e.time) w.s16(t);
    for (int16_t l : e.level) w.s16(l);
    w.s16(e.likeAmp);
  }
  w.s16(filter.cutoff);
  w.s16(filter.envDepth);
  w.s16(filter.emphasis);
  w.s16(filter.lowHigh);
  w.s16(filter.bandMix);
  w.s16(filter.lfoDepth);
  w.s16(filter.preGain);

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
  for (OscillatorSettings& o : oscillators) {
    o.lfoDepth = r.s16();
    o.pulseWidth = r.s16();
    o.frequency = r.s16();
    o.amplitude = r.u16();
    o.envDepth = r.s16();
    o.mute = r.s16();
    o.octaveUp = r.s16();
    o.twoOctavesUp = r.s16();
    o.detune = r.s16();
    o.waveform = r.s16();
    r.bytes(reinterpret_cast<uint8_t*>(o.filePath.data()), FILE_PATH_BYTES);
    // A path without a NUL in its 200 bytes keeps 199 characters; otherwise the bytes after the
    // NUL stay as they came.
    if (std::find(o.filePath.begin(), o.filePath.end(), '\0') == o.filePath.end())
      o.filePath[FILE_PATH_BYTES - 1] = '\0';
  }
  for (EnvelopeSettings& e : envelopes) {
    for (int16_t& t : e.time) t = r.s16();
    for (int16_t& l : e.level) l = r.s16();
    e.likeAmp = r.s16();
  }
  filter.cutoff = r.s16();
  filter.envDepth = r.s16();
  filter.emphasis = r.s16();
  filter.lowHigh = r.s16();
  filter.bandMix = r.s16();
  filter.lfoDepth = r.s16();
  filter.preGain = r.s16();
}

uint16_t basePitch(const Patch& patch) {
  return static_cast<uint16_t>(static_cast<uint16_t>(patch.baseNote) * 100u + 2400u);
}

}  // namespace quenor
