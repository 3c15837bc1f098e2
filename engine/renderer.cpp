#include "engine/renderer.h"

#include <cstring>

#include "engine/byte_io.h"
#include "shell/core/notifications.h"

namespace quenor {

namespace {
RandomSequence theRandomSequence;
}

RandomSequence& randomSequence() { return theRandomSequence; }

void writeFormatRecord(uint8_t* p, const PCMWAVEFORMAT& f) {
  putU16(p + 0, f.wFormatTag);
  putU16(p + 2, f.nChannels);
  putU32(p + 4, f.nSamplesPerSec);
  putU32(p + 8, f.nAvgBytesPerSec);
  putU16(p + 12, f.nBlockAlign);
  putU16(p + 14, f.wBitsPerSample);
}

PCMWAVEFORMAT readFormatRecord(const uint8_t* p) {
  PCMWAVEFORMAT f;
  f.wFormatTag = getU16(p + 0);
  f.nChannels = getU16(p + 2);
  f.nSamplesPerSec = getU32(p + 4);
  f.nAvgBytesPerSec = getU32(p + 8);
  f.nBlockAlign = getU16(p + 12);
  f.wBitsPerSample = getU16(p + 14);
  return f;
}

void EffectTable::enter(int16_t id, EffectRoutine routine) {
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].id == id) {
      entries_[i].routine = routine;
      return;
    }
  }
  if (count_ < CAPACITY) entries_[count_++] = Entry{id, routine};
}

EffectRoutine EffectTable::find(int16_t id) const {
  for (int i = 0; i < count_; ++i)
    if (entries_[i].id == id) return entries_[i].routine;
  return nullptr;
}

Renderer::Renderer(uint8_t* buffer, uint32_t capacity)
    : frameCapacity(capacity), imageBase(buffer), sampleData(buffer) {
  effects.enter(effect::OFF, copyLeftToRight);
}

Renderer::~Renderer() { clearStages(); }

void Renderer::clearStages() {
  modulators.clear(true);
  sources.clear(true);
  processors.clear(true);
}

void Renderer::writeWaveHeader(uint32_t rate, int16_t channels, int16_t bits) {
  uint16_t blockAlign = static_cast<uint16_t>(channels * (bits >> 3));
  uint32_t frames = channels ? sampleCount / static_cast<uint16_t>(channels) : 0;
  uint32_t data = frames * blockAlign;

  uint8_t* p = imageBase;
  std::memcpy(p + 0, "RIFF", 4);
  putU32(p + 4, data + 36);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  putU32(p + 16, 16);
  waveFormat = PCMWAVEFORMAT{1, static_cast<uint16_t>(channels), rate, rate * blockAlign,
                             blockAlign, static_cast<uint16_t>(bits)};
  writeFormatRecord(p + 20, waveFormat);
  std::memcpy(p + 36, "data", 4);
  putU32(p + 40, data);
  sampleData = imageBase + WAVE_HEADER_BYTES;
}

uint32_t Renderer::dataBytes() const {
  if (waveFormat.nChannels == 0) return 0;
  return (sampleCount / waveFormat.nChannels) * waveFormat.nBlockAlign;
}

uint32_t Renderer::imageSize() const { return dataBytes() + WAVE_HEADER_BYTES; }

bool Renderer::render(int16_t effectId) {
  sampleData = imageBase;
  uint32_t frames = frameCapacity;
  if (frames > MAX_RENDER_FRAMES) {
    frames = MAX_RENDER_FRAMES;
    errorBox("Warning", "Length truncated!");
  }
  sampleCount = 2 * frames;
  writeWaveHeader(ENGINE_RATE, 2, 16);

  ProgressBox progress;
  openProgress(&progress, "Generating");
  const uint32_t interval = sampleCount / 50;  // frames / 25, rounded down
  uint32_t frameCounter = 0;
  int16_t percent = 0;
  randomSequence().seed(666);

  // The lists are fixed for the whole render: take them as plain arrays once.
  Generator* const* mods = modulators.begin();
  const int16_t modCount = modulators.count();
  Generator* const* srcs = sources.begin();
  const int16_t srcCount = sources.count();
  Generator* const* procs = processors.begin();
  const int16_t procCount = processors.count();
  uint16_t* out = samples();

  for (uint32_t f = 0; f < frames; ++f) {
    if (++frameCounter == interval) {
      frameCounter = 0;
      percent = static_cast<int16_t>(percent + 4);
      stepProgress(&progress, percent);
    }
    for (int16_t i = 0; i < modCount; ++i) stepStage(*mods[i], 0);
    uint16_t sum = 0;
    for (int16_t i = 0; i < srcCount; ++i) {
      stepStage(*srcs[i], 0);
      sum = static_cast<uint16_t>(sum + srcs[i]->output);
    }
    uint16_t value = sum;
    for (int16_t i = 0; i < procCount; ++i) {
      stepStage(*procs[i], value);
      value = procs[i]->output;
    }
    out[2 * f] = value;
  }

  if (EffectRoutine routine = effects.find(effectId)) routine(*this, ENGINE_RATE, 2, 16);
  closeProgress(&progress);
  return true;
}

void copyLeftToRight(Renderer& r, uint32_t, int16_t, int16_t) {
  uint16_t* s = r.samples();
  const uint32_t frames = r.sampleCount / 2;
  for (uint32_t f = 0; f < frames; ++f) s[2 * f + 1] = s[2 * f];
}

}  // namespace quenor
