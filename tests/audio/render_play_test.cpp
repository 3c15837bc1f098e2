// quenor-render --play on a private null sink: the sound it plays is the sound it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/ids.h"
#include "patch/preset_file.h"
#include "patch/synth.h"
#include "tests/support/pulse_server.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;
using testing::MonitorRecording;
using testing::PulseServer;

using testing::slurp;

// Gives each test its own folder holding bell.syn. run starts quenor-render there through the
// shell, and image makes the same sound inside this process, so the program's file and the
// recorded samples can be checked against it byte for byte.
class RenderPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    // run leaves the help text in out.txt. A skip here in SetUp also keeps the test body from
    // running.
    if (run("--help", err) != 0 || slurp(dir / "out.txt").find("--play") == std::string::npos)
      GTEST_SKIP() << "this quenor-render has no --play option";
    Patch p;
    p.oscillators[0].waveform = wave::NOISE;  // no stretch of the sound repeats
    const auto bytes = encodePreset(p);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a run reads it.
    std::ofstream(dir / "bell.syn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Exit status; standard error in err.
  int run(const std::string& args, std::string& err) {
    // The cd lets args use bare file names, and each run writes both output files anew.
    const std::string cmd = "cd '" + dir.path().string() + "' && '" + QUENOR_BINARY_DIR +
                            "/quenor-render' " + args + " >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    err = slurp(dir / "err.txt");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  // The whole image the window's loader makes of bell.syn in the given format.
  std::string image(int16_t rate, bool stereo, bool sixteenBit) {
    testing::RecordingSink quiet;
    // Declared before the synth that works in it, so that it is destroyed after it.
    auto buffer = std::make_unique<SampleBuffer>();
    Synth synth(buffer->bytes());
    // The format is set ahead of loadPreset, which makes the sound with it.
    synth.patch.outputRate = rate;
    synth.patch.stereo = stereo ? 1 : 0;
    synth.patch.sixteenBit = sixteenBit ? 1 : 0;
    if (!synth.loadPreset((dir / "bell.syn").string())) return "";
    const Renderer& r = synth.renderer;
    return std::string(reinterpret_cast<const char*>(r.imageBase), r.imageSize());
  }

  testing::TempDir dir;
};

TEST_F(RenderPlay, PlaysTheSoundItWritesOrOnlyPlaysWithoutOutput) {
  struct Case {
    const char* args;
    const char* written;  // null: nothing is written
    int16_t rate;
    bool stereo, sixteenBit;
    testing::SinkFormat recorded;
  };
  const Case cases[] = {
      {"--rate 11025 --channels 1 --bits 8 --play bell.syn",
       nullptr,
       rate::HZ_11025,
       false,
       false,
       {"u8", 11025, 1}},
      {"--rate=44100 --bits=16 --play bell.syn out.wav",
       "out.wav",
       rate::HZ_44100,
       true,
       true,
       {"s16le", 44100, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    PulseServer server;
    if (!server.running()) GTEST_SKIP() << server.whyNot();
    server.useInThisProcess();
    // Recording starts before the run, so that the first samples of the sound are caught.
    MonitorRecording recording(server, c.recorded);
    if (!recording.running()) GTEST_SKIP() << recording.whyNot();

    std::string err;
    ASSERT_EQ(run(c.args, err), 0) << err;
    EXPECT_EQ(err, "");
    const std::string expected = image(c.rate, c.stereo, c.sixteenBit);
    // A failed load gives an empty image. This stops the test on that, or on a sound of 1000 bytes
    // or fewer, before the 44 header bytes are skipped.
    ASSERT_GT(expected.size(), 44u + 1000u);
    if (c.written)
      EXPECT_EQ(slurp(dir / c.written), expected);
    else
      EXPECT_FALSE(fs::exists(dir / "bell.wav"));
    const std::vector<uint8_t> samples(expected.begin() + 44, expected.end());
    // One second in the recorded format: 44100 * 2 * 2 = 176400 bytes for the 16-bit stereo case,
    // 11025 for the 8-bit mono one. The wait below allows five of them.
    const std::size_t secondOfSound =
        std::size_t{c.recorded.rate} * c.recorded.channels * (c.recorded.format == "u8" ? 1 : 2);
    EXPECT_TRUE(recording.waitForRecorded(samples, 5 * secondOfSound)) << server.log();
    fs::remove(dir / "out.wav");
  }
}

TEST_F(RenderPlay, WithoutASoundOutputItSaysSoAndFails) {
  ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  ::setenv("PULSE_SERVER", ("unix:" + dir.file("no-server")).c_str(), 1);
  std::string err;
  // The program inherits PULSE_SERVER, which names a socket that nothing has made in this test's
  // new folder, so there is no server to reach.
  EXPECT_EQ(run("-q --play bell.syn", err), 1);
  EXPECT_EQ(err, "Can't play: This application requires a waveform output device\n");
  // The file is still written when one is named; only the playing failed.
  EXPECT_EQ(run("-q --play bell.syn named.wav", err), 1);
  // With no format options the file is 22050 Hz, stereo and 8-bit.
  EXPECT_EQ(slurp(dir / "named.wav"), image(rate::HZ_22050, true, false));
  ::unsetenv("PULSE_SERVER");
  ::unsetenv("SDL_AUDIODRIVER");
}

// quenor-play itself, on input that holds no WAV image: nothing is played, and the run fails
// with the reason. A server is running, so a fault that played on would succeed.
TEST(QuenorPlay, InputHoldingNoWaveImageFailsWithItsMessage) {
  testing::TempDir dir;
  dir.write("text.wav", {'h', 'e', 'l', 'l', 'o'});
  dir.write("empty.wav", {});
  // Only the first tag is wrong here: the length 4 and WAVE are as in a RIFF file.
  dir.write("rifx.wav", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
  PulseServer server;
  // No skip without a server: each case must fail before anything is played, so the checks hold
  // either way.
  if (server.running()) server.useInThisProcess();
  struct Case {
    const char* args;
    const char* err;
  };
  const Case cases[] = {
      {"text.wav", "Can't play: text.wav holds no WAV image\n"},
      {"empty.wav", "Can't play: empty.wav holds no WAV image\n"},
      {"rifx.wav", "Can't play: rifx.wav holds no WAV image\n"},
      {"- <text.wav", "Can't play: - holds no WAV image\n"},
      {"- </dev/null", "Can't play: - holds no WAV image\n"},
      {"missing.wav", "Can't play: No such file or directory: missing.wav\n"},
  };
  for (const Case& c : cases) {
    // args goes in unquoted, so that the shell acts on the < in two of the cases and feeds
    // standard input.
    const std::string cmd = "cd '" + dir.path().string() + "' && '" + QUENOR_BINARY_DIR +
                            "/quenor-play' " + c.args + " >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << c.args;
    EXPECT_EQ(slurp(dir / "err.txt"), c.err) << c.args;
    EXPECT_EQ(slurp(dir / "out.txt"), "") << c.args;
  }
}

}  // namespace
}  // namespace quenor
