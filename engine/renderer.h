// The engine object: three ordered stage lists rendered frame by frame into the one sample
// buffer, always as 44100 Hz, 16-bit, stereo behind a RIFF/WAVE header, so the buffer is a
// playable in-memory WAV file.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "engine/generator.h"

namespace quenor {

static_assert(std::endian::native == std::endian::little,
              "sample data is read and written in place as little-endian 16-bit values");

constexpr uint32_t SAMPLE_BUFFER_BYTES = 3880800;  // 970,200 frames of 4 bytes
constexpr uint32_t SAMPLE_BUFFER_FRAMES = SAMPLE_BUFFER_BYTES / 4;
constexpr uint32_t MAX_RENDER_FRAMES = 485099;  // not 485100
constexpr uint32_t WAVE_HEADER_BYTES = 44;
constexpr uint32_t ENGINE_RATE = 44100;
constexpr uint16_t SILENCE = 32768;     // internal offset-binary zero
constexpr uint16_t FULL_GAIN = 0xFFFF;  // the callers' gain value -1

// Effect ids: the dialog ids of the effect radio buttons (there is no 3099).
namespace effect {
constexpr int16_t OFF = 3097;
constexpr int16_t PAN = 3098;
constexpr int16_t WIDE = 3100;
constexpr int16_t CHORUS = 3101;
constexpr int16_t DELAY = 3102;
constexpr int16_t FLANGE = 3103;
constexpr int16_t ECHO = 3104;
}  // namespace effect

// The sample buffer: allocated once, kept for the whole run. Held as 16-bit words so that the
// sample data (at byte 44, word 22) is properly aligned 16-bit storage.
class SampleBuffer {
 public:
  SampleBuffer() : words_(new uint16_t[SAMPLE_BUFFER_BYTES / 2]()) {}
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words_.get()); }

 private:
  std::unique_ptr<uint16_t[]> words_;
};

// The published WAVE format record, 16 bytes little-endian in a file.
struct PCMWAVEFORMAT {
  uint16_t wFormatTag = 0;
  uint16_t nChannels = 0;
  uint32_t nSamplesPerSec = 0;
  uint32_t nAvgBytesPerSec = 0;
  uint16_t nBlockAlign = 0;
  uint16_t wBitsPerSample = 0;
};
void writeFormatRecord(uint8_t* p, const PCMWAVEFORMAT& f);  // 16 bytes at p
PCMWAVEFORMAT readFormatRecord(const uint8_t* p);

// The engine's one pseudo-random sequence, reseeded by every render.
class RandomSequence {
 public:
  void seed(uint32_t value) { state_ = value; }
  uint16_t next() {  // 0 ... 32767
    state_ = state_ * 22695477u + 1u;
    return static_cast<uint16_t>((state_ >> 16) & 32767u);
  }

 private:
  uint32_t state_ = 0;
};
RandomSequence& randomSequence();

class Renderer;
using EffectRoutine = void (*)(Renderer&, uint32_t rate, int16_t channels, int16_t bits);

// Effect id -> routine. An id without an entry applies nothing.
class EffectTable {
 public:
  static constexpr int CAPACITY = 8;
  void enter(int16_t id, EffectRoutine routine);
  EffectRoutine find(int16_t id) const;

 private:
  struct Entry {
    int16_t id = 0;
    EffectRoutine routine = nullptr;
  };
  Entry entries_[CAPACITY] = {};
  int count_ = 0;
};

class Renderer {
 public:
  // buffer: the SampleBuffer's first byte; frameCapacity: 970200 for the program's buffer.
  Renderer(uint8_t* buffer, uint32_t frameCapacity);
  virtual ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Renders the current graph and applies the stereo effect with the given id; returns true.
  bool render(int16_t effectId);

  // The 44-byte header at imageBase for sampleCount and the given format; fills waveFormat and
  // sets sampleData to imageBase + 44. Moves no sample data.
  void writeWaveHeader(uint32_t rate, int16_t channels, int16_t bits);
  // Byte length of the whole WaveImage: (sampleCount / nChannels) * nBlockAlign + 44.
  uint32_t imageSize() const;
  // dataBytes of the header: whole frames only.
  uint32_t dataBytes() const;

  // The sample data as 16-bit values (the internal format while the sound is 44.1 kHz stereo).
  uint16_t* samples() { return reinterpret_cast<uint16_t*>(sampleData); }
  const uint16_t* samples() const { return reinterpret_cast<const uint16_t*>(sampleData); }

  // Frees every stage of the three lists.
  void clearStages();

  uint32_t frameCapacity;
  uint32_t sampleCount = 0;
  uint8_t* imageBase;
  uint8_t* sampleData;
  StageList<Generator> modulators;
  StageList<Generator> sources;
  StageList<Generator> processors;
  PCMWAVEFORMAT waveFormat;
  EffectTable effects;  // 3097 "Off" is entered by the constructor
};

// 3097 "Off": every right sample becomes a copy of the left one.
void copyLeftToRight(Renderer& r, uint32_t rate, int16_t channels, int16_t bits);

}  // namespace quenor
