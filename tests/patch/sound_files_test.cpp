// Make's loading of the files an oscillator set to File names: found as named or next to the
// preset, and reported in one box when they cannot be used. The bad-file tables are in
// tests/soundfiles/bad_input_test.cpp.
#include "patch/sound_files.h"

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

}  // namespace
}  // namespace quenor
