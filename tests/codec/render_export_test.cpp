// quenor-render's compressed formats and loudness targets, end to end: the built program writes
// the files, libsndfile reads them back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "codec/sound_codec.h"
#include "tests/codec/snr.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
std::string textOf(const fs::path& p) {
  const auto b = bytesOf(p);
  return std::string(b.begin(), b.end());
}

const std::string PRESETS = std::string(QUENOR_SOURCE_DIR) + "/presets/";

class RenderExport : public ::testing::Test {
 protected:
  testing::TempDir dir;

  struct Outcome {
    int status = -1;
    std::string err;
  };
  // Runs quenor-render (another copy when given) in the test's folder.
  Outcome run(const std::string& args,
              const std::string& program = std::string(QUENOR_BINARY_DIR) + "/quenor-render") {
    const std::string cmd =
        "cd '" + dir.path().string() + "' && '" + program + "' -q " + args + " >out.bin 2>err.txt";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, textOf(dir / "err.txt")};
  }
  codec::DecodedSound decoded(const std::string& name) {
    std::string error;
    const auto sound = codec::decodeSound(bytesOf(dir / name), error);
    EXPECT_TRUE(sound) << name << ": " << error;
    return sound.value_or(codec::DecodedSound{});
  }
  Loudness measured(const std::string& name) {
    std::string error;
    const auto m = codec::measureLoudness(bytesOf(dir / name), error);
    EXPECT_TRUE(m) << name << ": " << error;
    return m.value_or(Loudness{});
  }
};

// Each extension gives its format, holding the WAV's sound: FLAC its very samples, the lossy
// formats its rate (Opus 48000 Hz), channels and length, above the SNR threshold.
TEST_F(RenderExport, EveryExtensionWritesItsFormatOfTheWavsSound) {
  struct Output {
    const char* options;
    unsigned rate;
    int channels;
  };
  for (const Output& o :
       {Output{"", 22050, 2}, Output{"--rate 44100 --channels 1 --bits 16", 44100, 1}}) {
    SCOPED_TRACE(o.options);
    const std::string options = std::string(o.options) + " " + PRESETS + "powerup.syn ";
    for (const char* name : {"p.wav", "p.flac", "p.ogg", "p.opus", "p.mp3"}) {
      const Outcome r = run(options + name);
      ASSERT_EQ(r.status, 0) << name << ": " << r.err;
      EXPECT_EQ(r.err, "");
    }
    std::string error;
    EXPECT_EQ(*codec::decodeShorts(bytesOf(dir / "p.flac"), error),
              *codec::decodeShorts(bytesOf(dir / "p.wav"), error));
    const codec::DecodedSound wav = decoded("p.wav");
    ASSERT_EQ(wav.rate, o.rate);
    ASSERT_EQ(wav.channels, o.channels);
    struct Lossy {
      const char* name;
      unsigned rate;
      long padding;
    };
    for (const Lossy& l : {Lossy{"p.ogg", o.rate, testing::VORBIS_PADDING_FRAMES},
                           Lossy{"p.opus", 48000, testing::OPUS_PADDING_FRAMES},
                           Lossy{"p.mp3", o.rate, testing::MP3_PADDING_FRAMES}}) {
      SCOPED_TRACE(l.name);
      const codec::DecodedSound sound = decoded(l.name);
      EXPECT_EQ(sound.rate, l.rate);
      EXPECT_EQ(sound.channels, o.channels);
      const codec::DecodedSound reference =
          l.rate == wav.rate ? wav : *codec::resampled(wav, l.rate, error);
      EXPECT_NEAR(static_cast<long>(sound.frames()), static_cast<long>(reference.frames()),
                  l.padding);
      EXPECT_GT(testing::snrDb(reference, sound), testing::LOSSY_MIN_SNR_DB);
    }
  }
}

// --format names the format where no extension does: standard output, --out-dir's files, and
// an OUTPUT with another extension. Quality changes the file, not its format.
TEST_F(RenderExport, FormatOptionForStandardOutputAndBatches) {
  ASSERT_EQ(run("--format flac " + PRESETS + "coin.syn -").status, 0);
  EXPECT_EQ(textOf(dir / "out.bin").substr(0, 4), "fLaC");
  ASSERT_EQ(run("--format=opus --out-dir o " + PRESETS + "coin.syn " + PRESETS + "hit.syn").status,
            0);
  EXPECT_EQ(textOf(dir / "o/coin.opus").substr(0, 4), "OggS");
  EXPECT_EQ(decoded("o/hit.opus").rate, 48000u);
  ASSERT_EQ(run("--format mp3 " + PRESETS + "coin.syn coin.sound").status, 0);
  EXPECT_EQ(decoded("coin.sound").rate, 22050u);
  ASSERT_EQ(run("--quality 0 " + PRESETS + "explosion.syn low.ogg").status, 0);
  ASSERT_EQ(run("--quality 10 " + PRESETS + "explosion.syn high.ogg").status, 0);
  EXPECT_LT(fs::file_size(dir / "low.ogg"), fs::file_size(dir / "high.ogg"));
  ASSERT_EQ(run("--random coin --seed 3 --format flac --out-dir r").status, 0);
  EXPECT_TRUE(fs::exists(dir / "r/coin-3.flac"));
  EXPECT_TRUE(fs::exists(dir / "r/coin-3.syn"));
}

// Without --quality each format is made at the default --help gives it: the same bytes as with
// that quality named.
TEST_F(RenderExport, EachFormatsDefaultQualityIsTheOneTheHelpGives) {
  ASSERT_EQ(run("--help").status, 0);
  const std::string help = textOf(dir / "out.bin");
  const struct {
    const char* extension;
    int quality;
    const char* inHelp;
  } rows[] = {
      {"ogg", 5, "ogg: Vorbis quality 0 ... 10 (default 5)"},
      {"opus", 3, "a channel, 0 ... 10 (default 3)"},
      {"flac", 5, "flac: compression level 0 ... 8 (default 5)"},
      {"mp3", 6, "0 ... 10 (default 6); flac"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.extension);
    EXPECT_NE(help.find(row.inHelp), std::string::npos) << help;
    const std::string name = std::string("explosion.") + row.extension;
    ASSERT_EQ(run("--out-dir plain " + PRESETS + "explosion.syn --format " + row.extension).status,
              0);
    ASSERT_EQ(run("--out-dir named --quality " + std::to_string(row.quality) + " --format " +
                  row.extension + " " + PRESETS + "explosion.syn")
                  .status,
              0);
    EXPECT_EQ(bytesOf(dir / "plain" / name), bytesOf(dir / "named" / name));
    EXPECT_FALSE(bytesOf(dir / "plain" / name).empty());
  }
}

// A batch at -16 LUFS: every file that can get there measures -16 within 0.2 LU with its true
// peak under -1 dBTP, in 8- and 16-bit WAV and in Ogg Vorbis; -v reports each file's figures.
// The chime cannot rise to -16 under the ceiling: it stays quieter, with a warning.
TEST_F(RenderExport, LoudnessTargetGivesEveryFileTheSameLoudness) {
  const char* presets[] = {"coin", "laser", "explosion", "jump", "powerup", "hit", "blip"};
  std::string list;
  for (const char* p : presets) list += PRESETS + p + ".syn ";
  for (const char* options : {"--format wav", "--bits 16 --format wav", "--format ogg"}) {
    SCOPED_TRACE(options);
    fs::remove_all(dir / "o");
    const Outcome r = run(std::string(options) + " --loudness -16 -v --out-dir o " + list);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string extension =
        std::string(options).find("ogg") != std::string::npos ? ".ogg" : ".wav";
    for (const char* p : presets) {
      SCOPED_TRACE(p);
      const Loudness m = measured("o/" + std::string(p) + extension);
      EXPECT_NEAR(m.integratedLufs, -16.0, 0.2);
      EXPECT_LT(m.truePeakDbtp, -1.0);
      EXPECT_NE(r.err.find(PRESETS + p + ".syn: Loudness: o/" + p + extension + ": -1"),
                std::string::npos)
          << r.err;
      // Two decimals for each figure, as the help's example gives them.
      const std::regex line(".*" + std::string(p) + ".syn: Loudness: o/" + p + "\\" + extension +
                            ": -1[0-9]\\.[0-9][0-9] LUFS, true peak "
                            "-[0-9]+\\.[0-9][0-9] dBTP");
      bool found = false;
      std::istringstream lines(r.err);
      for (std::string l; std::getline(lines, l);) found = found || std::regex_match(l, line);
      EXPECT_TRUE(found) << r.err;
    }
  }
  // The designer's test tone too, and a single sound to standard output.
  ASSERT_EQ(run("--loudness -20 --harmonics 99,0,50,0,0,0,0,0,0,0,0,0,0,0,0,0 tone.flac").status,
            0);
  EXPECT_NEAR(measured("tone.flac").integratedLufs, -20.0, 0.2);
  ASSERT_EQ(run("--loudness -30 --format opus " + PRESETS + "explosion.syn -").status, 0);
  EXPECT_NEAR(measured("out.bin").integratedLufs, -30.0, 0.2);

  // The chime peaks where the lossy formats' coding lifts the peak further: the file itself is
  // measured and kept under the ceiling, with the warning.
  for (const char* name : {"chime.wav", "chime.ogg", "chime.opus", "chime.mp3"}) {
    SCOPED_TRACE(name);
    const Outcome held = run("--loudness -16 " + PRESETS + "chime.syn " + name);
    EXPECT_EQ(held.status, 0);
    EXPECT_EQ(held.err.rfind("Warning: held at -19.", 0), 0u) << held.err;
    EXPECT_NE(held.err.find("below the target of -16.00 LUFS, by the true-peak ceiling"),
              std::string::npos)
        << held.err;
    const Loudness m = measured(name);
    EXPECT_LT(m.integratedLufs, -16.5);
    EXPECT_LE(m.truePeakDbtp, -1.0);
  }
}

// The ends of -60 ... -5 are targets like any other, and a number is read as the nearest double:
// more digits than a double keeps change nothing.
TEST_F(RenderExport, LoudnessEndsAndLongNumbersAreAccepted) {
  for (const char* target : {"-5", "-60", "-5.0", "-60.000"}) {
    SCOPED_TRACE(target);
    const Outcome r = run(std::string("--loudness ") + target + " " + PRESETS + "coin.syn e.wav");
    EXPECT_EQ(r.status, 0) << r.err;
  }
  ASSERT_EQ(run("--loudness -16 " + PRESETS + "coin.syn short.wav").status, 0);
  ASSERT_EQ(run("--loudness -16.0000000000000000001 " + PRESETS + "coin.syn long.wav").status, 0);
  EXPECT_EQ(bytesOf(dir / "long.wav"), bytesOf(dir / "short.wav"));
  ASSERT_EQ(run("--help").status, 0);
  const std::string help = textOf(dir / "out.bin");
  EXPECT_NE(help.find("400 ms is measured as one block of its own length"), std::string::npos);
  EXPECT_NE(help.find("read as the nearest double"), std::string::npos);
}

TEST_F(RenderExport, BadValuesAreUsageErrors) {
  struct Row {
    std::string args;
    std::string what;
  };
  const Row rows[] = {
      {"--quality 11 a.syn x.ogg", "--quality takes a whole number from 0 to 10, not '11'"},
      {"--quality -1 a.syn x.ogg", "--quality takes a whole number from 0 to 10, not '-1'"},
      {"--quality 9 a.syn x.flac", "--quality takes 0 ... 8 for flac, not '9'"},
      {"--quality 5 a.syn x.wav", "--quality goes with ogg, opus, flac or mp3, not wav"},
      {"--quality 5 --pcm a.syn", "--quality goes with ogg, opus, flac or mp3, not pcm"},
      {"--loudness 5 a.syn", "--loudness takes a loudness from -60 to -5 LUFS, not '5'"},
      {"--loudness -61 a.syn", "--loudness takes a loudness from -60 to -5 LUFS, not '-61'"},
      {"--loudness=loud a.syn", "--loudness takes a loudness from -60 to -5 LUFS, not 'loud'"},
      {"--loudness -1e1 a.syn", "--loudness takes a loudness from -60 to -5 LUFS, not '-1e1'"},
      {"--format aiff a.syn -", "--format takes wav, pcm, ogg, opus, flac or mp3, not 'aiff'"},
      {"--format OGG a.syn -", "--format takes wav, pcm, ogg, opus, flac or mp3, not 'OGG'"},
      {"--format ogg a.syn x.flac", "OUTPUT 'x.flac' names flac, but --format is ogg"},
      {"--pcm a.syn x.mp3", "--pcm writes raw sample data, but OUTPUT 'x.mp3' names mp3"},
      {"--pcm --format opus a.syn -", "--pcm writes raw sample data, but --format names opus"},
  };
  for (const Row& row : rows) {
    const Outcome r = run(row.args);
    EXPECT_EQ(r.status, 2) << row.args;
    EXPECT_EQ(r.err, "quenor-render: " + row.what + "\nTry 'quenor-render --help'.\n") << row.args;
  }
}

// An encode that fails, however it fails, writes nothing: the file that was there keeps its
// bytes and no temporary file is left. So does a loudness that cannot be measured.
TEST_F(RenderExport, AFailedEncodeLeavesTheOldFile) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  dir.write("keep.ogg", old);
  dir.write("keep.wav", old);
  // A copy of the program with no quenor-encode beside it, and one whose encoder breaks off
  // after half a file.
  fs::create_directories(dir / "alone");
  fs::copy_file(std::string(QUENOR_BINARY_DIR) + "/quenor-render", dir / "alone/quenor-render");
  fs::create_directories(dir / "broken");
  fs::copy_file(std::string(QUENOR_BINARY_DIR) + "/quenor-render", dir / "broken/quenor-render");
  dir.write("broken/quenor-encode", [] {
    const std::string script =
        "#!/bin/sh\nread -r request\nprintf OggS-half\n"
        "echo \"Can't encode: the disk is on fire\" >&2\nexit 1\n";
    return std::vector<uint8_t>(script.begin(), script.end());
  }());
  fs::permissions(dir / "broken/quenor-encode", fs::perms::owner_all);

  const Outcome missing =
      run(PRESETS + "coin.syn keep.ogg", (dir / "alone/quenor-render").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Can't save: No such file or directory: " +
                             (dir / "alone/quenor-encode").string() + ": keep.ogg\n");
  const Outcome broken =
      run(PRESETS + "coin.syn keep.ogg", (dir / "broken/quenor-render").string());
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err, "Can't save: the disk is on fire: keep.ogg\n");
  EXPECT_EQ(run(PRESETS + "coin.syn new.ogg", (dir / "broken/quenor-render").string()).status, 1);
  EXPECT_FALSE(fs::exists(dir / "new.ogg"));
  const Outcome unmeasured = run("--loudness -16 " + PRESETS + "coin.syn keep.wav",
                                 (dir / "alone/quenor-render").string());
  EXPECT_EQ(unmeasured.status, 1);
  EXPECT_EQ(unmeasured.err.rfind("Error: not written: its loudness could not be measured: ", 0), 0u)
      << unmeasured.err;

  EXPECT_EQ(bytesOf(dir / "keep.ogg"), old);
  EXPECT_EQ(bytesOf(dir / "keep.wav"), old);
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".quenor-", 0), std::string::npos)
        << entry.path();
}

}  // namespace
}  // namespace quenor
