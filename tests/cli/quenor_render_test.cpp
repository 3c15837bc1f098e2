// Runs the built quenor-render on fixture presets and checks exit codes, messages and bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "base/byte_io.h"
#include "base/ids.h"
#include "patch/preset_file.h"
#include "patch/preset_text.h"
#include "patch/synth.h"
#include "soundfiles/oscillator_file.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wave_bytes.h"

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

  // shell: what the shell does first ("ulimit -v 6000 &&"), or how it runs the program
  // ("timeout 20").
  Outcome run(const std::string& args, const std::string& shell = "") {
    const std::string cmd = std::string("cd '") + dir.path().string() + "' && " + shell + " '" +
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
  EXPECT_NE(h.out.find("-q, --quiet"), std::string::npos);
  EXPECT_NE(h.out.find("--random KIND --seed N [--count K] --out-dir DIR"), std::string::npos);
  EXPECT_NE(h.out.find("1 when a preset could\nnot be loaded, a file not written, a sound not "
                       "played (--play),"),
            std::string::npos)
      << h.out;
  EXPECT_NE(h.out.find("\"Length truncated!\""), std::string::npos);
  // An oscillator that plays silence or a sine in place of its source fails the run too.
  EXPECT_NE(h.out.find("(an\noscillator plays silence or a sine in place of its source, \"Warning: "
                       "oscillator N: ...;\nit plays silence\""),
            std::string::npos)
      << h.out;
  EXPECT_NE(h.out.find("its waveform code is none of 0 ... 4"), std::string::npos);
  // Letters bundle: -qh is -q -h; a letter that is no option is named alone.
  Outcome bundled = run("-qh");
  EXPECT_EQ(bundled.status, 0);
  EXPECT_EQ(bundled.out, h.out);

  const std::string levels15 = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,";
  struct Row {
    std::string args;
    std::string what;  // the one line before "Try ..."
  };
  const Row rows[] = {
      {"", "no preset given"},
      {"--rate 8000 a.syn", "--rate takes 11025, 22050 or 44100, not '8000'"},
      {"--rate=8000 a.syn", "--rate takes 11025, 22050 or 44100, not '8000'"},
      {"--bits 24 a.syn", "--bits takes 8 or 16, not '24'"},
      {"--channels=3 a.syn", "--channels takes 1 or 2, not '3'"},
      {"--frobnicate a.syn", "unknown option '--frobnicate'"},
      {"-qx a.syn", "unknown option '-x'"},
      {"--frobnicate=1 a.syn", "unknown option '--frobnicate'"},
      {"--quiet=yes a.syn", "option '--quiet' takes no value"},
      {"a.syn b.wav c.wav", "too many arguments"},
      {"--rate", "option '--rate' needs a value"},
      {"--pcm a.syn x.wav", "--pcm writes raw sample data, but OUTPUT 'x.wav' names a WAV file"},
      {"--pcm --harmonics " + levels15 + "16 T.WAV",
       "--pcm writes raw sample data, but OUTPUT 'T.WAV' names a WAV file"},
      {"--out-dir out a.syn -",
       "--out-dir writes files: '-' (standard output) cannot be used with it"},
      {"--harmonics 1,2,3 x.wav", "--harmonics takes sixteen levels separated by commas, not 3"},
      {"--harmonics " + levels15 + "x x.wav", "harmonic level 'x' is not a whole number"},
      {"--harmonics " + levels15 + "1.5 x.wav", "harmonic level '1.5' is not a whole number"},
      {"--harmonics " + levels15 + " x.wav", "harmonic level '' is not a whole number"},
      {"--harmonics " + levels15 + "100 x.wav", "harmonic level 100 is outside 0 ... 99"},
      {"--harmonics=-3," + levels15.substr(2) + "0 x.wav", "harmonic level -3 is outside 0 ... 99"},
      {"--random coins --seed 1 --out-dir o",
       "--random takes coin, laser, explosion, jump, powerup, hit, blip or any, not 'coins'"},
      {"--random= --seed 1 --out-dir o",
       "--random takes coin, laser, explosion, jump, powerup, hit, blip or any, not ''"},
      {"--random coin --seed -1 --out-dir o",
       "--seed takes a whole number from 0 to 18446744073709551615, not '-1'"},
      {"--random coin --seed=1.5 --out-dir o",
       "--seed takes a whole number from 0 to 18446744073709551615, not '1.5'"},
      {"--random coin --seed 18446744073709551616 --out-dir o",
       "--seed takes a whole number from 0 to 18446744073709551615, not '18446744073709551616'"},
      {"--random coin --seed ' 7' --out-dir o",
       "--seed takes a whole number from 0 to 18446744073709551615, not ' 7'"},
      {"--random coin --seed 1 --count 0 --out-dir o",
       "--count takes a whole number from 1 to 10000, not '0'"},
      {"--random coin --seed 1 --count=10001 --out-dir o",
       "--count takes a whole number from 1 to 10000, not '10001'"},
      {"--random coin --seed 1 --count 2x --out-dir o",
       "--count takes a whole number from 1 to 10000, not '2x'"},
      {"--random coin --seed 1", "--random needs --out-dir DIR for its files"},
      {"--random coin --out-dir o", "--random needs --seed N"},
      {"--random coin --seed 1 --out-dir o a.syn",
       "--random draws its presets and names their files: 'a.syn' cannot be given with it"},
      {"--random coin --seed 1 --out-dir o --harmonics " + levels15 + "16",
       "--random draws presets: --harmonics cannot be used with it"},
      {"--random coin --seed 1 --out-dir o --play",
       "--play plays one sound, not an --out-dir batch"},
      {"--seed 3 a.syn", "--seed goes with --random"},
      {"--count 3 --out-dir o a.syn", "--count goes with --random"},
      {"--jobs 2 a.syn", "--jobs goes with --out-dir"},
      {"--jobs=2 a.syn x.wav", "--jobs goes with --out-dir"},
      {"--jobs 2 --harmonics " + levels15 + "16 x.wav", "--jobs goes with --out-dir"},
      {"--jobs 1 a.syn", "--jobs goes with --out-dir"},
      {"''", "a preset name is empty"},
      {"'' x.wav", "a preset name is empty"},
      {"--play ''", "a preset name is empty"},
      {"--out-dir o ''", "a preset name is empty"},
      {"--out-dir o a.syn '' b.syn", "a preset name is empty"},
      {"a.syn ''", "an output name is empty"},
      {"--play a.syn ''", "an output name is empty"},
      {"--harmonics " + levels15 + "16 ''", "an output name is empty"},
      {"quenor:1:AAAA", "a preset text names no file: give an OUTPUT"},
      {"--out-dir o a.syn quenor:1:AAAA",
       "--out-dir names each file after its preset: a preset text cannot be given with it"},
      {"--print-text a.syn b.syn", "--print-text prints the text of one PRESET.SYN"},
      {"--print-text", "--print-text prints the text of one PRESET.SYN"},
      {"--print-text --out-dir o a.syn",
       "--print-text prints a preset's text: --out-dir cannot be used with it"},
      {"--print-text --play a.syn",
       "--print-text prints a preset's text: --play cannot be used with it"},
      {"--random coin --seed 1 --print-text --out-dir o",
       "--print-text prints the drawn presets' texts in place of files: --out-dir cannot be used "
       "with it"},
  };
  for (const Row& row : rows) {
    Outcome r = run(row.args);
    EXPECT_EQ(r.status, 2) << row.args;
    EXPECT_EQ(r.err, "quenor-render: " + row.what + "\nTry 'quenor-render --help'.\n") << row.args;
    EXPECT_EQ(r.out, "") << row.args;
  }
  EXPECT_FALSE(fs::exists(dir / "x.wav"));
  EXPECT_FALSE(fs::exists(dir / "o"));
}

TEST_F(RenderCli, RendersAsTheWindowDoesInEveryFormat) {
  Patch p;
  p.oscillators[0].waveform = 3;  // noise: any drift in the random sequence would show
  p.effect = 3103;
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
      {"--rate=11025 --channels=1 --bits=16 --quiet bell.syn y.wav", "y.wav", rate::HZ_11025, 0, 1,
       false},
      {"--rate 11025 --pcm bell.syn", "bell.pcm", rate::HZ_11025, 1, 0, true},
      {"bell.syn RAW.PCM", "RAW.PCM", rate::HZ_22050, 1, 0, true},
      // No extension and a dot in the folder's name: the output goes beside the preset.
      {"a.b/BELL", "a.b/BELL.wav", rate::HZ_22050, 1, 0, false},
      {"--pcm a.b/BELL", "a.b/BELL.pcm", rate::HZ_22050, 1, 0, true},
  };
  fs::create_directory(dir / "a.b");
  fs::copy_file(dir / "bell.syn", dir / "a.b" / "BELL");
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

// A sound that cannot be played fails the run: quenor-play's failure (here: no sound device) is
// the run's, after the player's own line; the file is written all the same.
TEST_F(RenderCli, PlayWithoutASoundDeviceFailsTheRun) {
  if (!fs::exists(fs::path(QUENOR_BINARY_DIR) / "quenor-play")) GTEST_SKIP() << "no audio layer";
  writePreset("a.syn", Patch());
  for (const char* args : {"-q --play a.syn", "-q --play a.syn out.wav"}) {
    SCOPED_TRACE(args);
    Outcome r = run(args, "SDL_AUDIODRIVER=no-such-driver");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Can't play: This application requires a waveform output device\n");
  }
  EXPECT_TRUE(fs::is_regular_file(dir / "out.wav"));
}

TEST_F(RenderCli, MessagesGoToStandardErrorAsCaptionAndText) {
  Patch p;
  p.envelopes[0].time = {20000, 20000, 20000, 20000, 20000};
  writePreset("long.syn", p);
  // A sound cut to the buffer's length is not what its preset means: written, and exit 1.
  Outcome r = run("-q long.syn");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Warning: Length truncated!\n");
  EXPECT_EQ(slurp(dir / "long.wav"), inProcess("long.syn", rate::HZ_22050, 1, 0, false));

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
  b.effect = 3104;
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

  Outcome piped =
      run("--rate 44100 --channels 1 --bits 16 --harmonics 99,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 -");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, tone);

  Outcome silent = run("--harmonics 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 none.wav");
  EXPECT_EQ(silent.status, 1);
  EXPECT_NE(silent.err.find("all sixteen harmonic levels are 0"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "none.wav"));
}

TEST_F(RenderCli, DashWritesTheSoundToStandardOutputAndMessagesToStandardError) {
  Patch p;
  p.envelopes[0].time = {20000, 20000, 20000, 20000, 20000};  // a warning on the way
  writePreset("long.syn", p);
  struct Row {
    const char* args;
    bool pcm;
  };
  for (const Row& row : {Row{"-q long.syn -", false}, Row{"-q --pcm long.syn -", true}}) {
    SCOPED_TRACE(row.args);
    Outcome r = run(row.args);
    EXPECT_EQ(r.status, 1);  // truncated
    EXPECT_EQ(r.err, "Warning: Length truncated!\n");
    EXPECT_EQ(r.out, inProcess("long.syn", rate::HZ_22050, 1, 0, row.pcm));
    EXPECT_FALSE(fs::exists(dir / "-"));
  }
}

// A sound that is not what its preset means fails the run, and is still written as the window
// makes it.
TEST_F(RenderCli, SoundFilesThatCannotBeUsedFailTheRun) {
  dir.write("tone.wav", testing::waveBytes({.data = testing::pcm16({0, 9000, -9000, 300})}));
  dir.write("deep.wav", testing::waveBytes({.blockAlign = 3, .bits = 24, .data = {1, 2, 3}}));
  dir.write("zero.osc", encodeOscillatorFile({}));
  {
    // A sparse 8-bit mono file of 2^26 + 2 samples: the header holds, the limit refuses it.
    const std::string huge = dir.write(
        "huge.wav", testing::waveBytes({.blockAlign = 1, .bits = 8, .declaredLength = 67108866}));
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(fs::file_size(huge) + 67108866)), 0);
  }
  struct Row {
    const char* what;
    int oscillator;  // set to File, unmuted
    const char* file;
    bool muted;
    int status;
    std::string err;
  };
  const Row rows[] = {
      {"a WAV file that loads", 0, "tone.wav", false, 0, ""},
      {"a missing WAV file", 0, "gone.wav", false, 1,
       "Error: Unable to load .WAV gone.wav\n"
       "Warning: oscillator 1: gone.wav: No such file or directory; it plays silence\n"},
      // Control bytes in a name are shown as escapes: they neither act on the terminal nor
      // start a line of their own.
      {"a missing WAV file whose name holds control bytes", 0, "g\x1B[2J\a\n.wav", false, 1,
       "Error: Unable to load .WAV g\\x1B[2J\\x07\\n.wav\n"
       "Warning: oscillator 1: g\\x1B[2J\\x07\\n.wav: No such file or directory; it plays "
       "silence\n"},
      // The box keeps the preset's name; the warning names the file tried last, beside the
      // preset, and what is wrong with it.
      {"an unusable WAV file beside the preset", 0, "C:\\S\\DEEP.WAV", false, 1,
       "Error: Unable to load .WAV C:\\S\\DEEP.WAV\n"
       "Warning: oscillator 1: deep.wav: block align 3 with 1 channel is none of 8 or 16 bits, "
       "mono or stereo; it plays silence\n"},
      {"a WAV file past the limit", 0, "huge.wav", false, 1,
       "Error: Unable to load .WAV huge.wav\n"
       "Warning: oscillator 1: huge.wav: 67108866 samples are more than the 67108864 a source "
       "may hold; it plays silence\n"},
      {"a missing OSC file", 1, "gone.OSC", false, 1,
       "Error: gone.OSC: No such file or directory\n"
       "Warning: oscillator 2: gone.OSC: No such file or directory; it plays a sine\n"},
      {"a WAV file as OSC", 0, "tone.wav.osc", false, 1,
       "Error: tone.wav.osc: No such file or directory\n"
       "Warning: oscillator 1: tone.wav.osc: No such file or directory; it plays a sine\n"},
      {"neither kind", 2, "notes.txt", false, 1,
       "Warning: oscillator 3: notes.txt is neither a .WAV nor an .OSC file; it plays silence\n"},
      {"no file chosen", 1, "NA", false, 1,
       "Warning: oscillator 2: no sound file chosen; it plays silence\n"},
      {"sixteen 0 levels: a cycle of silence", 0, "zero.osc", false, 0, ""},
      {"muted", 0, "notes.txt", true, 0, ""},
      {"the LFO", LFO, "notes.txt", false, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Patch p;
    p.oscillators[row.oscillator].waveform = 4;
    p.oscillators[row.oscillator].mute = row.muted ? 1 : 0;
    p.oscillators[row.oscillator].setPath(row.file);
    writePreset("f.syn", p);
    fs::remove(dir / "f.wav");
    Outcome r = run("-q f.syn");
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(slurp(dir / "f.wav"), inProcess("f.syn", rate::HZ_22050, 1, 0, false));
  }
}

// Every way of having nothing to play renders silence: the file is to the byte that of the same
// preset with an oscillator playing an empty WAV file in its place (an effect id without a
// routine: that of "Off"), and only a File name that is no sound file, or a waveform code
// outside 0 ... 4, is told (and fails the run: the preset names something it cannot play).
TEST_F(RenderCli, EveryNoSoundRendersSilence) {
  dir.write("empty.wav", testing::waveBytes({}));
  dir.write("zero.osc", encodeOscillatorFile({}));
  struct Row {
    const char* what;
    void (*setUp)(Patch&);
    void (*reference)(Patch&);
    int status;
    std::string err;
  };
  const Row rows[] = {
      {"all muted", [](Patch& p) { p.oscillators[0].mute = 1; },
       [](Patch& p) {
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].setPath("empty.wav");
       },
       0, ""},
      {"amplitude 0", [](Patch& p) { p.oscillators[0].amplitude = 0; },
       [](Patch& p) {
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].setPath("empty.wav");
       },
       0, ""},
      {"X.SYN beside a saw",
       [](Patch& p) {
         p.oscillators[1].mute = 0;
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].setPath("X.SYN");
       },
       [](Patch& p) {
         p.oscillators[1].mute = 0;
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].setPath("empty.wav");
       },
       1, "Warning: oscillator 1: X.SYN is neither a .WAV nor an .OSC file; it plays silence\n"},
      {"waveform code 9 beside a saw",
       [](Patch& p) {
         p.oscillators[2].mute = 0;
         p.oscillators[2].waveform = 9;
       },
       [](Patch& p) {
         p.oscillators[2].mute = 0;
         p.oscillators[2].waveform = wave::FILE;
         p.oscillators[2].setPath("empty.wav");
       },
       1,
       "Warning: oscillator 3: waveform code 9 is none of Pulse, Saw, Tri, Noise and File; it "
       "plays silence\n"},
      {"an .OSC design of sixteen 0 levels",
       [](Patch& p) {
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].setPath("zero.osc");
       },
       [](Patch& p) {
         p.oscillators[0].waveform = wave::FILE;
         p.oscillators[0].setPath("empty.wav");
       },
       0, ""},
      {"effect 3099", [](Patch& p) { p.effect = 3099; }, [](Patch& p) { p.effect = effect::OFF; },
       0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Patch p, ref;
    row.setUp(p);
    row.reference(ref);
    writePreset("n.syn", p);
    writePreset("ref.syn", ref);
    for (const char* bits : {"8", "16"}) {
      Outcome r = run(std::string("-q --bits ") + bits + " --rate 44100 n.syn");
      EXPECT_EQ(r.status, row.status);
      EXPECT_EQ(r.err, row.err);
      Outcome reference = run(std::string("-q --bits ") + bits + " --rate 44100 ref.syn");
      EXPECT_EQ(reference.status, 0);
      EXPECT_EQ(slurp(dir / "n.wav"), slurp(dir / "ref.wav")) << bits << " bits";
    }
  }
}

// A message is never cut: a long path keeps its file name.
TEST_F(RenderCli, AMessageWithALongPathKeepsItsFileName) {
  writePreset("x.syn", Patch());
  const std::string out = dir.file(std::string(180, 'd') + "/" + std::string(60, 'n') + ".wav");
  Outcome r = run("-q x.syn '" + out + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't save: No such file or directory: " + out + "\n");
}

TEST_F(RenderCli, OutputNeverOverwritesAnInput) {
  const std::string sample = slurp(dir / dir.write("s.wav", testing::waveBytes({
                                                                .data = testing::pcm16({1, 2}),
                                                            })));
  writePreset("b.wav", Patch());
  writePreset("x.syn", Patch());
  Patch uses;
  uses.oscillators[0].waveform = 4;
  uses.oscillators[0].setPath("S.WAV");  // found beside the preset, in any case
  writePreset("uses.syn", uses);
  fs::create_symlink("x.syn", dir / "link.wav");
  fs::create_directory(dir / "out");
  fs::create_symlink("../x.syn", dir / "out" / "x.wav");
  struct Row {
    const char* args;
    std::string err;
  };
  const Row rows[] = {
      {"b.wav", "Error: not written: b.wav is the preset itself\n"},
      {"x.syn x.syn", "Error: not written: x.syn is the preset itself\n"},
      {"x.syn ./x.syn", "Error: not written: ./x.syn is the preset itself\n"},
      {"x.syn link.wav", "Error: not written: link.wav is the preset itself\n"},
      {"--out-dir out x.syn", "x.syn: Error: not written: out/x.wav is the preset itself\n"},
      {"--out-dir . b.wav", "b.wav: Error: not written: ./b.wav is the preset itself\n"},
      {"uses.syn s.wav",
       "Error: not written: s.wav is the sound file s.wav that the preset uses\n"},
  };
  const std::string preset = slurp(dir / "x.syn");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    Outcome r = run(row.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, row.err);
  }
  EXPECT_EQ(slurp(dir / "x.syn"), preset);
  EXPECT_EQ(slurp(dir / "b.wav"), preset);
  EXPECT_EQ(slurp(dir / "s.wav"), sample);
  EXPECT_TRUE(fs::is_symlink(dir / "link.wav"));

  // A muted oscillator reads no file: its WAV may be written over, alone or in a batch.
  Patch muted = uses;
  muted.oscillators[0].mute = 1;
  writePreset("muted.syn", muted);
  for (const char* args : {"muted.syn s.wav", "--out-dir . muted.syn s.syn"}) {
    SCOPED_TRACE(args);
    if (std::string(args).find("s.syn") != std::string::npos) writePreset("s.syn", muted);
    Outcome r = run(std::string("-q ") + args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(slurp(dir / "s.wav"), inProcess("muted.syn", rate::HZ_22050, 1, 0, false));
  }
}

TEST_F(RenderCli, OutDirIsMadeNamesClashAndLinesNameTheirPreset) {
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  writePreset("a/x.syn", Patch());
  Patch other;
  other.effect = 3104;
  writePreset("b/x.syn", other);
  writePreset("c.syn", Patch());
  Outcome r = run("-q --out-dir=new/deeper/ a/x.syn b/x.syn missing.syn c.syn");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "b/x.syn: Error: not written: new/deeper/x.wav is the sound of a/x.syn\n"
            "missing.syn: Error: No such file or directory opening missing.syn\n");
  EXPECT_EQ(slurp(dir / "new" / "deeper" / "x.wav"),
            inProcess("a/x.syn", rate::HZ_22050, 1, 0, false));
  EXPECT_EQ(slurp(dir / "new" / "deeper" / "c.wav"),
            inProcess("c.syn", rate::HZ_22050, 1, 0, false));

  dir.write("file", {'x'});
  Outcome notFolder = run("--out-dir file/sub c.syn");
  EXPECT_EQ(notFolder.status, 1);
  EXPECT_EQ(notFolder.err, "Error: cannot make the folder file/sub: Not a directory\n");
}

// Worker processes change nothing but the speed: the same files, byte for byte, and the same
// message lines in preset order, whatever the number of workers.
TEST_F(RenderCli, JobsGiveTheFilesAndMessagesOfOneProcess) {
  std::string presets;
  for (int i = 0; i < 14; ++i) {
    Patch p;
    p.effect = static_cast<int16_t>(3097 + i % 8);  // 3099 too: a right channel left unwritten
    p.oscillators[1].mute = 0;
    p.oscillators[1].waveform = static_cast<int16_t>(i % 5);
    if (i % 5 == 4) p.oscillators[1].setPath(i % 2 ? "gone.wav" : "NA");
    p.envelopes[0].time[1] = static_cast<int16_t>(50 + 97 * i);
    std::string name = "p";  // built in steps: GCC 12 warns falsely about "p" + ... + ".syn"
    name += std::to_string(i);
    name += ".syn";
    writePreset(name, p);
    presets += " " + name;
    if (i == 6) presets += " missing.syn";
  }
  fs::create_directory(dir / "sub");
  writePreset("sub/p3.syn", Patch());  // clashes with p3.syn
  presets += " sub/p3.syn";

  Outcome one = run("-q --jobs 1 --out-dir one" + presets);
  EXPECT_EQ(one.status, 1);
  EXPECT_NE(one.err.find("missing.syn: Error: No such file"), std::string::npos) << one.err;
  EXPECT_NE(one.err.find("sub/p3.syn: Error: not written: one/p3.wav is the sound of p3.syn"),
            std::string::npos)
      << one.err;
  // 9999, the largest the help allows, starts no more workers than presets.
  for (const char* jobs : {"--jobs 2", "--jobs=5", "--jobs 64", "--jobs 9999", ""}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(dir / "many");
    Outcome many = run(std::string("-q ") + jobs + " --out-dir many" + presets);
    EXPECT_EQ(many.status, one.status);
    std::string expected = one.err;
    for (std::size_t at; (at = expected.find("one/")) != std::string::npos;)
      expected.replace(at, 4, "many/");
    EXPECT_EQ(many.err, expected);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "one")) {
      const std::string name = e.path().filename();
      names.push_back(name);
      EXPECT_EQ(slurp(dir / "many" / name), slurp(e.path())) << name;
    }
    EXPECT_EQ(names.size(), 14u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "many"), fs::directory_iterator()), 14);
  }

  // The preset with no effect (3099) is made as a run of its own makes it, not on what the
  // previous sound left in the right channel.
  ASSERT_EQ(run("-q p2.syn alone.wav").status, 0);
  EXPECT_EQ(slurp(dir / "one" / "p2.wav"), slurp(dir / "alone.wav"));

  for (const char* bad :
       {"--jobs 0 a.syn", "--jobs x a.syn", "--jobs=-2 a.syn", "--jobs 10000 a.syn"}) {
    Outcome r = run(bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--jobs takes a whole number from 1 to 9999"), std::string::npos) << bad;
  }
}

// Every file of a folder, by name.
std::map<std::string, std::string> folderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename()] = slurp(e.path());
  return files;
}

// A roll depends on its seed alone: two runs give the same files, and a run split into parts
// with the seeds it would use gives the files of the whole.
TEST_F(RenderCli, RandomDrawsTheSameFilesAgainAndInParts) {
  struct Row {
    std::string whole;               // options of the whole run (with --out-dir added)
    std::vector<std::string> parts;  // the same files in parts
    std::vector<std::string> names;  // what the whole run writes
  };
  const Row rows[] = {
      {"--random coin --seed 5 --count 4",
       {"--random coin --seed 5 --count 2", "--random COIN --seed=7 --count=2"},
       {"coin-5.syn", "coin-5.wav", "coin-6.syn", "coin-6.wav", "coin-7.syn", "coin-7.wav",
        "coin-8.syn", "coin-8.wav"}},
      {"--random power-up --seed 0 --count 3 --pcm --bits 16",
       {"--random powerup --seed 0 --pcm --bits 16",
        "--random powerup --seed 1 --count 2 --pcm --bits 16"},
       {"powerup-0.pcm", "powerup-0.syn", "powerup-1.pcm", "powerup-1.syn", "powerup-2.pcm",
        "powerup-2.syn"}},
      {"--random any --seed 18446744073709551615 --count 2 --channels 1",
       {"--random any --seed 0 --channels 1",
        "--random any --seed 18446744073709551615 --channels 1"},
       {"any-0.syn", "any-0.wav", "any-18446744073709551615.syn", "any-18446744073709551615.wav"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.whole);
    for (const char* folder : {"first", "again", "parts"}) fs::remove_all(dir / folder);
    Outcome first = run("-q " + row.whole + " --out-dir first");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    ASSERT_EQ(run("-q " + row.whole + " --out-dir again").status, 0);
    for (const std::string& part : row.parts)
      ASSERT_EQ(run("-q " + part + " --out-dir parts").status, 0);

    const auto files = folderFiles(dir / "first");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    EXPECT_EQ(names, row.names);
    EXPECT_EQ(folderFiles(dir / "again"), files);
    EXPECT_EQ(folderFiles(dir / "parts"), files);
    EXPECT_NE(files.begin()->second, std::next(files.begin(), 2)->second);  // seeds differ
  }
}

// The written presets are ordinary preset files: loaded and made through the core they give the
// written sounds to the byte, in the output format of the options.
TEST_F(RenderCli, RandomPresetsLoadBackToTheirSounds) {
  struct Row {
    const char* kind;
    const char* options;
    int16_t rate, stereo, sixteen;
    bool pcm;
  };
  const Row rows[] = {
      {"coin", "", rate::HZ_22050, 1, 0, false},
      {"laser", "--rate 44100 --bits 16", rate::HZ_44100, 1, 1, false},
      {"explosion", "--rate 11025 --channels 1", rate::HZ_11025, 0, 0, false},
      {"jump", "--pcm", rate::HZ_22050, 1, 0, true},
      {"powerup", "--channels 1 --bits 16 --pcm", rate::HZ_22050, 0, 1, true},
      {"hit", "--rate 44100", rate::HZ_44100, 1, 0, false},
      {"blip", "--bits 16", rate::HZ_22050, 1, 1, false},
      {"any", "--rate 11025 --bits 16", rate::HZ_11025, 1, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    Outcome r = run(std::string("-q --random ") + row.kind + " --seed 90 --count 6 " + row.options +
                    " --out-dir out");
    ASSERT_EQ(r.status, 0) << r.err;
    for (int seed = 90; seed < 96; ++seed) {
      const std::string name = std::string("out/") + row.kind + "-" + std::to_string(seed);
      const std::string preset = slurp(dir / (name + ".syn"));
      ASSERT_EQ(preset.size(), PRESET_FILE_BYTES) << name;
      Patch loaded;
      EXPECT_EQ(readPreset({reinterpret_cast<const uint8_t*>(preset.data()), preset.size()}, loaded)
                    .result,
                PresetRead::Complete);
      const std::string sound = slurp(dir / (name + (row.pcm ? ".pcm" : ".wav")));
      EXPECT_GT(sound.size(), 44u) << name;
      EXPECT_EQ(sound, inProcess(name + ".syn", row.rate, row.stereo, row.sixteen, row.pcm))
          << name;
    }
  }
}

TEST_F(RenderCli, RandomReportsWhatItCouldNotWrite) {
  fs::create_directories(dir / "out" / "hit-4.wav");  // a folder where the sound would go
  Outcome r = run("-q --random hit --seed 3 --count 3 --out-dir out");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "out/hit-4.syn: Can't save: Is a directory: out/hit-4.wav\n");
  for (const char* name : {"hit-3.syn", "hit-3.wav", "hit-5.syn", "hit-5.wav"})
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / name)) << name;
  // The sound is written first: a preset whose sound could not be written is not written.
  EXPECT_FALSE(fs::exists(dir / "out" / "hit-4.syn"));

  dir.write("file", {'x'});
  Outcome notFolder = run("--random hit --seed 3 --out-dir file/sub");
  EXPECT_EQ(notFolder.status, 1);
  EXPECT_EQ(notFolder.err, "Error: cannot make the folder file/sub: Not a directory\n");
}

// An output FIFO: with a reader it gets the sound as a file would; without one the open does not
// wait for one, the file is refused with the system's reason and a batch goes on.
TEST_F(RenderCli, OutputFifoWithoutAReaderIsAnErrorNotAHang) {
  writePreset("a.syn", Patch());
  Patch b;
  b.effect = 3104;
  writePreset("b.syn", b);
  fs::create_directory(dir / "out");
  ASSERT_EQ(::mkfifo(dir.file("f.wav").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(dir.file("out/a.wav").c_str(), 0600), 0);
  struct Row {
    const char* args;
    int status;
    std::string err;
  };
  const Row rows[] = {
      {"-q a.syn f.wav", 1, "Can't save: No such device or address: f.wav\n"},
      {"-q --out-dir out a.syn b.syn", 1,
       "a.syn: Can't save: No such device or address: out/a.wav\n"},
      {"-q --jobs 2 --out-dir out b.syn a.syn", 1,
       "a.syn: Can't save: No such device or address: out/a.wav\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    fs::remove(dir / "out" / "b.wav");
    Outcome r = run(row.args, "timeout -k 5 60");  // 124 instead of a hang
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    if (std::string(row.args).find("out") != std::string::npos) {
      EXPECT_TRUE(slurp(dir / "out" / "b.wav") == inProcess("b.syn", rate::HZ_22050, 1, 0, false));
    }
  }
  for (const char* fifo : {"f.wav", "out/a.wav"}) {
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file(fifo).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << fifo;
  }

  // With a reader: the whole sound, and exit 0.
  const std::string expected = inProcess("a.syn", rate::HZ_22050, 1, 0, false);
  for (const char* args : {"-q a.syn f.wav", "-q --out-dir out a.syn"}) {
    SCOPED_TRACE(args);
    const bool batch = std::string(args).find("--out-dir") != std::string::npos;
    testing::FifoReader reader(dir.file(batch ? "out/a.wav" : "f.wav"));
    ASSERT_TRUE(reader.open());
    Outcome r = run(args, "timeout -k 5 60");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t>& got = reader.finish();
    EXPECT_TRUE(std::string(got.begin(), got.end()) == expected) << got.size() << " bytes";
  }
}

// A buffer that cannot be had: one Error line and exit 1, not an abort. The address-space limit
// is found from the program itself: the least that lets --version run, plus a megabyte, which is
// less than the buffer's 3789 KiB.
// A reader that goes away before the sound is all written: a named output fails with the
// system's reason (no silent end by SIGPIPE); standard output ends by SIGPIPE as a filter
// does, after saying why.
TEST_F(RenderCli, AReaderThatClosesEarlyIsReported) {
  writePreset("a.syn", Patch());
  ASSERT_GT(inProcess("a.syn", rate::HZ_44100, 2, 1, false).size(), 4096u);
  const std::string args[] = {
      QUENOR_BINARY_DIR "/quenor-render", "-q", "--rate", "44100", "--bits", "16", "a.syn"};
  // out: the output name; closed: standard output is a pipe whose reader is already closed.
  const auto runWith = [&](const std::string& out, bool closed, std::string& err) {
    int pipeEnds[2];
    if (closed && ::pipe(pipeEnds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int errFd = ::open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (::chdir(dir.path().c_str()) != 0 || errFd < 0 || ::dup2(errFd, 2) < 0) ::_exit(126);
      if (closed && (::close(pipeEnds[0]) != 0 || ::dup2(pipeEnds[1], 1) < 0)) ::_exit(126);
      ::signal(SIGPIPE, SIG_DFL);
      std::vector<std::string> all(std::begin(args), std::end(args));
      all.push_back(out);
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (closed) ::close(pipeEnds[0]), ::close(pipeEnds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    err = slurp(dir / "err.txt");
    return status;
  };

  // A FIFO whose reader takes one byte and closes it (a writer waits after a page).
  const std::string fifo = dir.file("f.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETPIPE_SZ, 4096);
  std::thread takeOne([reader] {
    pollfd p{reader, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    char byte;
    (void)!::read(reader, &byte, 1);
    ::close(reader);
  });
  std::string err;
  const int named = runWith("f.wav", false, err);
  takeOne.join();
  EXPECT_TRUE(WIFEXITED(named) && WEXITSTATUS(named) == 1) << named;
  EXPECT_EQ(err, "Can't save: Broken pipe: f.wav\n");

  const int dash = runWith("-", true, err);
  EXPECT_TRUE(WIFSIGNALED(dash) && WTERMSIG(dash) == SIGPIPE) << dash;
  EXPECT_EQ(err, "Can't save: Broken pipe: standard output\n");
}

TEST_F(RenderCli, BufferThatCannotBeAllocatedIsOneErrorLine) {
  writePreset("a.syn", Patch());
  const auto runsWithin = [this](long kib) {
    return run("--version", "ulimit -v " + std::to_string(kib) + " &&").status == 0;
  };
  long high = 65536;
  if (!runsWithin(high)) GTEST_SKIP() << "the program needs more address space (sanitizers)";
  long low = 256;
  while (high - low > 64) {
    const long mid = (low + high) / 2;
    (runsWithin(mid) ? high : low) = mid;
  }
  const std::string limit = "ulimit -v " + std::to_string(high + 1024) + " &&";
  for (const char* args : {"a.syn", "--out-dir out a.syn", "--play a.syn",
                           "--harmonics 9,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 t.wav"}) {
    SCOPED_TRACE(args);
    Outcome r = run(args, limit);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: Can't allocate the needed 3789k buffer\n");
  }
  EXPECT_FALSE(fs::exists(dir / "a.wav"));
  EXPECT_FALSE(fs::exists(dir / "t.wav"));
  // With room for it the same run works.
  EXPECT_EQ(run("a.syn", "ulimit -v " + std::to_string(high + 65536) + " &&").status, 0);
}

// A batch never replaces a file another of its presets reads, whatever the order and the number
// of workers: the preset that would is refused before anything is written, and every other
// preset's file is that of a run of its own.
TEST_F(RenderCli, BatchNeverReplacesAFileAnotherPresetReads) {
  const std::vector<uint8_t> sample =
      testing::waveBytes({.data = testing::pcm16({0, 9000, -9000, 300})});
  struct Row {
    const char* what;
    const char* userFile;  // the user's sound file, made before the run; nullptr: none
    const char* bFolder;   // where b.syn is
    const char* plays;     // the File oscillator's name in b.syn
    std::string refusal;   // the line for s.syn; empty: no refusal
  };
  const Row rows[] = {
      {"named as given", "out/s.wav", "", "out/s.wav",
       "s.syn: Error: not written: out/s.wav is the sound file out/s.wav that b.syn uses\n"},
      {"beside the preset, in another case", "out/s.wav", "out/", "S.WAV",
       "s.syn: Error: not written: out/s.wav is the sound file out/s.wav that out/b.syn uses\n"},
      {"through a link", "real.wav", "", "out/s.wav",
       "s.syn: Error: not written: out/s.wav is the sound file out/s.wav that b.syn uses\n"},
      {"not made yet", nullptr, "", "out/s.wav",
       "s.syn: Error: not written: out/s.wav is the sound file out/s.wav that b.syn uses\n"},
      {"beside the preset, not made yet", nullptr, "out/", "S.WAV",
       "s.syn: Error: not written: out/s.wav is the sound file out/S.WAV that out/b.syn uses\n"},
      {"another file", "out/s.wav", "", "other.wav", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    fs::remove(dir / "real.wav");
    if (row.userFile) dir.write(row.userFile, sample);
    if (std::string(row.userFile ? row.userFile : "") == "real.wav")
      fs::create_symlink("../real.wav", dir / "out" / "s.wav");
    dir.write("other.wav", sample);
    Patch b;
    b.oscillators[0].waveform = 4;
    b.oscillators[0].setPath(row.plays);
    const std::string bPreset = std::string(row.bFolder) + "b.syn";
    writePreset(bPreset, b);
    writePreset("s.syn", Patch());
    const std::string before = row.userFile ? slurp(dir / row.userFile) : "";

    std::string firstErr;
    std::map<std::string, std::string> firstFiles;
    for (const char* jobs : {"--jobs 1", "--jobs 2"}) {
      SCOPED_TRACE(jobs);
      // s.syn first: the refusal cannot wait for b.syn's turn.
      Outcome r = run(std::string("-q ") + jobs + " --out-dir out s.syn " + bPreset);
      EXPECT_EQ(r.status, row.refusal.empty() ? 0 : 1);
      std::map<std::string, std::string> files;
      for (const auto& e : fs::directory_iterator(dir / "out"))
        files[e.path().filename()] = slurp(e.path());
      if (firstFiles.empty()) {
        firstErr = r.err;
        firstFiles = files;
        EXPECT_EQ(r.err.find(row.refusal), 0u) << r.err;
      } else {
        EXPECT_EQ(r.err, firstErr);
        EXPECT_TRUE(files == firstFiles);
      }
      if (!row.refusal.empty()) {
        if (row.userFile) {
          EXPECT_TRUE(slurp(dir / row.userFile) == before);
        } else {
          EXPECT_FALSE(fs::exists(dir / "out" / "s.wav"));
        }
      }
      fs::remove(dir / "out" / "b.wav");
    }
    // b's sound is that of a run of its own, on the files as they were.
    ASSERT_TRUE(firstFiles.count("b.wav"));
    if (!row.userFile && !row.refusal.empty()) {
      EXPECT_EQ(run("-q " + bPreset + " alone.wav").status, 1);  // its sound file is missing
    } else {
      EXPECT_EQ(run("-q " + bPreset + " alone.wav").status, 0);
    }
    EXPECT_TRUE(firstFiles["b.wav"] == slurp(dir / "alone.wav"));
  }
}

// A preset of a batch is never replaced by another preset's sound either.
TEST_F(RenderCli, BatchNeverReplacesAnotherOfItsPresets) {
  fs::create_directory(dir / "out");
  writePreset("out/y.wav", Patch());  // a preset under a sound's name
  writePreset("y.syn", Patch());
  const std::string preset = slurp(dir / "out" / "y.wav");
  Outcome r = run("-q --out-dir out y.syn out/y.wav");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "y.syn: Error: not written: out/y.wav is the preset out/y.wav of the batch\n"
            "out/y.wav: Error: not written: out/y.wav is the sound of y.syn\n");
  EXPECT_TRUE(slurp(dir / "out" / "y.wav") == preset);
}

TEST_F(RenderCli, RandomWritesEachSoundBeforeItsPreset) {
  // The preset's name is taken by a folder: the sound is there, the preset could not be.
  fs::create_directories(dir / "out" / "coin-2.syn");
  Outcome r = run("-q --random coin --seed 1 --count 2 --out-dir out");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "out/coin-2.syn: Can't save: Is a directory: out/coin-2.syn\n");
  for (const char* name : {"coin-1.syn", "coin-1.wav", "coin-2.wav"})
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / name)) << name;
}

// A worker that is killed fails the batch, with a line that names it, and its preset is
// reported as not written; the other worker's file is whole.
// The processes whose parent is pid (from /proc/*/stat).
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent == pid) children.push_back(std::stoi(e.path().filename().string()));
  }
  return children;
}

TEST_F(RenderCli, AKilledWorkerFailsTheBatchAndIsNamed) {
  fs::create_directory(dir / "out");
  std::vector<std::string> args = {
      QUENOR_BINARY_DIR "/quenor-render", "-q", "--jobs", "2", "--out-dir", "out"};
  std::vector<int> held;
  for (const char* name : {"a", "b"}) {
    writePreset(std::string(name) + ".syn", Patch());
    const std::string fifo = dir.file("out/" + std::string(name) + ".wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::fcntl(fd, F_SETPIPE_SZ, 4096);  // a writer waits after a page
    held.push_back(fd);
    args.push_back(std::string(name) + ".syn");
  }
  const std::string err = dir.file("err.txt");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (::chdir(dir.path().c_str()) != 0 || errFd < 0 || ::dup2(errFd, 2) < 0) ::_exit(126);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // The two workers wait on their FIFOs: the program's children.
  std::vector<pid_t> workers;
  for (int tries = 0; tries < 3000 && workers.size() < 2; ++tries) {  // a guard, not a time
    workers = childrenOf(pid);
    if (workers.size() < 2) ::usleep(10000);
  }
  ASSERT_EQ(workers.size(), 2u);
  // Each has its FIFO open and waits on it: a worker killed before it opened one would leave
  // that FIFO's reader below waiting for a writer that never comes.
  const std::string fifoA = fs::canonical(dir.file("out/a.wav")).string();
  const std::string fifoB = fs::canonical(dir.file("out/b.wav")).string();
  const auto holdsAFifo = [&](pid_t worker) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(worker) + "/fd", ec)) {
      const std::string target = fs::read_symlink(fd.path(), ec).string();
      if (target == fifoA || target == fifoB) return true;
    }
    return false;
  };
  for (int tries = 0; tries < 3000 && !(holdsAFifo(workers[0]) && holdsAFifo(workers[1]));
       ++tries)  // a guard, not a time
    ::usleep(10000);
  ASSERT_TRUE(holdsAFifo(workers[0]) && holdsAFifo(workers[1]));
  ASSERT_EQ(::kill(workers[0], SIGKILL), 0);
  // Drained through the readers that were there before the writers came: each ends once its
  // writer has gone, killed or done. (A reader opened after the killed worker had gone would
  // wait for a writer that never comes.)
  for (int fd : held) {
    uint8_t chunk[65536];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) break;
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
    ::close(fd);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  const std::string said = slurp(err);
  EXPECT_NE(said.find("Error: the worker process " + std::to_string(workers[0]) +
                      " was killed by signal 9 (Killed)\n"),
            std::string::npos)
      << said;
  EXPECT_NE(
      said.find(": Error: not written: the worker process making it ended before it was done"),
      std::string::npos)
      << said;
}

// By default a batch has one worker for each CPU the program may run on: under two CPUs, eight
// presets whose outputs are held up (FIFOs whose readers wait) keep two workers busy.
TEST_F(RenderCli, DefaultJobsAreTheCpusTheProgramMayRunOn) {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int c = 0, n = 0; c < CPU_SETSIZE && n < 2; ++c)
    if (CPU_ISSET(c, &mine)) CPU_SET(c, &two), ++n;
  if (CPU_COUNT(&two) < 2) GTEST_SKIP() << "the test runs on one CPU";
  fs::create_directory(dir / "out");
  std::vector<int> held;  // a reader on each FIFO that reads nothing yet
  std::vector<std::string> fifos;
  std::vector<std::string> args = {QUENOR_BINARY_DIR "/quenor-render", "-q", "--out-dir", "out"};
  for (int k = 0; k < 8; ++k) {
    std::string name(1, 'p');
    name += std::to_string(k);
    writePreset(name + ".syn", Patch());
    const std::string fifo = dir.file("out/" + name + ".wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::fcntl(fd, F_SETPIPE_SZ, 4096);  // a writer waits after a page
    held.push_back(fd);
    fifos.push_back(fifo);
    args.push_back(name + ".syn");
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0 || ::sched_setaffinity(0, sizeof two, &two) != 0)
      ::_exit(126);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // The workers, once started, wait on their first FIFO; they are the program's children.
  int seen = 0;
  for (int tries = 0; tries < 3000 && seen < 2; ++tries) {  // a guard against a hang, not a time
    seen = static_cast<int>(childrenOf(pid).size());
    if (seen < 2) ::usleep(10000);
  }
  EXPECT_EQ(seen, 2);
  {
    std::vector<std::unique_ptr<testing::FifoReader>> readers;
    for (int k = 0; k < 8; ++k)
      readers.push_back(std::make_unique<testing::FifoReader>(fifos[static_cast<std::size_t>(k)]));
    for (int fd : held) ::close(fd);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(RenderCli, APresetsTextRendersAsItsFileAndRandomPrintsTheTextsOfItsPresets) {
  for (const char* name : {"coin.syn", "explosion.syn", "chime.syn"}) {
    const fs::path preset = fs::path(QUENOR_SOURCE_DIR) / "presets" / name;
    Outcome printed = run("--print-text '" + preset.string() + "'");
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.err, "");
    ASSERT_EQ(printed.out.back(), '\n');
    const std::string text = printed.out.substr(0, printed.out.size() - 1);
    EXPECT_EQ(text.rfind("quenor:1:", 0), 0u);
    // The text holds the file's every byte.
    const PresetTextReading back = readPresetText(text);
    const std::string file = slurp(preset);
    EXPECT_EQ(std::string(back.bytes.begin(), back.bytes.end()), file) << name;
    ASSERT_EQ(run("-q '" + text + "' from-text.wav").status, 0);
    ASSERT_EQ(run("-q '" + preset.string() + "' from-file.wav").status, 0);
    EXPECT_EQ(slurp(dir / "from-text.wav"), slurp(dir / "from-file.wav")) << name;
    // A compressed file's title is the preset file's name; a text has none to give.
    ASSERT_EQ(run("-q '" + text + "' from-text.flac").status, 0);
    ASSERT_EQ(run("-q '" + preset.string() + "' from-file.flac").status, 0);
    EXPECT_NE(slurp(dir / "from-file.flac").find("title=" + preset.stem().string()),
              std::string::npos);
    EXPECT_EQ(slurp(dir / "from-text.flac").find("title="), std::string::npos);
    // A text prints as itself.
    EXPECT_EQ(run("--print-text '" + text + "'").out, printed.out);
  }
  Outcome texts = run("-q --random hit --seed 20 --count 3 --print-text");
  ASSERT_EQ(texts.status, 0) << texts.err;
  ASSERT_EQ(run("-q --random hit --seed 20 --count 3 --out-dir o").status, 0);
  std::string expected;
  for (int seed = 20; seed < 23; ++seed) {
    const std::string bytes = slurp(dir / "o" / ("hit-" + std::to_string(seed) + ".syn"));
    expected += presetText({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}) + "\n";
  }
  EXPECT_EQ(texts.out, expected);
}

TEST_F(RenderCli, ABadTextIsRefusedAsADamagedPresetIs) {
  const std::string file = slurp(fs::path(QUENOR_SOURCE_DIR) / "presets/coin.syn");
  const std::string good = presetText({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
  const std::string cut(file.begin(), file.begin() + 100);
  struct Row {
    std::string text;
    std::string error;
  };
  const Row rows[] = {
      {good.substr(0, good.size() - 1),
       "the preset text is cut or lengthened: its bytes are not the length it gives"},
      {good + "AAAA",
       "the preset text is cut or lengthened: its bytes are not the length it gives"},
      {"quenor:2:" + good.substr(9),
       "the preset text is from a later version of Quenor (quenor:2:)"},
      {"quenor:1:" + good.substr(9, 20) + "+" + good.substr(30),
       "the preset text holds a character that no preset text has, at position 30"},
      {"quenor:one:" + good.substr(9), "not a preset text: it does not start with quenor:1:"},
      {presetText({reinterpret_cast<const uint8_t*>(cut.data()), cut.size()}),
       "File (preset text) is truncated."},
  };
  for (const Row& row : rows) {
    for (const std::string& args :
         {"'" + row.text + "' out.wav", "--print-text '" + row.text + "'"}) {
      Outcome r = run("-q " + args);
      EXPECT_EQ(r.status, 1) << args;
      EXPECT_EQ(r.err, "Error: " + row.error + "\n") << args;
      EXPECT_EQ(r.out, "") << args;
    }
    EXPECT_FALSE(fs::exists(dir / "out.wav")) << row.text;
  }
}

}  // namespace
}  // namespace quenor
