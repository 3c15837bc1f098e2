// Real playback: sounds made by the core are played through SDL on a private PulseAudio null
// sink, whose monitor is recorded, and the image's samples must come back unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/sdl_sound_output.h"
#include "output/playback.h"
#include "patch/synth.h"
#include "tests/support/pulse_server.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

using testing::MonitorRecording;
using testing::PulseServer;
using testing::RecordingSink;
using testing::SinkFormat;

// A made sound: noise through the default envelopes, so that no stretch of it repeats.
struct MadeSound {
  std::unique_ptr<SampleBuffer> buffer = std::make_unique<SampleBuffer>();
  Synth synth{buffer->bytes()};

  MadeSound(int16_t outputRate, bool stereo, bool sixteenBit) {
    RecordingSink quiet;
    synth.patch.oscillators[0].waveform = 3;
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
      {"11025 Hz mono 8-bit", 301, false, false, {"u8", 11025, 1}},
      {"44100 Hz stereo 16-bit", 303, true, true, {"s16le", 44100, 2}},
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
      const std::span<const uint8_t> image = waveImageOf(sound.synth.renderer);
      ASSERT_TRUE(output.playImage(image)) << output.lastError();
      EXPECT_GT(idleCalls, 0);
      EXPECT_TRUE(recording.waitFor(sound.samples(), 10))
          << "recorded " << recording.bytes().size() << " bytes\n"
          << server.log();
    }
    EXPECT_TRUE(testing::processGone(recorderPid));
    EXPECT_TRUE(testing::processGone(serverPid));
  }
}

}  // namespace
}  // namespace quenor
