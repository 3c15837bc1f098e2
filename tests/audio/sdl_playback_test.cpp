// Real playback: sounds made by the core are played through SDL on a private PulseAudio null
// sink, whose monitor is recorded, and the image's samples must come back unchanged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/sdl_sound_output.h"
#include "base/ids.h"
#include "output/playback.h"
#include "patch/synth.h"
#include "tests/support/pulse_server.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wave_bytes.h"

namespace quenor {
namespace {

using testing::MonitorRecording;
using testing::PulseServer;
using testing::RecordingSink;
using testing::SinkFormat;
using testing::WaveSpec;

// Bytes that do not repeat within a few seconds of sound.
std::vector<uint8_t> noiseBytes(std::size_t n) {
  std::vector<uint8_t> b(n);
  uint32_t state = 12345;
  for (auto& v : b) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(state >> 24);
  }
  return b;
}

// 16-bit PCM samples under the extensible format tag (0xFFFE) with PCM as its sub-format: SDL
// reads them as plain 16-bit samples, but the tag is not PCM's own.
std::vector<uint8_t> extensiblePcm16(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> image =
      testing::waveBytes({.formatTag = 0xFFFE, .rate = 44100, .data = data, .fmtExtra = 24});
  const uint8_t extension[24] = {22,   0, 16, 0,    4, 0,    0,    0,  // size, valid bits, mask
                                 1,    0, 0,  0,    0, 0,    0x10, 0,  // the PCM sub-format's GUID
                                 0x80, 0, 0,  0xAA, 0, 0x38, 0x9B, 0x71};
  std::copy_n(extension, sizeof extension, image.begin() + 36);
  return image;
}

// Bytes of sound in the recording's format: one second of it.
std::size_t bytesPerSecond(const SinkFormat& f) {
  return std::size_t{f.rate} * f.channels * (f.format == "u8" ? 1 : 2);
}

// A server on a null sink, used by this process as its sound output.
class OnNullSink : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.running()) GTEST_SKIP() << server.whyNot();
    server.useInThisProcess();
  }
  PulseServer server;
};

// A made sound: noise through the default envelopes, so that no stretch of it repeats.
struct MadeSound {
  std::unique_ptr<SampleBuffer> buffer = std::make_unique<SampleBuffer>();
  Synth synth{buffer->bytes()};

  MadeSound(int16_t outputRate, bool stereo, bool sixteenBit) {
    RecordingSink quiet;
    synth.patch.oscillators[0].waveform = wave::NOISE;
    synth.patch.outputRate = outputRate;
    synth.patch.stereo = stereo ? 1 : 0;
    synth.patch.sixteenBit = sixteenBit ? 1 : 0;
    synth.make();
  }
  std::span<const uint8_t> samples() const {
    return {synth.renderer.sampleData, synth.renderer.dataBytes()};
  }
};

TEST(SdlPlayback, TheImagesSamplesReachTheSinkUnchanged) {
  struct Case {
    const char* name;
    int16_t outputRate;
    bool stereo, sixteenBit;
    SinkFormat recorded;
  };
  const Case cases[] = {
      {"11025 Hz mono 8-bit", rate::HZ_11025, false, false, {"u8", 11025, 1}},
      {"44100 Hz stereo 16-bit", rate::HZ_44100, true, true, {"s16le", 44100, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MadeSound sound(c.outputRate, c.stereo, c.sixteenBit);
    ASSERT_GT(sound.samples().size(), 1000u);
    pid_t serverPid = 0, recorderPid = 0;
    {
      PulseServer server;
      if (!server.running()) GTEST_SKIP() << server.whyNot();
      serverPid = server.pid();
      server.useInThisProcess();
      MonitorRecording recording(server, c.recorded);
      if (!recording.running()) GTEST_SKIP() << recording.whyNot();
      recorderPid = recording.pid();

      SdlSoundOutput output;
      ASSERT_TRUE(output.ready()) << output.lastError();
      EXPECT_EQ(output.deviceCount(), 1);
      int idleCalls = 0;
      output.setIdle([&] { ++idleCalls; });
      // The panel's Test, as the window wires it.
      RecordingSink sink;
      SoundOutput* previous = installSoundOutput(&output);
      playOutput(sound.synth.renderer, true, true);
      installSoundOutput(previous);
      EXPECT_EQ(sink.boxLines(), std::vector<std::string>{}) << output.lastError();
      EXPECT_GT(idleCalls, 0);
      // The call returns once the sound has played: another sound played at once follows it on
      // the sink and neither overlaps its tail nor finds it cut off.
      const std::vector<uint8_t> next = noiseBytes(bytesPerSecond(c.recorded) / 2);
      const uint16_t frameBytes =
          static_cast<uint16_t>((c.stereo ? 2 : 1) * (c.sixteenBit ? 2 : 1));
      EXPECT_TRUE(
          output.playImage(testing::waveBytes({.channels = static_cast<uint16_t>(c.stereo ? 2 : 1),
                                               .rate = c.recorded.rate,
                                               .blockAlign = frameBytes,
                                               .bits = static_cast<uint16_t>(c.sixteenBit ? 16 : 8),
                                               .data = next})))
          << output.lastError();
      const std::span<const uint8_t> nextMiddle =
          std::span<const uint8_t>(next).subspan(next.size() / 4, next.size() / 4);
      EXPECT_TRUE(recording.waitForRecorded(nextMiddle, 5 * bytesPerSecond(c.recorded)))
          << server.log();
      EXPECT_TRUE(recording.holds(sound.samples()))
          << "recorded " << recording.bytes().size() << " bytes\n"
          << server.log();
    }
    EXPECT_TRUE(testing::processGone(recorderPid));
    EXPECT_TRUE(testing::processGone(serverPid));
  }
}

TEST_F(OnNullSink, ImagesTheOutputCannotPlayAsTheyAreAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  };
  std::vector<uint8_t> notRiff = testing::waveBytes({.data = noiseBytes(100)});
  std::copy_n("RIFX", 4, notRiff.begin());
  const Case cases[] = {
      // The server takes no rate above 384 kHz; the device is not opened at another one.
      {"500 kHz", testing::waveBytes({.rate = 500000, .data = noiseBytes(2000)})},
      // Formats SDL would decode into others before they reach the device.
      {"float samples",
       testing::waveBytes({.formatTag = 3, .blockAlign = 4, .bits = 32, .data = noiseBytes(2000)})},
      {"24-bit", testing::waveBytes({.blockAlign = 3, .bits = 24, .data = noiseBytes(2001)})},
      // Only PCM's own tag is played, whatever the width: these samples are not PCM, or not
      // under PCM's tag.
      {"float tag, 16 bits",
       testing::waveBytes({.formatTag = 3, .blockAlign = 2, .bits = 16, .data = noiseBytes(2000)})},
      {"A-law tag, 8 bits",
       testing::waveBytes({.formatTag = 6, .blockAlign = 1, .bits = 8, .data = noiseBytes(2000)})},
      {"extensible tag, 16 bits", extensiblePcm16(noiseBytes(2000))},
      {"not a WAV image", notRiff},
  };
  SdlSoundOutput output;
  ASSERT_TRUE(output.ready()) << output.lastError();
  for (const Case& c : cases) EXPECT_FALSE(output.playImage(c.image)) << c.what;

  // The same data in a format the device takes plays, and reaches the sink unchanged.
  const std::vector<uint8_t> data = noiseBytes(20000);
  const struct {
    const char* what;
    WaveSpec file;
  } playable[] = {
      {"44100 Hz mono 16-bit", {.rate = 44100, .data = data}},
      {"an odd-sized chunk ahead of the data, padded to even",
       {.rate = 44100, .data = data, .junk = {'a', 'b', 'c'}}},
  };
  const SinkFormat recorded{"s16le", 44100, 1};
  for (const auto& p : playable) {
    MonitorRecording recording(server, recorded);
    if (!recording.running()) GTEST_SKIP() << recording.whyNot();
    EXPECT_TRUE(output.playImage(testing::waveBytes(p.file)))
        << p.what << ": " << output.lastError();
    EXPECT_TRUE(recording.waitForRecorded(data, 5 * bytesPerSecond(recorded))) << p.what;
  }
}

TEST_F(OnNullSink, TheStartUpSoundPlaysWhileTheCallerGoesOn) {
  testing::TempDir dir;
  // Thirty seconds of sound: had the call waited for it, its end would be recorded already.
  const std::vector<uint8_t> data = noiseBytes(30 * 11025);
  const std::string path = dir.write(
      "Start.wav", testing::waveBytes({.rate = 11025, .blockAlign = 1, .bits = 8, .data = data}));
  MonitorRecording recording(server, {"u8", 11025, 1});
  if (!recording.running()) GTEST_SKIP() << recording.whyNot();
  SdlSoundOutput output;
  ASSERT_TRUE(output.ready()) << output.lastError();
  output.playFileAsync(path);
  const std::span<const uint8_t> all(data);
  EXPECT_TRUE(recording.waitForRecorded(all.first(4000), 5 * 11025));
  EXPECT_EQ(testing::findBlock(recording.bytes(), all.last(4000)), std::string::npos);
}

// An audition plays while the caller goes on, until its end or until stop, a Test or the next
// audition (in its format or another) ends it at once; the sound that ends it is heard whole and
// alone, from the copy the output took, though the caller overwrote its image at once.
TEST_F(OnNullSink, AnAuditionStopsAtOnceForWhatEndsIt) {
  constexpr uint32_t RATE = 11025;
  const SinkFormat recorded{"u8", RATE, 1};
  const auto image = [](std::span<const uint8_t> samples) {
    return testing::waveBytes({.rate = RATE,
                               .blockAlign = 1,
                               .bits = 8,
                               .data = std::vector<uint8_t>(samples.begin(), samples.end())});
  };
  // Thirty seconds of audition, then half a second for what follows it: bytes that do not
  // repeat, so each stretch is found where it was played.
  const std::vector<uint8_t> noise = noiseBytes(31 * RATE);
  const std::span<const uint8_t> audition = std::span<const uint8_t>(noise).first(30 * RATE);
  const std::span<const uint8_t> next = std::span<const uint8_t>(noise).subspan(30 * RATE);
  constexpr std::size_t PIPELINE = 2 * RATE;  // more than the device and server hold: 2 s

  // The same samples in stereo: another format, heard as the same on the mono recording.
  std::vector<uint8_t> nextStereo;
  for (const uint8_t v : next) nextStereo.insert(nextStereo.end(), {v, v});
  const std::vector<uint8_t> nextInStereo = testing::waveBytes(
      {.channels = 2, .rate = RATE, .blockAlign = 2, .bits = 8, .data = nextStereo});

  enum class End { Stop, Test, NextAudition, NextInAnotherFormat };
  for (const End end : {End::Stop, End::Test, End::NextAudition, End::NextInAnotherFormat}) {
    SCOPED_TRACE(static_cast<int>(end));
    MonitorRecording recording(server, recorded);
    if (!recording.running()) GTEST_SKIP() << recording.whyNot();
    SdlSoundOutput output;
    ASSERT_TRUE(output.ready()) << output.lastError();
    std::vector<uint8_t> playing = image(audition);
    ASSERT_TRUE(output.playImageAsync(playing)) << output.lastError();
    std::fill(playing.begin() + 44, playing.end(), uint8_t{0});  // the next Make's bytes
    ASSERT_TRUE(recording.waitForRecorded(audition.first(4000), 5 * RATE)) << server.log();

    // What has been heard of it so far, at most: the recording trails the sink.
    const std::vector<uint8_t> sofar = recording.bytes();
    const std::size_t heard = sofar.size() - testing::findBlock(sofar, audition.first(4000));
    std::vector<uint8_t> following = image(next);
    if (end == End::Stop) output.stop();
    if (end == End::Test) {
      EXPECT_TRUE(output.playImage(following)) << output.lastError();
    }
    if (end == End::NextAudition || end == End::NextInAnotherFormat) {
      if (end == End::NextInAnotherFormat) following = nextInStereo;
      EXPECT_TRUE(output.playImageAsync(following)) << output.lastError();
      std::fill(following.begin() + 44, following.end(), uint8_t{0});
    }
    if (end != End::Stop) {
      EXPECT_TRUE(recording.waitForRecorded(next, 5 * RATE)) << server.log();
    }
    // Once the sound in the device and the server has played out, nothing more of the
    // audition comes: two seconds of the sink's time go by without it.
    ASSERT_LT(heard + PIPELINE + 4000, audition.size());
    EXPECT_FALSE(
        recording.waitForRecorded(audition.subspan(heard + PIPELINE, 4000), PIPELINE + RATE));
    EXPECT_LT(recording.bytes().size(), audition.size());
  }
}

TEST_F(OnNullSink, AStartUpSoundThatIsNoSoundFilePlaysNothing) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "folder.wav");
  const std::string text = dir.write("text.wav", {'h', 'e', 'l', 'l', 'o'});
  MonitorRecording recording(server, {"u8", 11025, 1});
  if (!recording.running()) GTEST_SKIP() << recording.whyNot();
  SdlSoundOutput output;
  ASSERT_TRUE(output.ready()) << output.lastError();
  for (const std::string& path : {dir.file("missing.wav"), dir.file("folder.wav"), text})
    output.playFileAsync(path);
  // The text file's bytes would be heard as samples.
  EXPECT_TRUE(output.playImage(
      testing::waveBytes({.rate = 11025, .blockAlign = 1, .bits = 8, .data = noiseBytes(2000)})))
      << output.lastError();
  EXPECT_EQ(testing::findBlock(recording.bytes(), std::vector<uint8_t>{'h', 'e', 'l', 'l'}),
            std::string::npos);
}

TEST_F(OnNullSink, AStartUpSoundThatIsAPipeIsNeverOpened) {
  testing::TempDir dir;
  const std::string pipe = dir.file("Start.wav");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  SdlSoundOutput output;
  ASSERT_TRUE(output.ready()) << output.lastError();
  // Opening the pipe to read would wait for a writer for ever; the watchdog becomes that writer
  // after 5 seconds, so a fault fails the test instead of hanging it.
  std::atomic<bool> returned{false}, unblocked{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 250 && !returned; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (returned) return;
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      unblocked = true;
      ::close(fd);
    }
  });
  output.playFileAsync(pipe);
  returned = true;
  watchdog.join();
  EXPECT_FALSE(unblocked);
  // Nobody holds the pipe open for reading.
  errno = 0;
  EXPECT_LT(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK), 0);
  EXPECT_EQ(errno, ENXIO);
}

// Environment variables set for one test and put back as they were after it.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, std::string>> set) {
    for (const auto& [name, value] : set) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name, value.c_str(), 1);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// An ALSA device that takes 48 kHz only: the input of ALSA's AC-3 encoder, in front of ALSA's
// null output, behind format and access conversion. Asked for any other rate with every change
// allowed, it grants 48 kHz, with the image's own width and channels.
constexpr const char* FORTY_EIGHT_KHZ_ONLY =
    R"(pcm.!default { type linear slave { pcm "ac3copy" format S32_LE } }
pcm.ac3copy { type copy slave.pcm "ac3" }
pcm.ac3 { type a52 slavepcm "null" rate 48000 channels 2 }
pcm.null { type null }
)";

// The device buffer is about 50 ms at every rate (an audition starts that much after its Make),
// and a played image is waited for two buffers and 100 ms past SDL's queue.
TEST(SdlBuffers, FiftyMillisecondsAndTheTailOfTwo) {
  const struct {
    int rate;
    uint16_t frames;
    uint32_t tailMs;
  } cases[] = {
      {5000, 256, 202},   {11025, 512, 192},  {22050, 1024, 192},  {44100, 2048, 192},
      {48000, 2048, 185}, {96000, 4096, 185}, {192000, 8192, 185}, {500000, 8192, 132},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const uint16_t frames = deviceBufferFrames(c.rate);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(tailMilliseconds(frames, c.rate), c.tailMs);
  }
}

TEST(SdlPlaybackOnAFixedRateDevice, ADeviceGrantingAnotherRateIsRefused) {
  testing::TempDir dir;
  const std::string text = FORTY_EIGHT_KHZ_ONLY;
  const std::string config = dir.write("asound.conf", {text.begin(), text.end()});
  ScopedEnvironment alsa{{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", config}};
  const auto stereo16 = [](uint32_t rate) {
    return testing::waveBytes(
        {.channels = 2, .rate = rate, .blockAlign = 4, .bits = 16, .data = noiseBytes(19200)});
  };
  SdlSoundOutput output;
  if (!output.ready()) GTEST_SKIP() << output.lastError();
  if (!output.playImage(stereo16(48000)))
    GTEST_SKIP() << "ALSA's AC-3 encoder cannot run here (Debian package libasound2-plugins): "
                 << output.lastError();
  EXPECT_FALSE(output.playImage(stereo16(44100)));
  EXPECT_EQ(output.lastError(), "the device would play the image converted");
  // The encoder takes two channels at least: a mono image would be granted stereo, and played
  // at double speed, were the granted channels not checked.
  EXPECT_FALSE(output.playImage(testing::waveBytes(
      {.channels = 1, .rate = 48000, .blockAlign = 2, .bits = 16, .data = noiseBytes(19200)})));
  EXPECT_EQ(output.lastError(), "the device would play the image converted");
}

TEST(SdlPlaybackWithoutServer, NoDeviceCountsNoneAndEveryPlayFails) {
  testing::TempDir dir;
  ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  ::setenv("PULSE_SERVER", ("unix:" + dir.file("no-server")).c_str(), 1);
  SdlSoundOutput output;
  EXPECT_EQ(output.deviceCount(), 0);
  EXPECT_FALSE(output.playImage(testing::waveBytes({.data = noiseBytes(2000)})));
  output.playFileAsync("Start.wav");

  RecordingSink sink;
  MadeSound sound(rate::HZ_44100, true, true);
  installSoundOutput(&output);
  playOutput(sound.synth.renderer, true, true);
  installSoundOutput(nullptr);
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[0].caption, "Can't play");
  EXPECT_EQ(sink.boxes[1].caption, "To fix");
  ::unsetenv("PULSE_SERVER");
  ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace quenor
