// The system's sound output through SDL2's audio subsystem (never its video). Each Test and each
// audition plays the whole in-memory image on a device opened in the image's own format; an
// audition and the start-up sound play on their device while the program goes on, one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "output/playback.h"

struct SDL_AudioSpec;

namespace quenor {

class Renderer;

// The device buffer asked for at a rate: about 50 ms, the largest power of two of frames (256 ...
// 8192) that is at most rate / 20. An audition starts that much after its Make.
uint16_t deviceBufferFrames(int rate);
// How long a played image is waited for once SDL's queue is empty: the two buffers still on
// their way (the one being mixed and the server's) at the granted rate, and 100 ms for the
// sound server's own scheduling.
uint32_t tailMilliseconds(uint16_t bufferFrames, int rate);

class SdlSoundOutput final : public SoundOutput {
 public:
  // Starts SDL's audio subsystem; ready() tells whether it came up.
  SdlSoundOutput();
  ~SdlSoundOutput() override;
  SdlSoundOutput(const SdlSoundOutput&) = delete;
  SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

  bool ready() const { return ready_; }
  // SDL's text of the last failure, for diagnostics.
  const std::string& lastError() const { return lastError_; }

  // Called over and over (about every 5 ms) while playImage waits for the sound to end, so that
  // a window can keep painting. It must not take user input or start another playback.
  void setIdle(std::function<void()> idle) { idle_ = std::move(idle); }

  // 0 when the audio subsystem did not start. A driver that cannot list its devices counts as
  // one: its default device can still be opened.
  int deviceCount() override;
  // The image is parsed from memory; its samples are queued unchanged on a device that takes
  // exactly its rate, width and channels (a device that would need them converted is refused),
  // and the call returns once they have drained and the device's own buffering has played out.
  // A sound still playing from playImageAsync or playFileAsync is stopped first.
  bool playImage(std::span<const uint8_t> image) override;
  // The same device, the samples queued (SDL's queue holds its own copy), and a thread that
  // closes the device once they have played out. While an audition of the same format plays,
  // its device takes the new samples in place of the old; a device of another format (or the
  // start-up sound's) is closed before the new one opens.
  bool playImageAsync(std::span<const uint8_t> image) override;
  // Plays a regular WAV file in whatever format it holds; anything else plays nothing.
  void playFileAsync(const std::string& path) override;
  // Silences the sound still playing at once (what was not yet heard is dropped) and closes its
  // device in the background.
  void stop() override;

 private:
  struct Background;
  // Starts the opened device with its queued sound; its thread closes it once the queue ran dry
  // and what is on its way to the speaker has played, or at once when stopped. exact: opened in
  // the sound's own format (an audition), so another sound of that format may replace it.
  void playInBackground(uint32_t device, const SDL_AudioSpec& obtained, bool exact);
  // Stops the sound playing in the background; waitClosed: returns once every device stopped
  // so far is closed, so that nothing more of them is heard.
  void stopBackground(bool waitClosed);
  void idle() const;
  void fail(const char* what);

  bool ready_ = false;
  std::string lastError_;
  std::function<void()> idle_;
  std::unique_ptr<Background> background_;
  std::vector<std::unique_ptr<Background>> stopped_;  // silenced, their devices still closing
};

// quenor-render --play: plays the renderer's image on the system's default output and waits for
// its end. Failures are reported with the "Can't play" box; false then.
bool playOnSystemOutput(const Renderer& renderer);

}  // namespace quenor
