// The engine object: three ordered stage lists rendered into the one sample buffer, always as
// 44100 Hz, 16-bit, stereo behind a RIFF/WAVE header (engine/sample_buffer.h).
#pragma once

#include <cstdint>

#include "base/wave_format.h"
#include "engine/effect_table.h"
#include "engine/generator.h"
#include "engine/sample_buffer.h"

namespace quenor {

class Renderer {
 public:
  // buffer: the SampleBuffer's first byte; frameCapacity: 970200 for the program's buffer.
  Renderer(uint8_t* buffer, uint32_t frameCapacity);
  ~Renderer();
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
