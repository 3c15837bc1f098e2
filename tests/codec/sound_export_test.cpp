// Export Sound in the core: the filters, the format a name chooses, the encoder's files, and a
// loudness target that levels the file while the window keeps the sound Make made.
#include "patch/sound_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "codec/sound_codec.h"
#include "patch/preset_file.h"
#include "soundfiles/file_io.h"
#include "tests/codec/snr.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class ExportSound : public ::testing::Test {
 protected:
  void SetUp() override {
    synth.patch.sixteenBit = 1;
    ASSERT_TRUE(synth.loadPreset(std::string(QUENOR_SOURCE_DIR) + "/presets/powerup.syn"));
    sink.events.clear();
  }
  std::vector<uint8_t> image() const {
    return {synth.renderer.imageBase, synth.renderer.imageBase + synth.renderer.imageSize()};
  }
  // Exports to name in the folder with the filter in force at index filter.
  bool exportAs(const std::string& name, int filter) {
    sink.fileAnswers.push_back(FileDialogResult{dir.file(name), filter});
    return exportSound(synth, choice, encoder);
  }
  bool statusShown(const std::string& text) const {
    return std::find(sink.events.begin(), sink.events.end(), "status:" + text) != sink.events.end();
  }

  testing::RecordingSink sink;
  testing::TempDir dir;
  std::unique_ptr<SampleBuffer> buffer = std::make_unique<SampleBuffer>();
  Synth synth{buffer->bytes()};
  ExportChoice choice;
  EncoderProcess encoder{std::string(QUENOR_BINARY_DIR) + "/quenor-encode"};
};

TEST_F(ExportSound, OffersEveryFormatAndTheNameChooses) {
  ASSERT_TRUE(exportAs("a.ogg", 0));
  ASSERT_EQ(sink.dialogs.size(), 1u);
  const FileDialogRequest& request = sink.dialogs[0];
  std::vector<std::string> filters;
  for (const FileFilter& f : request.filters) filters.push_back(f.description + "|" + f.pattern);
  EXPECT_EQ(filters,
            (std::vector<std::string>{"Windows .WAV file (*.WAV)|*.WAV", "Raw PCM (*.PCM)|*.PCM",
                                      "Ogg Vorbis (*.OGG)|*.OGG", "Ogg Opus (*.OPUS)|*.OPUS",
                                      "FLAC (*.FLAC)|*.FLAC", "MP3 (*.MP3)|*.MP3"}));
  EXPECT_EQ(request.initialFilter, 0);
  EXPECT_TRUE(statusShown("Saved"));
  // The extension wins over the filter; a name without one takes the filter's format, and the
  // filter in force is offered next time.
  ASSERT_TRUE(exportAs("b.flac", 2));
  EXPECT_EQ(choice.filter, 2);
  ASSERT_TRUE(exportAs("plain", 4));
  EXPECT_EQ(sink.dialogs.back().initialFilter, 2);
  EXPECT_EQ(choice.filter, 4);
  ASSERT_TRUE(exportAs("c.WAV", 5));
  for (const auto& [name, magic] : {std::pair{"a.ogg", "OggS"}, std::pair{"b.flac", "fLaC"},
                                    std::pair{"plain", "fLaC"}, std::pair{"c.WAV", "RIFF"}}) {
    const auto bytes = bytesOf(dir / name);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), magic) << name;
  }
  EXPECT_EQ(bytesOf(dir / "c.WAV"), image());
  std::string error;
  EXPECT_EQ(*codec::decodeShorts(bytesOf(dir / "b.flac"), error),
            *codec::decodeShorts(image(), error));
}

TEST_F(ExportSound, ALoudnessTargetLevelsTheFileOnly) {
  const std::vector<uint8_t> made = image();
  choice.loudnessLufs = -16.0;
  ASSERT_TRUE(exportAs("level.wav", 0));
  std::string error;
  const auto m = codec::measureLoudness(bytesOf(dir / "level.wav"), error);
  ASSERT_TRUE(m) << error;
  EXPECT_NEAR(m->integratedLufs, -16.0, 0.2);
  EXPECT_LT(m->truePeakDbtp, -1.0);
  EXPECT_TRUE(statusShown("Saved at -16.0 LUFS"));
  // The window's own sound is Make's again.
  EXPECT_EQ(image(), made);
  EXPECT_TRUE(sink.boxLines().empty());
}

TEST_F(ExportSound, FailuresWriteNothing) {
  dir.write("keep.ogg", {'o', 'l', 'd'});
  dir.write("keep.wav", {'o', 'l', 'd'});
  EncoderProcess missing("/nonexistent/quenor-encode");
  sink.fileAnswers.push_back(FileDialogResult{dir.file("keep.ogg"), 0});
  EXPECT_FALSE(exportSound(synth, choice, missing));
  choice.loudnessLufs = -16.0;
  sink.fileAnswers.push_back(FileDialogResult{dir.file("keep.wav"), 0});
  EXPECT_FALSE(exportSound(synth, choice, missing));
  EXPECT_EQ(sink.boxLines(),
            (std::vector<std::string>{
                "Can't save|No such file or directory: /nonexistent/quenor-encode: " +
                    dir.file("keep.ogg"),
                "Can't save|" + dir.file("keep.wav") +
                    ": the loudness could not be measured: No such file or directory: "
                    "/nonexistent/quenor-encode"}));
  EXPECT_EQ(bytesOf(dir / "keep.ogg"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(bytesOf(dir / "keep.wav"), (std::vector<uint8_t>{'o', 'l', 'd'}));

  Synth fresh(buffer->bytes());
  EXPECT_FALSE(exportSound(fresh, choice, encoder));
  EXPECT_EQ(sink.boxLines().back(),
            "Can't save|You must first generate a sound with the MAKE button");
}

// Export after a change asks for a Make first, as a preset save does; the dialog offers the
// preset's folder and name with the filter's extension.
TEST_F(ExportSound, AfterAChangeAsksForAMake) {
  synth.patch.presetPath = dir.file("bell.syn");
  EXPECT_EQ(exportNameFor(synth.patch, ".wav"), dir.file("bell.wav"));
  // Changed since the Make: Cancel gives the export up, nothing is written.
  synth.patch.markChanged();
  sink.boxAnswers.push_back(box::ID_CANCEL);
  EXPECT_FALSE(exportAs("bell.wav", 0));
  EXPECT_EQ(sink.dialogs.back().initialName, dir.file("bell.wav"));
  EXPECT_EQ(sink.boxLines().back(),
            "Question|Changes have been made since you generated. Make now?");
  EXPECT_FALSE(fs::exists(dir / "bell.wav"));
  // Yes: the sound is made again in the output format now chosen, then written.
  synth.patch.sixteenBit = 0;
  sink.boxAnswers.push_back(box::ID_YES);
  ASSERT_TRUE(exportAs("bell.wav", 0));
  EXPECT_EQ(synth.patch.changedSinceMake, 0);
  EXPECT_EQ(bytesOf(dir / "bell.wav")[34], 8) << "bits per sample of the new Make";
  EXPECT_EQ(bytesOf(dir / "bell.wav"), image());
  // Unchanged: no question.
  const std::size_t boxes = sink.boxes.size();
  ASSERT_TRUE(exportAs("again.wav", 0));
  EXPECT_EQ(sink.boxes.size(), boxes);
}

// A remembered filter that is none of the six (a damaged or newer settings file) offers the
// first, WAV, and its name.
TEST_F(ExportSound, ARememberedFilterOutOfRangeOffersTheFirst) {
  for (const int filter : {-1, 6, 99}) {
    SCOPED_TRACE(filter);
    choice.filter = filter;
    ASSERT_TRUE(exportAs("x.wav", 0));
    EXPECT_EQ(sink.dialogs.back().initialFilter, 0);
    EXPECT_EQ(sink.dialogs.back().initialName,
              std::string(QUENOR_SOURCE_DIR) + "/presets/powerup.wav");
    EXPECT_EQ(choice.filter, 0);
  }
}

// A target so low that 8-bit output rounds the levelled sound to silence reports the silence,
// not a loudness of "-inf".
TEST_F(ExportSound, ALevelThat8BitOutputRoundsToSilenceSaysSo) {
  synth.patch.sixteenBit = 0;
  synth.make();
  choice.loudnessLufs = -60.0;
  sink.boxAnswers.push_back(box::ID_NO);  // at 8 bits, as asked
  ASSERT_TRUE(exportAs("quiet.wav", 0));
  EXPECT_TRUE(statusShown("Saved (silent)")) << sink.events.back();
}

// A levelled export of 8-bit output warns of the noise floor and offers 16 bits: Yes writes the
// file at 16 bits while the window keeps its 8-bit sound, No at 8, Cancel writes nothing.
TEST_F(ExportSound, ALevelled8BitExportOffers16Bit) {
  synth.patch.sixteenBit = 0;
  synth.make();
  const std::vector<uint8_t> eightBit = image();
  choice.loudnessLufs = -16.0;
  const struct {
    int answer;
    const char* name;
    int bits;  // 0: nothing written
  } cases[] = {
      {box::ID_YES, "yes.wav", 16}, {box::ID_NO, "no.wav", 8}, {box::ID_CANCEL, "c.wav", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sink.boxAnswers.push_back(c.answer);
    EXPECT_EQ(exportAs(c.name, 0), c.bits != 0);
    EXPECT_EQ(sink.boxLines().back(), std::string("Question|") + EIGHT_BIT_LEVELLED_QUESTION);
    if (c.bits)
      EXPECT_EQ(bytesOf(dir / c.name)[34], c.bits);
    else
      EXPECT_FALSE(fs::exists(dir / c.name));
    EXPECT_EQ(synth.patch.sixteenBit, 0);
    EXPECT_EQ(image(), eightBit);
  }
}

// What the 8-bit question says: a sound levelled to -16 LUFS keeps some 35 dB above the noise of
// 8-bit rounding (the same export at 16 bits as the reference, sample by sample).
TEST_F(ExportSound, EightBitOutputAtMinus16LufsKeepsAbout35Db) {
  choice.loudnessLufs = -16.0;
  synth.patch.sixteenBit = 1;
  ASSERT_TRUE(exportAs("sixteen.wav", 0));
  synth.patch.sixteenBit = 0;
  sink.boxAnswers.push_back(box::ID_NO);
  ASSERT_TRUE(exportAs("eight.wav", 0));
  std::string error;
  const auto reference = codec::decodeSound(bytesOf(dir / "sixteen.wav"), error);
  const auto eight = codec::decodeSound(bytesOf(dir / "eight.wav"), error);
  ASSERT_TRUE(reference && eight) << error;
  const double snr = testing::snrDb(*reference, *eight);
  RecordProperty("snr_db", std::to_string(snr));
  EXPECT_GT(snr, 25.0);
  EXPECT_LT(snr, 45.0);
}

// Export All: every entry made on a Synth of its own and written under its own name, all at one
// loudness; the window's sound stays as it was.
TEST_F(ExportSound, TheSoundListExportsEveryEntryAtOneLoudness) {
  const std::vector<uint8_t> made = image();
  SoundList list;
  for (const char* preset : {"coin", "laser", "coin"}) {
    Patch p;
    std::ifstream in(std::string(QUENOR_SOURCE_DIR) + "/presets/" + preset + ".syn",
                     std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(readPreset(bytes, p).result, PresetRead::Complete);
    SoundEntry e;
    e.name = preset;
    e.preset = encodePreset(p);
    list.add(e);
  }
  std::vector<const SoundEntry*> all;
  for (const SoundEntry& e : list.entries()) all.push_back(&e);
  std::unique_ptr<SampleBuffer> scratchBuffer = std::make_unique<SampleBuffer>();
  Synth scratch{scratchBuffer->bytes()};
  choice.loudnessLufs = -16.0;
  sink.fileAnswers.push_back(FileDialogResult{dir.file("ignored.flac"), 0});
  ASSERT_EQ(exportSoundList(scratch, synth.patch, all, "Export All Sounds", choice, encoder), 3);
  EXPECT_EQ(sink.dialogs.back().caption, "Export All Sounds");
  EXPECT_TRUE(statusShown("Saved 3 sounds at -16 LUFS")) << sink.events.back();
  for (const char* name : {"coin.flac", "laser.flac", "coin 2.flac"}) {
    SCOPED_TRACE(name);
    std::string error;
    const auto m = encoder.measure(bytesOf(dir / name), error);
    ASSERT_TRUE(m) << error;
    EXPECT_NEAR(m->integratedLufs, -16.0, 0.5);
  }
  EXPECT_FALSE(fs::exists(dir / "ignored.flac"));
  EXPECT_EQ(image(), made);
}

// Export All as Export asks and fails: nothing to export, the 8-bit question, a file that cannot
// be written or measured stops the export without "Saved"; each entry's sound files are looked
// for beside its own preset, and each file's title is its own name.
TEST_F(ExportSound, TheSoundListsExportAsksAndStopsAsExportDoes) {
  std::unique_ptr<SampleBuffer> scratchBuffer = std::make_unique<SampleBuffer>();
  Synth scratch{scratchBuffer->bytes()};
  EXPECT_EQ(exportSoundList(scratch, synth.patch, {}, "Export All Sounds", choice, encoder), 0);
  EXPECT_EQ(sink.boxLines().back(), "Can't save|There are no sounds to export");
  EXPECT_TRUE(sink.dialogs.empty());

  // An entry that plays a WAV named beside its preset.
  int error = 0;
  ASSERT_TRUE(replaceFile(dir.file("beside.wav"), image(), error));
  Patch p;
  p.oscillators[0].waveform = wave::FILE;
  p.oscillators[0].setPath("beside.wav");
  SoundEntry sample;
  sample.name = "laser";
  sample.preset = encodePreset(p);
  sample.presetPath = dir.file("coin.syn");
  const std::vector<const SoundEntry*> one = {&sample};
  sink.fileAnswers.push_back(FileDialogResult{dir.file("x.flac"), 0});
  ASSERT_EQ(exportSoundList(scratch, synth.patch, one, "Export All Sounds", choice, encoder), 1);
  EXPECT_EQ(sink.dialogs.back().initialName, "sounds.wav");
  EXPECT_TRUE(sink.boxes.size() == 1) << sink.boxLines().back();
  EXPECT_TRUE(statusShown("Saved 1 sound"));
  const std::vector<uint8_t> flac = bytesOf(dir / "laser.flac");
  const auto holds = [&flac](const std::string& text) {
    return std::search(flac.begin(), flac.end(), text.begin(), text.end()) != flac.end();
  };
  EXPECT_TRUE(holds("laser"));
  EXPECT_FALSE(holds("coin"));

  // Levelled 8-bit output: Yes writes 16 bits, Cancel writes nothing.
  Patch eightBit = synth.patch;
  eightBit.sixteenBit = 0;
  choice.loudnessLufs = -16.0;
  for (const int answer : {box::ID_YES, box::ID_NO, box::ID_CANCEL}) {
    fs::remove(dir / "laser.wav");
    sink.boxAnswers.push_back(answer);
    sink.fileAnswers.push_back(FileDialogResult{dir.file("x.wav"), 0});
    EXPECT_EQ(exportSoundList(scratch, eightBit, one, "Export All Sounds", choice, encoder),
              answer == box::ID_CANCEL ? 0 : 1);
    if (answer == box::ID_CANCEL)
      EXPECT_FALSE(fs::exists(dir / "laser.wav"));
    else
      EXPECT_EQ(bytesOf(dir / "laser.wav")[34], answer == box::ID_YES ? 16 : 8);
  }

  // The second of two cannot be written, or no file can be measured: no "Saved".
  SoundEntry coin = sample;
  coin.name = "coin";
  const std::vector<const SoundEntry*> two = {&sample, &coin};
  fs::create_directory(dir / "coin.wav");
  sink.events.clear();
  sink.fileAnswers.push_back(FileDialogResult{dir.file("x.wav"), 0});
  EXPECT_EQ(exportSoundList(scratch, synth.patch, two, "Export All Sounds", choice, encoder), 1);
  EXPECT_EQ(std::count_if(sink.events.begin(), sink.events.end(),
                          [](const std::string& e) { return e.rfind("status:Saved", 0) == 0; }),
            0);
  EncoderProcess none{dir.file("no-such-encoder")};
  const std::size_t boxes = sink.boxes.size();
  sink.fileAnswers.push_back(FileDialogResult{dir.file("y.wav"), 0});
  EXPECT_EQ(exportSoundList(scratch, synth.patch, two, "Export All Sounds", choice, none), 0);
  EXPECT_EQ(sink.boxes.size(), boxes + 1) << sink.boxLines().back();
}

TEST(ExportName, ThePresetsNameWithTheFormatsExtension) {
  Patch patch;
  EXPECT_EQ(exportNameFor(patch, ".wav"), "");
  patch.presetPath = "/sounds/Coin.SYN";
  EXPECT_EQ(exportNameFor(patch, ".wav"), "/sounds/Coin.wav");
  EXPECT_EQ(exportNameFor(patch, ".ogg"), "/sounds/Coin.ogg");
  patch.presetPath = "/sounds.v2/coin";
  EXPECT_EQ(exportNameFor(patch, ".wav"), "/sounds.v2/coin.wav");
}

}  // namespace
}  // namespace quenor
