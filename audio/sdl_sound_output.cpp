#include "audio/sdl_sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "base/byte_io.h"
#include "notify/notifications.h"

namespace quenor {

namespace {

// What the image's own header says about its samples.
struct ImageFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint32_t dataBytes = 0;
};

// Walks the RIFF chunks up to "data". Nothing when the image is not RIFF/WAVE with a format
// record ahead of its data.
std::optional<ImageFormat> readImageFormat(std::span<const uint8_t> image) {
  ByteReader in(image);
  uint8_t tag[4];
  if (!in.bytes(tag, 4) || std::memcmp(tag, "RIFF", 4) != 0) return std::nullopt;
  in.u32();
  if (!in.bytes(tag, 4) || std::memcmp(tag, "WAVE", 4) != 0) return std::nullopt;
  ImageFormat f;
  bool haveFormat = false;
  while (in.bytes(tag, 4)) {
    const uint32_t size = in.u32();
    if (!in.ok()) return std::nullopt;
    if (std::memcmp(tag, "data", 4) == 0) {
      if (!haveFormat) return std::nullopt;
      f.dataBytes = static_cast<uint32_t>(std::min<std::size_t>(size, in.remaining()));
      return f;
    }
    if (std::memcmp(tag, "fmt ", 4) == 0 && size >= 16) {
      f.formatTag = in.u16();
      f.channels = in.u16();
      f.rate = in.u32();
      in.u32();  // bytes a second
      in.u16();  // block align
      f.bits = in.u16();
      haveFormat = in.ok() && in.skip(size - 16);
      if (!haveFormat) return std::nullopt;
    } else if (!in.skip(size)) {
      return std::nullopt;
    }
    if ((size & 1) && !in.skip(1)) return std::nullopt;  // chunks are padded to even lengths
  }
  return std::nullopt;
}

// A device buffer of about 50 ms: a power of two of frames, as SDL prefers.
Uint16 bufferFrames(int rate) {
  Uint16 frames = 256;
  while (frames < 8192 && frames * 2 <= rate / 20) frames = static_cast<Uint16>(frames * 2);
  return frames;
}

// What is still on its way to the speaker once SDL's queue is empty: the buffer being mixed,
// the one the sound server holds, and a margin for the server's own scheduling.
uint32_t tailMilliseconds(const SDL_AudioSpec& obtained) {
  constexpr uint32_t SERVER_MARGIN_MS = 100;
  const uint32_t buffered = 2u * obtained.samples * 1000u / static_cast<uint32_t>(obtained.freq);
  return buffered + SERVER_MARGIN_MS;
}

constexpr uint32_t POLL_MS = 5;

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
  const std::optional<ImageFormat> header = readImageFormat(image);
  if (!header || header->formatTag != 1 || (header->bits != 8 && header->bits != 16) ||
      header->channels == 0) {
    lastError_ = "not a PCM image of 8 or 16 bits";
    return false;
  }
  const uint32_t blockAlign = header->channels * (header->bits / 8u);
  if (header->dataBytes / blockAlign == 0) return true;  // no whole frame: nothing to hear

  SDL_AudioSpec loaded;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &loaded, &samples, &length)) {
    fail("image");
    return false;
  }
  // SDL decodes some formats into others; what reaches the device must be the image's own.
  const SDL_AudioFormat own = header->bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  if (loaded.format != own || loaded.channels != header->channels ||
      static_cast<uint32_t>(loaded.freq) != header->rate) {
    SDL_FreeWAV(samples);
    lastError_ = "the image was not read in its own format";
    return false;
  }

  SDL_AudioSpec desired = loaded;
  desired.samples = bufferFrames(loaded.freq);
  desired.callback = nullptr;
  desired.userdata = nullptr;
  SDL_AudioSpec obtained;
  // Opened with no allowed changes, SDL would convert behind the device's back whenever the
  // driver picked another format. Opened with every change allowed, obtained says what the
  // device really takes: anything but the image's own rate, width and channels is refused.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (device == 0) {
    SDL_FreeWAV(samples);
    fail("device");
    return false;
  }
  if (obtained.freq != desired.freq || obtained.format != desired.format ||
      obtained.channels != desired.channels) {
    SDL_CloseAudioDevice(device);
    SDL_FreeWAV(samples);
    lastError_ = "the device would play the image converted";
    return false;
  }
  const bool queued = SDL_QueueAudio(device, samples, length) == 0;
  SDL_FreeWAV(samples);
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
  SDL_AudioSpec loaded;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &loaded, &samples, &length)) {
    fail(path.c_str());
    return;
  }
  loaded.samples = bufferFrames(loaded.freq);
  loaded.callback = nullptr;
  loaded.userdata = nullptr;
  SDL_AudioSpec obtained;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &loaded, &obtained, 0);
  if (device == 0) {
    SDL_FreeWAV(samples);
    fail("device");
    return;
  }
  const bool queued = SDL_QueueAudio(device, samples, length) == 0;
  SDL_FreeWAV(samples);
  if (!queued) {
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
