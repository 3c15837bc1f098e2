// Test playback: the finished WaveImage is played from memory through the system's sound output.
// The core only decides what is played and what is reported; the output itself is a platform
// object installed by the program (the SDL audio layer, or a test's fake).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quenor {

class Renderer;

// The system's sound output.
class SoundOutput {
 public:
  virtual ~SoundOutput();

  // Output devices the system offers; 0 when nothing can play sound.
  virtual int deviceCount() = 0;
  // Plays a whole RIFF/WAVE image held in memory, in the image's own rate, channels and sample
  // width, and returns when it has been heard to its end. False when the output cannot play it
  // (a format it refuses, no device free, not a PCM image); then nothing was played. A sound
  // still playing from playImageAsync or playFileAsync is stopped first.
  virtual bool playImage(std::span<const uint8_t> image) = 0;
  // The same, but returns as soon as the sound has started: the samples are copied first, so the
  // caller may overwrite the image at once. A sound still playing from playImageAsync or
  // playFileAsync is stopped first. False (nothing plays) where playImage would fail.
  virtual bool playImageAsync(std::span<const uint8_t> image) = 0;
  // Starts playing a sound file and returns at once, without waiting for the sound. A missing or
  // unreadable file plays nothing. A sound still playing from either async call stops first.
  virtual void playFileAsync(const std::string& path) = 0;
  // Silences at once what playImageAsync or playFileAsync still plays; nothing when none plays.
  virtual void stop() = 0;
};

// Installs the output (not owned; null: there is none) and returns the previous one.
SoundOutput* installSoundOutput(SoundOutput* output);
SoundOutput* currentSoundOutput();

// The WaveImage at the renderer's imageBase as its header gives it: the RIFF length plus 8,
// held to the sample buffer. Empty when the buffer holds no RIFF/WAVE image (nothing made yet).
std::span<const uint8_t> waveImageOf(const Renderer& renderer);

// Plays the image through the installed output. When it cannot be played, the two boxes
// "Can't play" and "To fix" are shown and the result is false. An empty image plays nothing.
bool playWaveImage(const Renderer& renderer);

// An audition (the sound of a change or a roll, heard while the window goes on): starts the image
// playing through the installed output and returns at once; the next audition, a Test or
// stopAudition ends it. When it cannot be played, the two boxes of playWaveImage are shown and
// the result is false. An empty image plays nothing. The status line and the cursor stay as
// they are: the window is not busy.
bool auditionWaveImage(const Renderer& renderer);
// Ends a running audition (and the start-up sound) at once.
void stopAudition();

// The Test buttons. check (the panel's button): refused with the "Can't play" box before the
// first Make, without touching the status line. Then "Playing..." and the wait cursor while the
// sound plays; afterwards the panel's button turns the cursor off before clearing the status,
// the designer's button (check off) clears the status first.
void playOutput(const Renderer& renderer, bool soundMade, bool check);

}  // namespace quenor
