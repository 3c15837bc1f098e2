// The complete set of sound parameters: four oscillator records (oscillators 1-3 and the LFO),
// three envelope records (Amp, Osc, Filters), the filter record and ten patch-level words, with
// its preset path and change flags. The records reach a preset file as one 960-byte
// little-endian block, written and read field by field.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "base/ids.h"

namespace quenor {

constexpr std::size_t FILE_PATH_BYTES = 200;  // NUL-terminated, at most 199 characters
constexpr std::size_t OSCILLATOR_RECORD_BYTES = 220;
constexpr std::size_t ENVELOPE_RECORD_BYTES = 22;
constexpr std::size_t FILTER_RECORD_BYTES = 14;
constexpr std::size_t RECORD_BLOCK_BYTES = 960;

constexpr int LFO = 3;  // index of the LFO among the oscillator records
constexpr int AMP_ENVELOPE = 0, OSC_ENVELOPE = 1, FILTER_ENVELOPE = 2;

// Radio-button selections are stored as the dialog id of the selected button (base/ids.h).

// The records as the engine reads them. What each field means to the user (its range, unit,
// label and names) is its row of PARAMETERS (patch/parameters.h); the defaults are a fresh
// Patch's.
struct OscillatorSettings {
  int16_t lfoDepth = 0;      // depth of the LFO's pitch link
  int16_t pulseWidth = 50;   // the waveform's shape
  int16_t frequency = 0;     // cents on the base pitch; LFO: its rate
  uint16_t amplitude = 255;  // share among the unmuted oscillators
  int16_t envDepth = 0;      // depth of the Osc envelope's pitch link
  int16_t mute = 0;
  int16_t octaveUp = 0;
  int16_t twoOctavesUp = 0;
  int16_t detune = 0;
  int16_t waveform = wave::SAW;  // wave::PULSE ... wave::FILE (base/ids.h)
  // The bytes after the NUL are kept as they came, so an unchanged record saves identically.
  std::array<char, FILE_PATH_BYTES> filePath = {'N', 'A'};

  // The text up to the NUL (the field always holds one).
  std::string path() const;
  // Stores at most 199 characters and the terminator; the bytes after it become 0.
  void setPath(const std::string& text);
};

struct EnvelopeSettings {
  std::array<int16_t, 5> time = {0, 400, 0, 0, 0};  // ms
  std::array<int16_t, 5> level = {255, 0, 0, 0, 0};
  int16_t likeAmp = 0;  // Osc and Filters records: use the Amp envelope itself
};

struct FilterSettings {
  int16_t cutoff = 64;
  int16_t envDepth = 64;  // unscaled link depth
  int16_t emphasis = 0;
  int16_t lowHigh = -128;  // all low-pass ... all high-pass
  int16_t bandMix = -128;  // no band-pass ... all band-pass
  int16_t lfoDepth = 0;    // unscaled link depth
  int16_t preGain = 0;     // 0 = no drive
};

class Patch;

// The one observer of the Patch (the synth panel), which shows its values. The panel writes
// every user change into the Patch itself; the Patch tells it when its values changed otherwise.
class PatchObserver {
 public:
  virtual ~PatchObserver() = default;
  // The values changed from outside the panel: replaced whole (a complete preset load, a roll),
  // or, by a preset file that ended early, only in part. before: the Patch as it was.
  virtual void changed(bool whole, const Patch& before) = 0;
};

class Patch {
 public:
  Patch();

  std::array<OscillatorSettings, 4> oscillators;
  std::array<EnvelopeSettings, 3> envelopes;
  FilterSettings filter;

  // The ten patch-level words, in the order a preset file stores them.
  int16_t baseNote = 48;  // base pitch = baseNote * 100 + 2400
  int16_t outputRate = rate::HZ_22050;
  int16_t stereo = 1;
  int16_t sixteenBit = 0;
  int16_t filterPosition = filterpos::NORMAL;
  int16_t reserved = 1;  // nothing depends on it; a loaded value is saved back
  int16_t effect = effect::OFF;
  int16_t boostAmp = 0;
  int16_t lengthX2 = 0;
  int16_t optimiseAmp = 1;

  // Document state.
  std::string presetPath;
  int16_t unsavedChanges = 0;
  int16_t changedSinceMake = 0;

  // Every user change of a value: both flags become 1.
  void markChanged();

  // The 960-byte record block, little-endian.
  std::array<uint8_t, RECORD_BLOCK_BYTES> encodeRecordBlock() const;
  // Takes the first bytes.size() bytes (at most 960) of a record block; the records keep what
  // lies beyond them, so a short read leaves the rest of the Patch unchanged. A filePath without
  // a NUL in its 200 bytes is cut to 199 characters.
  void decodeRecordBlock(std::span<const uint8_t> bytes);

  void setObserver(PatchObserver* observer) { observer_ = observer; }
  PatchObserver* observer() const { return observer_; }
  void notifyChanged(bool whole, const Patch& before);

 private:
  PatchObserver* observer_ = nullptr;
};

// The base pitch of a Patch: baseNote * 100 + 2400, in 16-bit arithmetic.
uint16_t basePitch(const Patch& patch);

}  // namespace quenor
