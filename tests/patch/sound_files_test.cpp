// Make's loading of the files an oscillator set to File names: found as named or next to the
// preset, and reported in one box when they cannot be used. The bad-file tables are in
// tests/soundfiles/bad_input_test.cpp.
#include "patch/sound_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_io.h"
#include "tests/soundfiles/sound_file_fixtures.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

using testing::pcm16;
using testing::RecordingSink;
using testing::TempFolder;
using testing::waveBytes;
using testing::WaveSpec;

std::vector<uint16_t> samplesOf(const LoadedSamples& loaded) {
  std::vector<uint16_t> out;
  for (uint32_t i = 0; i < loaded.count; ++i) out.push_back(getU16(loaded.samples.get() + 2 * i));
  return out;
}

class SoundFiles : public ::testing::Test {
 protected:
  std::string wave(std::initializer_list<int16_t> samples, uint32_t rate, const std::string& name) {
    WaveSpec spec;
    spec.rate = rate;
    spec.data = pcm16(samples);
    return folder_.write(name, waveBytes(spec));
  }

  RecordingSink sink_;
  TempFolder folder_;
};

TEST_F(SoundFiles, SamplesAreEngineSamplesAtTheFilesRate) {
  const LoadedSamples loaded = loadSamples(wave({0, 1000, -1000}, 22050, "s.wav"), "");
  EXPECT_EQ(samplesOf(loaded), (std::vector<uint16_t>{32767, 33767, 31767}));
  EXPECT_EQ(loaded.rate, 22050u);
  EXPECT_TRUE(sink_.boxes.empty());
}

TEST_F(SoundFiles, EmptyDataChunkGivesABlockWithoutSamplesAndNoBox) {
  const LoadedSamples loaded = loadSamples(wave({}, 44100, "s.wav"), "");
  EXPECT_TRUE(loaded.samples);
  EXPECT_EQ(loaded.count, 0u);
  EXPECT_EQ(loaded.rate, 44100u);
  EXPECT_TRUE(sink_.boxes.empty());
}

TEST_F(SoundFiles, UnusableWaveFileIsReportedOnce) {
  WaveSpec deep;  // 24-bit: loads, but cannot be converted
  deep.blockAlign = 3;
  deep.bits = 24;
  deep.data = {1, 2, 3, 4, 5, 6};
  const std::string paths[] = {folder_.file("absent.wav"), folder_.write("24.wav", waveBytes(deep)),
                               folder_.write("junk.wav", {'R', 'I', 'F', 'F'})};
  for (const std::string& path : paths) {
    sink_.boxes.clear();
    const LoadedSamples loaded = loadSamples(path, "");
    EXPECT_EQ(sink_.boxLines(), std::vector<std::string>{"Error|Unable to load .WAV " + path});
    EXPECT_EQ(sink_.boxes[0].flags, box::ERROR_FLAGS);
    EXPECT_FALSE(loaded.samples);
    EXPECT_EQ(loaded.count, 0u);
  }
}

TEST_F(SoundFiles, WaveFoundNextToThePreset) {
  wave({1000}, 44100, "bell.wav");
  const LoadedSamples loaded = loadSamples("C:\\SOUNDS\\BELL.WAV", folder_.file("X.SYN"));
  EXPECT_TRUE(sink_.boxes.empty());
  EXPECT_EQ(samplesOf(loaded), std::vector<uint16_t>{33767});
}

TEST_F(SoundFiles, HarmonicLevelsFromTheFile) {
  const std::string path = folder_.write("organ.osc", encodeOscillatorFile({0, 1, 2, -3}));
  EXPECT_EQ(loadHarmonicLevels(path, ""), (HarmonicLevels{0, 1, 2, -3}));
  EXPECT_TRUE(sink_.boxes.empty());
}

TEST_F(SoundFiles, UnusableOscillatorFileIsReportedAndGivesASine) {
  std::vector<uint8_t> shortFile = encodeOscillatorFile({0, 1});
  shortFile.pop_back();
  std::vector<uint8_t> wrongTag = encodeOscillatorFile({0, 1});
  wrongTag[0] = 'X';
  struct Case {
    std::string path;
    std::string box;
  };
  const std::string missing = folder_.file("missing.osc");
  const std::string cut = folder_.write("cut.osc", shortFile);
  const std::string tag = folder_.write("tag.osc", wrongTag);
  const Case cases[] = {{missing, "Error|" + missing + ": No such file or directory"},
                        {cut, "Error|" + cut + ": invalid .OSC file"},
                        {tag, "Error|" + tag + ": invalid .OSC file"}};
  for (const Case& c : cases) {
    sink_.boxes.clear();
    EXPECT_EQ(loadHarmonicLevels(c.path, ""), HarmonicLevels{1});
    EXPECT_EQ(sink_.boxLines(), std::vector<std::string>{c.box});
    EXPECT_EQ(sink_.boxes[0].flags, box::ERROR_FLAGS);
  }
}

TEST_F(SoundFiles, OscillatorFileFoundNextToThePreset) {
  folder_.write("organ.osc", encodeOscillatorFile({0, 1}));
  const std::string preset = folder_.file("X.SYN");
  EXPECT_EQ(loadHarmonicLevels("C:\\OSC\\ORGAN.OSC", preset), (HarmonicLevels{0, 1}));
  EXPECT_TRUE(sink_.boxes.empty());

  // Found there but invalid: the box names the path the preset gave.
  folder_.write("bad.osc", {'O', 'S'});
  EXPECT_EQ(loadHarmonicLevels("C:\\OSC\\BAD.OSC", preset), HarmonicLevels{1});
  EXPECT_EQ(sink_.boxLines(),
            std::vector<std::string>{"Error|C:\\OSC\\BAD.OSC: invalid .OSC file"});
}

// The box keeps its text; the failure names the file as last tried and why, unless the one tried
// last is simply not there while the named one is (then the named one's problem).
TEST_F(SoundFiles, AFailedWaveNamesThePathTriedLastAndTheReason) {
  WaveSpec deep;
  deep.blockAlign = 3;
  deep.bits = 24;
  deep.data = {1, 2, 3};
  folder_.write("deep.wav", waveBytes(deep));
  ::mkdir(folder_.file("sub").c_str(), 0700);
  ::mkdir(folder_.file("dir.wav").c_str(), 0700);
  const std::string preset = folder_.file("sub/x.syn");
  const std::string layout = "block align 3 with 1 channel is none of 8 or 16 bits, mono or stereo";
  wave({1}, 44100, "sub/deep.wav");
  struct Case {
    std::string named, presetPath, path, reason;
  };
  const Case cases[] = {
      // Neither there: the place beside the preset was tried last.
      {"C:\\SOUNDS\\GOOD.WAV", preset, folder_.file("sub/GOOD.WAV"), "No such file or directory"},
      // The named file is a folder and nothing is beside the preset: the folder is the news.
      {folder_.file("dir.wav"), preset, folder_.file("dir.wav"), "not a regular file"},
      // Not there as named, unusable beside the preset.
      {"C:\\X\\DEEP.WAV", folder_.file("x.syn"), folder_.file("deep.wav"), layout},
      // Read as named and unusable: not looked for beside the preset, where a good one is.
      {folder_.file("deep.wav"), preset, folder_.file("deep.wav"), layout},
  };
  for (const Case& c : cases) {
    sink_.boxes.clear();
    const LoadedSamples loaded = loadSamples(c.named, c.presetPath);
    EXPECT_FALSE(loaded.samples) << c.named;
    EXPECT_EQ(sink_.boxLines(), std::vector<std::string>{"Error|Unable to load .WAV " + c.named});
    EXPECT_EQ(loaded.failure.path, c.path) << c.named;
    EXPECT_EQ(loaded.failure.reason, c.reason) << c.named;
  }
}

TEST_F(SoundFiles, AFailedOscillatorFileNamesThePathTriedAndTheReason) {
  folder_.write("bad.osc", {'O', 'S'});
  const std::string preset = folder_.file("X.SYN");
  struct Case {
    std::string named, path, reason;
  };
  const Case cases[] = {
      {"C:\\OSC\\BAD.OSC", folder_.file("bad.osc"), "invalid .OSC file"},  // any case
      {"C:\\OSC\\NONE.OSC", folder_.file("NONE.OSC"), "No such file or directory"},
      {folder_.file("bad.osc"), folder_.file("bad.osc"), "invalid .OSC file"},
  };
  for (const Case& c : cases) {
    SoundFileFailure failure;
    EXPECT_EQ(loadHarmonicLevels(c.named, preset, &failure), HarmonicLevels{1});
    EXPECT_EQ(failure.path, c.path) << c.named;
    EXPECT_EQ(failure.reason, c.reason) << c.named;
  }
  SoundFileFailure none;
  folder_.write("good.osc", encodeOscillatorFile({0, 1}));
  loadHarmonicLevels(folder_.file("good.osc"), preset, &none);
  EXPECT_TRUE(none.reason.empty());
}

TEST_F(SoundFiles, FilesGivenAsBytesAreTakenByTheirNameAndNothingIsRead) {
  WaveSpec spec;
  spec.rate = 11025;
  spec.data = pcm16({0, 1000});
  NamedSoundFiles named;
  named.add("boom.wav", waveBytes(spec));
  named.add("organ.osc", encodeOscillatorFile({9, 8}));
  EXPECT_EQ(named.find("boom.wav"), named.find("C:\\SOUNDS\\BOOM.WAV"));
  EXPECT_NE(named.find("sfx/Boom.Wav"), nullptr);
  EXPECT_EQ(named.find("boom2.wav"), nullptr);
  // A file of the same name on the disk is not read.
  wave({-5}, 44100, "boom.wav");
  const LoadedSamples loaded = loadSamples("BOOM.WAV", (folder_.path() / "p.syn").string(), &named);
  EXPECT_EQ(samplesOf(loaded), (std::vector<uint16_t>{32767, 33767}));
  EXPECT_EQ(loaded.rate, 11025u);
  const HarmonicLevels levels = loadHarmonicLevels("organ.osc", "", nullptr, &named);
  EXPECT_EQ(levels[0], 9);
  EXPECT_EQ(levels[1], 8);
  EXPECT_TRUE(sink_.boxes.empty());

  // Given bytes that are no sound file are reported as a file would be.
  named.add("boom.wav", {'n', 'o'});
  named.add("organ.osc", {'O', 'S', 'C'});
  SoundFileFailure failure;
  EXPECT_EQ(loadSamples("boom.wav", "", &named).count, 0u);
  EXPECT_EQ(loadHarmonicLevels("organ.osc", "", &failure, &named)[1], 0);
  ASSERT_EQ(sink_.boxes.size(), 2u);
  EXPECT_EQ(sink_.boxes[0].text, "Unable to load .WAV boom.wav");
  EXPECT_EQ(sink_.boxes[1].text, "organ.osc: invalid .OSC file");
  EXPECT_EQ(failure.path, "organ.osc");
}

}  // namespace
}  // namespace quenor
