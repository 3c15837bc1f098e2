#include "audio/sdl_sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "notify/notifications.h"
#include "soundfiles/file_io.h"
#include "soundfiles/wave_reader.h"

namespace quenor {

namespace {

// A device buffer of about 50 ms: a power of two of frames, as SDL prefers.
Uint16 bufferFrames(int rate) {
  Uint16 frames = 256;
  while (frames < 8192 && frames * 2 <= rate / 20) frames = static_cast<Uint16>(frames * 2);
  return frames;
}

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
  pcm.spec.samples = bufferFrames(pcm.spec.freq);
  const uint32_t blockAlign = format.nChannels * (format.wBitsPerSample / 8u);
  const std::size_t held = std::min<std::size_t>(layout->length, bytes.size() - layout->dataOffset);
  pcm.length = static_cast<Uint32>(held / blockAlign * blockAlign);  // held <= length
  pcm.data = bytes.data() + layout->dataOffset;
  return pcm;
}

// What is still on its way to the speaker once SDL's queue is empty: the buffer being mixed,
// the one the sound server holds, and a margin for the server's own scheduling.
uint32_t tailMilliseconds(const SDL_AudioSpec& obtained) {
  constexpr uint32_t SERVER_MARGIN_MS = 100;
  const uint32_t buffered = 2u * obtained.samples * 1000u / static_cast<uint32_t>(obtained.freq);
  return buffered + SERVER_MARGIN_MS;
}

constexpr uint32_t POLL_MS = 5;

// The start-up sound is read whole into memory; a larger file is cut there.
constexpr std::size_t MAX_START_SOUND_BYTES = 64u << 20;

}  // namespace

// The device of the start-up sound and the thread that closes it once the sound has played.
struct SdlSoundOutput::Background {
  SDL_AudioDeviceID device = 0;
  std::atomic<bool> stop{false};
  std::thread closer;
};

SdlSoundOutput::SdlSoundOutput() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Quenor");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Test playback");
  ready_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!ready_) fail("SDL audio");
}

SdlSoundOutput::~SdlSoundOutput() {
  stopBackground();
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
  stopBackground();
  if (!ready_) return false;
  const std::optional<PcmSamples> pcm = pcmSamplesOf(image);
  if (!pcm) {
    lastError_ = "not a PCM image of 8 or 16 bits";
    return false;
  }
  if (pcm->length == 0) return true;  // no whole frame: nothing to hear
  const SDL_AudioSpec desired = pcm->spec;
  SDL_AudioSpec obtained;
  // Opened with no allowed changes, SDL would convert behind the device's back whenever the
  // driver picked another format. Opened with every change allowed, obtained says what the
  // device really takes: anything but the image's own rate, width and channels is refused.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (device == 0) {
    fail("device");
    return false;
  }
  if (obtained.freq != desired.freq || obtained.format != desired.format ||
      obtained.channels != desired.channels) {
    SDL_CloseAudioDevice(device);
    lastError_ = "the device would play the image converted";
    return false;
  }
  const bool queued = SDL_QueueAudio(device, pcm->data, pcm->length) == 0;
  if (!queued) {
    fail("queue");
    SDL_CloseAudioDevice(device);
    return false;
  }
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

void SdlSoundOutput::playFileAsync(const std::string& path) {
  stopBackground();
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
  SDL_PauseAudioDevice(device, 0);

  background_ = std::make_unique<Background>();
  background_->device = device;
  Background* b = background_.get();
  const uint32_t tail = tailMilliseconds(obtained);
  b->closer = std::thread([b, tail] {
    while (!b->stop && SDL_GetQueuedAudioSize(b->device) > 0 &&
           SDL_GetAudioDeviceStatus(b->device) == SDL_AUDIO_PLAYING)
      SDL_Delay(POLL_MS);
    const Uint64 end = SDL_GetTicks64() + tail;
    while (!b->stop && SDL_GetTicks64() < end) SDL_Delay(POLL_MS);
    SDL_CloseAudioDevice(b->device);
  });
}

void SdlSoundOutput::stopBackground() {
  if (!background_) return;
  background_->stop = true;
  background_->closer.join();
  background_.reset();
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
