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
#include <memory>
#include <string>
#include <thread>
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
      EXPECT_TRUE(recording.waitFor(sound.samples(), 10))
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
    WaveSpec file;
  };
  const Case cases[] = {
      // The server takes no rate above 384 kHz; the device is not opened at another one.
      {"500 kHz", {.rate = 500000, .data = noiseBytes(2000)}},
      // Formats SDL would decode into others before they reach the device.
      {"float samples", {.formatTag = 3, .blockAlign = 4, .bits = 32, .data = noiseBytes(2000)}},
      {"24-bit", {.blockAlign = 3, .bits = 24, .data = noiseBytes(2001)}},
      {"not a WAV image", {.data = noiseBytes(100)}},
  };
  SdlSoundOutput output;
  ASSERT_TRUE(output.ready()) << output.lastError();
  for (const Case& c : cases) {
    std::vector<uint8_t> image = testing::waveBytes(c.file);
    if (std::string(c.what) == "not a WAV image") std::copy_n("RIFX", 4, image.begin());
    EXPECT_FALSE(output.playImage(image)) << c.what;
  }
  // The same data in a format the device takes plays.
  EXPECT_TRUE(output.playImage(testing::waveBytes({.rate = 44100, .data = noiseBytes(2000)})))
      << output.lastError();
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
  EXPECT_TRUE(recording.waitFor(all.first(4000), 10));
  EXPECT_EQ(testing::findBlock(recording.bytes(), all.last(4000)), std::string::npos);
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
