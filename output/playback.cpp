/*
 * Takes a bounded view of the WAVE image in the renderer's buffer and hands it to the one
 * installed output. Blocking playback and auditions share the same rules: an empty view counts as
 * success, while a missing output or a refusal shows both boxes. The installed object is held by
 * plain pointer, so it must outlive its installation.
 */
#include "output/playback.h"

#include <cstring>

#include "base/byte_io.h"
#include "engine/renderer.h"
#include "notify/notifications.h"

namespace quenor {

namespace {
SoundOutput* theOutput = nullptr;
}

SoundOutput::~SoundOutput() = default;

SoundOutput* installSoundOutput(SoundOutput* output) {
  SoundOutput* previous = theOutput;
  theOutput = output;
  return previous;
}

SoundOutput* currentSoundOutput() { return theOutput; }

// The first 12 bytes are read before any check, so imageBase must point to at least that many. The
// view borrows the buffer and does not copy it.
std::span<const uint8_t> waveImageOf(const Renderer& renderer) {
  const uint8_t* p = renderer.imageBase;
  if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return {};
  // The buffer holds frameCapacity frames of 4 bytes; a length beyond it is not an image of ours.
  const uint64_t capacity = static_cast<uint64_t>(renderer.frameCapacity) * 4;
  // The RIFF length leaves out the first 8 bytes. Adding them in 64 bits avoids wrapping: a field
  // of 0xFFFFFFFF gives 4294967303, which is then cut to the capacity.
  uint64_t length = static_cast<uint64_t>(getU32(p + 4)) + 8;
  if (length > capacity) length = capacity;
  return {p, static_cast<std::size_t>(length)};
}

namespace {

void cannotPlay() {
  errorBox("Can't play",
           "Unable to play sound. Your output settings probably exceed the capability of you "
           "sound card.");
  errorBox("To fix",
           "Check the playrate, (11025, 22050, or 44100), the 16 bit switch, and the stereo "
           "switch.");
}

}  // namespace

bool playWaveImage(const Renderer& renderer) {
  const std::span<const uint8_t> image = waveImageOf(renderer);
  // Before anything was made the buffer holds no image: nothing is played, as if silence.
  if (image.empty()) return true;
  SoundOutput* output = currentSoundOutput();
  if (output && output->playImage(image)) return true;
  cannotPlay();
  return false;
}

bool auditionWaveImage(const Renderer& renderer) {
  const std::span<const uint8_t> image = waveImageOf(renderer);
  if (image.empty()) return true;
  SoundOutput* output = currentSoundOutput();
  if (output && output->playImageAsync(image)) return true;
  cannotPlay();
  return false;
}

void stopAudition() {
  if (SoundOutput* output = currentSoundOutput()) output->stop();
}

void playOutput(const Renderer& renderer, bool soundMade, bool check) {
  if (check && !soundMade) {
    errorBox("Can't play", "You must first generate a sound with the MAKE button");
    return;
  }
  setStatus("Playing...");
  beginWait();
  playWaveImage(renderer);
  if (check) {
    endWait();
    setStatus("");
  } else {
    setStatus("");
    endWait();
  }
}

}  // namespace quenor
