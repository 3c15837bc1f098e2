#include "audio/sdl_sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "notify/notifications.h"
#include "soundfiles/file_io.h"
#include "soundfiles/wave_reader.h"

namespace quenor {

namespace {

// The samples of a WAV image or file as a device takes them: 8- or 16-bit PCM, whole frames.
struct PcmSamples {
  SDL_AudioSpec spec{};
  const Uint8* data = nullptr;
  Uint32 length = 0;  // bytes, whole frames only
};

// The format and the data as the core's WAV reader finds them, which takes any bytes from their
// first "WAVE" on: a sound file must begin as a RIFF file. A declared data length beyond the
// end is cut to what the bytes hold. Nothing for anything but 8- or 16-bit PCM.
std::optional<PcmSamples> pcmSamplesOf(std::span<const uint8_t> bytes) {
  const bool riff = bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0;
  const std::optional<WaveLayout> layout = riff ? findWaveLayout(bytes) : std::nullopt;
  if (!layout) return std::nullopt;
  const PCMWAVEFORMAT& format = layout->format;
  if (format.wFormatTag != 1 || (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) ||
      format.nChannels == 0 || format.nChannels > 255 || format.nSamplesPerSec == 0 ||
      format.nSamplesPerSec > static_cast<uint32_t>(INT32_MAX))
    return std::nullopt;
  PcmSamples pcm;
  pcm.spec.freq = static_cast<int>(format.nSamplesPerSec);
  pcm.spec.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  pcm.spec.channels = static_cast<Uint8>(format.nChannels);
  pcm.spec.samples = deviceBufferFrames(pcm.spec.freq);
  const uint32_t blockAlign = format.nChannels * (format.wBitsPerSample / 8u);
  const std::size_t held = std::min<std::size_t>(layout->length, bytes.size() - layout->dataOffset);
  pcm.length = static_cast<Uint32>(held / blockAlign * blockAlign);  // held <= length
  pcm.data = bytes.data() + layout->dataOffset;
  return pcm;
}

// What is still on its way to the speaker once SDL's queue is empty.
uint32_t tailMilliseconds(const SDL_AudioSpec& obtained) {
  return quenor::tailMilliseconds(obtained.samples, obtained.freq);
}

// A device in the image's own format with the image's samples queued, not yet playing. 0 when
// the image holds no whole frame (nothing to hear); nothing, with the reason in error, when the
// image is no PCM image or the device cannot take its format as it is.
std::optional<SDL_AudioDeviceID> openExactly(std::span<const uint8_t> image,
                                             SDL_AudioSpec& obtained, std::string& error) {
  const std::optional<PcmSamples> pcm = pcmSamplesOf(image);
  if (!pcm) {
    error = "not a PCM image of 8 or 16 bits";
    return std::nullopt;
  }
  if (pcm->length == 0) return 0;
  const SDL_AudioSpec desired = pcm->spec;
  // Opened with no allowed changes, SDL would convert behind the device's back whenever the
  // driver picked another format. Opened with every change allowed, obtained says what the
  // device really takes: anything but the image's own rate, width and channels is refused.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (device == 0) {
    error = std::string("device: ") + SDL_GetError();
    return std::nullopt;
  }
  if (obtained.freq != desired.freq || obtained.format != desired.format ||
      obtained.channels != desired.channels) {
    SDL_CloseAudioDevice(device);
    error = "the device would play the image converted";
    return std::nullopt;
  }
  // SDL copies the samples into a queue of its own: the image may change once this returns.
  if (SDL_QueueAudio(device, pcm->data, pcm->length) != 0) {
    error = std::string("queue: ") + SDL_GetError();
    SDL_CloseAudioDevice(device);
    return std::nullopt;
  }
  return device;
}

constexpr uint32_t POLL_MS = 5;

// The start-up sound is read whole into memory; a larger file is cut there.
constexpr std::size_t MAX_START_SOUND_BYTES = 64u << 20;

}  // namespace

// A power of two of frames, as SDL prefers.
uint16_t deviceBufferFrames(int rate) {
  uint16_t frames = 256;
  while (frames < 8192 && frames * 2 <= rate / 20) frames = static_cast<uint16_t>(frames * 2);
  return frames;
}

uint32_t tailMilliseconds(uint16_t bufferFrames, int rate) {
  constexpr uint32_t SERVER_MARGIN_MS = 100;
  if (rate <= 0) return SERVER_MARGIN_MS;
  return 2u * bufferFrames * 1000u / static_cast<uint32_t>(rate) + SERVER_MARGIN_MS;
}

// A sound that plays while the program goes on (the start-up sound, an audition): its device
// and the thread that closes it once the sound has played, or at once when stopped. Until the
// thread begins to close it, the device can take another sound of its format in place of the
// one playing.
struct SdlSoundOutput::Background {
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec spec{};  // what the device plays
  bool exact = false;    // opened in the sound's own format, never converting
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;      // under mutex: told to stop
  bool replaced = false;  // under mutex: another sound was queued
  bool closing = false;   // under mutex: the thread has begun to close the device
  std::atomic<bool> closed{false};
  std::thread closer;

  // The samples of the next sound in place of what is still queued: what the device and the
  // server already hold (some 50 ms) plays out first. False once the device is closing or has
  // stopped; then nothing changed.
  bool replaceSound(const PcmSamples& pcm) {
    const std::lock_guard lock(mutex);
    if (stop || closing || SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_PLAYING) return false;
    SDL_ClearQueuedAudio(device);
    if (SDL_QueueAudio(device, pcm.data, pcm.length) != 0) return false;
    replaced = true;
    wake.notify_one();
    return true;
  }

  // The closer: waits while the queue plays, then for the tail (tail ms) unless another sound
  // comes meanwhile; a stop ends both at once and silences the device before it is closed.
  void run(uint32_t tail) {
    std::unique_lock lock(mutex);
    const auto playing = [this] {
      return SDL_GetQueuedAudioSize(device) > 0 &&
             SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING;
    };
    while (!stop) {
      while (!stop && playing())
        wake.wait_for(lock, std::chrono::milliseconds(POLL_MS), [this] { return stop; });
      replaced = false;
      if (!wake.wait_for(lock, std::chrono::milliseconds(tail),
                         [this] { return stop || replaced; }))
        break;
    }
    closing = true;
    const bool stopped = stop;
    lock.unlock();
    if (stopped) {
      // SDL's close lets the device play two buffers more before it ends: silent ones.
      SDL_PauseAudioDevice(device, 1);
      SDL_ClearQueuedAudio(device);
    }
    SDL_CloseAudioDevice(device);
    closed = true;
  }
};

SdlSoundOutput::SdlSoundOutput() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quenor");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Test playback");
  ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!ready_) fail("SDL audio");
}

SdlSoundOutput::~SdlSoundOutput() {
  stopBackground(true);
  if (ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSoundOutput::fail(const char* what) {
  lastError_ = std::string(what) + ": " + SDL_GetError();
}

void SdlSoundOutput::idle() const {
  if (idle_) idle_();
}

int SdlSoundOutput::deviceCount() {
  if (!ready_) return 0;
  const int n = SDL_GetNumAudioDevices(0);
  return n < 0 ? 1 : n;
}

bool SdlSoundOutput::playImage(std::span<const uint8_t> image) {
  stopBackground(true);
  if (!ready_) return false;
  SDL_AudioSpec obtained;
  const std::optional<SDL_AudioDeviceID> opened = openExactly(image, obtained, lastError_);
  if (!opened) return false;
  if (*opened == 0) return true;  // no whole frame: nothing to hear
  const SDL_AudioDeviceID device = *opened;
  SDL_PauseAudioDevice(device, 0);
  bool played = true;
  while (SDL_GetQueuedAudioSize(device) > 0) {
    if (SDL_GetAudioDeviceStatus(device) != SDL_AUDIO_PLAYING) {  // the device went away
      lastError_ = "the device stopped";
      played = false;
      break;
    }
    idle();
    SDL_Delay(POLL_MS);
  }
  if (played) {
    const Uint64 end = SDL_GetTicks64() + tailMilliseconds(obtained);
    while (SDL_GetTicks64() < end) {
      idle();
      SDL_Delay(POLL_MS);
    }
  }
  SDL_CloseAudioDevice(device);
  return played;
}

bool SdlSoundOutput::playImageAsync(std::span<const uint8_t> image) {
  // A sound in the format of the audition playing goes on its device at once: closing one
  // takes SDL some 100 ms.
  const std::optional<PcmSamples> pcm = pcmSamplesOf(image);
  if (pcm && pcm->length > 0 && background_ && background_->exact &&
      background_->spec.freq == pcm->spec.freq && background_->spec.format == pcm->spec.format &&
      background_->spec.channels == pcm->spec.channels && background_->replaceSound(*pcm))
    return true;
  // Otherwise the old device is closed first, so the two sounds are never heard together.
  stopBackground(true);
  if (!ready_) return false;
  SDL_AudioSpec obtained;
  const std::optional<SDL_AudioDeviceID> opened = openExactly(image, obtained, lastError_);
  if (!opened) return false;
  if (*opened != 0) playInBackground(*opened, obtained, true);
  return true;
}

void SdlSoundOutput::playFileAsync(const std::string& path) {
  stopBackground(true);
  if (!ready_) return;
  // Only a regular file: a pipe or device of that name would block start-up in the open.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return;
  // Read whole, as the window's loader reads a sound file, and walked by the same reader.
  int readError = 0;
  const std::optional<std::vector<uint8_t>> bytes =
      readFileBytes(path, MAX_START_SOUND_BYTES, readError);
  const std::optional<PcmSamples> pcm = bytes ? pcmSamplesOf(*bytes) : std::nullopt;
  if (!pcm) {
    lastError_ = path + ": not a PCM sound file of 8 or 16 bits";
    return;
  }
  if (pcm->length == 0) return;
  // The device may take another format: SDL converts the sound to it.
  SDL_AudioSpec obtained;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &pcm->spec, &obtained, 0);
  if (device == 0) {
    fail("device");
    return;
  }
  if (SDL_QueueAudio(device, pcm->data, pcm->length) != 0) {
    SDL_CloseAudioDevice(device);
    return;
  }
  playInBackground(device, obtained, false);
}

void SdlSoundOutput::playInBackground(uint32_t device, const SDL_AudioSpec& obtained, bool exact) {
  SDL_PauseAudioDevice(device, 0);
  background_ = std::make_unique<Background>();
  background_->device = device;
  background_->spec = obtained;
  background_->exact = exact;
  background_->closer =
      std::thread(&Background::run, background_.get(), tailMilliseconds(obtained));
}

void SdlSoundOutput::stop() { stopBackground(false); }

void SdlSoundOutput::stopBackground(bool waitClosed) {
  if (background_) {
    {
      const std::lock_guard lock(background_->mutex);
      background_->stop = true;
    }
    background_->wake.notify_one();
    stopped_.push_back(std::move(background_));
  }
  // Those closed are done with; unless told to wait, the others go on closing, silent.
  std::erase_if(stopped_, [waitClosed](const std::unique_ptr<Background>& b) {
    if (!waitClosed && !b->closed) return false;
    b->closer.join();
    return true;
  });
}

bool playOnSystemOutput(const Renderer& renderer) {
  SdlSoundOutput output;
  if (output.deviceCount() == 0) {
    errorBox("Can't play", "This application requires a waveform output device");
    return false;
  }
  SoundOutput* previous = installSoundOutput(&output);
  const bool played = playWaveImage(renderer);
  installSoundOutput(previous);
  return played;
}

}  // namespace quenor
