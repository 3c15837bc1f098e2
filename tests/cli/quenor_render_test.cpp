// Runs the built quenor-render on fixture presets and checks exit codes, messages and bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/byte_io.h"
#include "base/ids.h"
#include "patch/preset_file.h"
#include "patch/synth.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RenderCli : public ::testing::Test {
 protected:
  testing::TempDir dir;

  Outcome run(const std::string& args) {
    const std::string cmd = std::string("cd '") + dir.path().string() + "' && '" +
                            QUENOR_BINARY_DIR + "/quenor-render' " + args + " >out.txt 2>err.txt";
    Outcome r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(dir / "out.txt");
    r.err = slurp(dir / "err.txt");
    return r;
  }
  void writePreset(const std::string& name, const Patch& p) {
    const auto bytes = encodePreset(p);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // The image the window's loader makes of the same preset with the given output settings.
  std::string inProcess(const std::string& name, int16_t rate, int16_t stereo, int16_t sixteen,
                        bool pcm) {
    testing::RecordingSink sink;
    auto buffer = std::make_unique<SampleBuffer>();
    Synth synth(buffer->bytes());
    synth.patch.outputRate = rate;
    synth.patch.stereo = stereo;
    synth.patch.sixteenBit = sixteen;
    if (!synth.loadPreset((dir / name).string())) return "";
    const Renderer& r = synth.renderer;
    const uint8_t* from = pcm ? r.sampleData : r.imageBase;
    return std::string(reinterpret_cast<const char*>(from), pcm ? r.dataBytes() : r.imageSize());
  }
};

TEST_F(RenderCli, VersionHelpAndUsageErrors) {
  Outcome v = run("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "Quenor v1.2\n");
  Outcome h = run("--help");
  EXPECT_EQ(h.status, 0);
  EXPECT_NE(h.out.find("usage: quenor-render"), std::string::npos);

  for (const char* bad : {"", "--rate 8000 a.syn", "--bits 24 a.syn", "--channels 3 a.syn",
                          "--frobnicate a.syn", "a.syn b.wav c.wav", "--harmonics 1,2,3 x.wav",
                          "--harmonics 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,x x.wav", "--rate"}) {
    Outcome r = run(bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << bad;
  }
}

TEST_F(RenderCli, RendersAsTheWindowDoesInEveryFormat) {
  Patch p;
  p.oscillators[0].waveform = wave::NOISE;  // noise: any drift in the random sequence would show
  p.effect = effect::FLANGE;
  writePreset("bell.syn", p);

  struct Row {
    const char* args;
    const char* output;
    int16_t rate, stereo, sixteen;
    bool pcm;
  };
  const Row rows[] = {
      {"bell.syn", "bell.wav", rate::HZ_22050, 1, 0, false},
      {"--rate 44100 --channels 1 --bits 16 bell.syn x.wav", "x.wav", rate::HZ_44100, 0, 1, false},
      {"--rate 11025 --pcm bell.syn", "bell.pcm", rate::HZ_11025, 1, 0, true},
      {"bell.syn RAW.PCM", "RAW.PCM", rate::HZ_22050, 1, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    Outcome r = run(row.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string expected = inProcess("bell.syn", row.rate, row.stereo, row.sixteen, row.pcm);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(slurp(dir / row.output), expected);
  }
}

TEST_F(RenderCli, MessagesGoToStandardErrorAsCaptionAndText) {
  Patch p;
  p.envelopes[0].time = {20000, 20000, 20000, 20000, 20000};
  writePreset("long.syn", p);
  Outcome r = run("-q long.syn");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Warning: Length truncated!\n");

  Outcome missing = run("gone.syn");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Error: No such file or directory opening gone.syn\n");

  Outcome unwritable = run("long.syn no-such-folder/x.wav");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("Can't save: No such file or directory: no-such-folder/x.wav"),
            std::string::npos)
      << unwritable.err;
}

TEST_F(RenderCli, OutDirWritesOneFilePerPresetAndGoesOnAfterAFailure) {
  writePreset("a.syn", Patch());
  Patch b;
  b.effect = effect::ECHO;
  writePreset("b.syn", b);
  fs::create_directory(dir / "out");
  Outcome r = run("--out-dir out a.syn missing.syn b.syn");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(slurp(dir / "out" / "a.wav"), inProcess("a.syn", rate::HZ_22050, 1, 0, false));
  EXPECT_EQ(slurp(dir / "out" / "b.wav"), inProcess("b.syn", rate::HZ_22050, 1, 0, false));
  EXPECT_FALSE(fs::exists(dir / "out" / "missing.wav"));
}

TEST_F(RenderCli, HarmonicsTestTone) {
  Outcome r =
      run("--rate 44100 --channels 1 --bits 16 --harmonics 99,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 "
          "tone.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string tone = slurp(dir / "tone.wav");
  ASSERT_EQ(tone.size(), 44u + 2 * 44100);
  const auto* bytes = reinterpret_cast<const uint8_t*>(tone.data());
  EXPECT_EQ(getU16(bytes + 22), 1);
  EXPECT_EQ(getU32(bytes + 24), 44100u);

  // Levels are held to the sliders' 0 ... 99.
  Outcome clamped =
      run("--rate 44100 --channels 1 --bits 16 "
          "--harmonics 150,-3,0,0,0,0,0,0,0,0,0,0,0,0,0,0 clamped.wav");
  ASSERT_EQ(clamped.status, 0);
  EXPECT_EQ(slurp(dir / "clamped.wav"), tone);

  Outcome silent = run("--harmonics 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 none.wav");
  EXPECT_EQ(silent.status, 1);
  EXPECT_NE(silent.err.find("all sixteen harmonic levels are 0"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "none.wav"));
}

}  // namespace
}  // namespace quenor
