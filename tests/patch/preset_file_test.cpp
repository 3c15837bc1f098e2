/*
 * Drives Synth's preset saving and loading against real files in a temporary folder, and checks
 * the file bytes, the Patch, and what the user is shown. The fixture's sink hands out queued
 * answers to dialogs and message boxes and records each request, so a test queues its answers
 * before it calls Synth. Preset images come from encodePreset with the version overwritten and the
 * length cut, which gives older, later and damaged files. Most saves need a Make first, and a load
 * that succeeds makes the sound itself, so soundMade shows how far a load got.
 */
#include <gtest/gtest.h>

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

// The empty braces are the end-of-stream iterator, and the stream-buffer iterator skips no
// whitespace, so the bytes come back exactly as stored. A file that can't be opened gives an empty
// vector, not an error.
std::vector<uint8_t> readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Replaces whatever the file held. The stream is flushed and closed when the function returns, so
// a load right after it reads the full content.
void writeAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A preset image of a recognisable Patch with the given version, cut to `size` bytes.
std::vector<uint8_t> presetImage(int16_t major, int16_t minor, std::size_t size = 989) {
  // These values differ from those of a fresh Patch, such as a base note of 48, stereo output and
  // no effect. A test can therefore tell a field that was read from one that was left alone.
  Patch p;
  p.oscillators[0].pulseWidth = 33;
  p.baseNote = 60;
  p.filterPosition = filterpos::POST;
  p.effect = effect::ECHO;
  p.boostAmp = 1;
  p.lengthX2 = 1;
  p.optimiseAmp = 0;
  p.outputRate = rate::HZ_11025;
  p.stereo = 0;
  p.sixteenBit = 1;
  auto bytes = encodePreset(p);
  // The encoder writes version 1.2, so both words are overwritten in place behind the five magic
  // bytes. A negative minor keeps its bit pattern: -1 is stored as 0xFFFF.
  putU16(&bytes[5], static_cast<uint16_t>(major));
  putU16(&bytes[7], static_cast<uint16_t>(minor));
  bytes.resize(size);
  return bytes;
}

// The member order matters: synth is built on the bytes of buffer, so buffer must come first and
// is destroyed after it. The patch reference is a short name for the Patch inside synth, not a
// copy.
class PresetTest : public ::testing::Test {
 protected:
  testing::RecordingSink sink;
  testing::TempDir dir;
  std::unique_ptr<SampleBuffer> buffer = std::make_unique<SampleBuffer>();
  Synth synth{buffer->bytes()};
  Patch& patch = synth.patch;

  void answerFile(const fs::path& p) { sink.fileAnswers.push_back(FileDialogResult{p, 0}); }
  // Each call overwrites the same in.syn. The path is given, so no load dialog opens and no queued
  // file answer is used up.
  bool load(const std::vector<uint8_t>& bytes) {
    writeAll(dir / "in.syn", bytes);
    return synth.loadPreset(dir / "in.syn");
  }
};

TEST_F(PresetTest, SaveWritesTheLayoutAndTwiceGivesIdenticalFiles) {
  ASSERT_TRUE(synth.make());
  answerFile(dir / "a.syn");
  ASSERT_TRUE(synth.savePreset());
  answerFile(dir / "b.syn");
  ASSERT_TRUE(synth.savePreset());
  const auto a = readAll(dir / "a.syn");
  // Two files that could not be read would also compare equal. The size check on the next line
  // rules that out and keeps the fixed offsets below within the data.
  EXPECT_EQ(a, readAll(dir / "b.syn"));
  ASSERT_EQ(a.size(), 989u);
  EXPECT_EQ(std::string(a.begin(), a.begin() + 5), "SYNTH");
  // Words are two bytes wide: the version lies at 5 and 7, the record block runs from 9 up to 969,
  // and the single words follow it, the last one ending at 989.
  EXPECT_EQ(getU16(&a[5]), 1);
  EXPECT_EQ(getU16(&a[7]), 2);
  EXPECT_EQ(getU16(&a[969]), 48);              // baseNote
  EXPECT_EQ(getU16(&a[971]), rate::HZ_22050);  // outputRate
  EXPECT_EQ(getU16(&a[981]), effect::OFF);     // effect
  EXPECT_EQ(getU16(&a[987]), 1);               // optimiseAmp

  ASSERT_EQ(sink.dialogs.size(), 2u);
  const FileDialogRequest& first = sink.dialogs[0];
  EXPECT_EQ(first.mode, FileDialogRequest::Mode::Save);
  EXPECT_EQ(first.caption, "Save Preset As");
  ASSERT_EQ(first.filters.size(), 1u);
  EXPECT_EQ(first.filters[0].description, "Synth Preset (*.syn)");
  EXPECT_EQ(first.filters[0].pattern, "*.syn");
  EXPECT_EQ(first.initialName, "*.SYN");
  EXPECT_EQ(first.defaultExtension, "SYN");
  // The first dialog had no path to offer and started from the pattern. The second starts from the
  // path the first save stored.
  EXPECT_EQ(sink.dialogs[1].initialName, (dir / "a.syn").string());
  EXPECT_EQ(patch.presetPath, (dir / "b.syn").string());
  EXPECT_EQ(sink.captions.back(), "Quenor - [" + (dir / "b.syn").string() + "]");
  EXPECT_EQ(statusText(), "Saved");
  EXPECT_EQ(patch.unsavedChanges, 0);
}

TEST_F(PresetTest, SaveBeforeAnyMakeIsRefused) {
  EXPECT_FALSE(synth.savePreset());
  EXPECT_EQ(
      sink.boxLines(),
      std::vector<std::string>{"Can't save|You must first generate a sound with the MAKE button"});
  // The refusal comes without a file dialog, so nobody picks a name for a save that can't happen.
  EXPECT_TRUE(sink.dialogs.empty());
}

TEST_F(PresetTest, SaveAsksToMakeFirstWhenChanged) {
  ASSERT_TRUE(synth.make());
  patch.markChanged();
  answerFile(dir / "c.syn");
  sink.boxAnswers = {box::ID_CANCEL};
  EXPECT_FALSE(synth.savePreset());
  EXPECT_FALSE(fs::exists(dir / "c.syn"));

  // The name is queued again in case the cancelled save used up the first one. Both answers are
  // the same path, so it does not matter which of them this save takes.
  answerFile(dir / "c.syn");
  sink.boxAnswers = {box::ID_YES};
  EXPECT_TRUE(synth.savePreset());
  EXPECT_EQ(patch.changedSinceMake, 0) << "Yes made the sound";
  EXPECT_EQ(sink.boxes.back().text, "Changes have been made since you generated. Make now?");
  EXPECT_EQ(sink.boxes.back().flags, box::YES_NO_CANCEL_FLAGS);
}

// A save to a path the caller knows (the window's Save of the file it loaded) opens no dialog,
// and goes through the same questions and reports as one with the dialog.
TEST_F(PresetTest, SaveToAGivenPathAsksNoFileName) {
  // Giving a path skips only the dialog: without a sound the save still fails, with the same box.
  EXPECT_EQ(synth.savePresetReporting((dir / "d.syn").string()), Synth::SaveResult::Failed);
  EXPECT_EQ(sink.boxLines().back(),
            "Can't save|You must first generate a sound with the MAKE button");

  ASSERT_TRUE(synth.make());
  patch.markChanged();
  sink.boxAnswers = {box::ID_CANCEL};
  EXPECT_EQ(synth.savePresetReporting((dir / "d.syn").string()), Synth::SaveResult::Cancelled);
  EXPECT_FALSE(fs::exists(dir / "d.syn"));
  // No declines the Make but lets the save go on, whereas Cancel above ended it and left no file.
  sink.boxAnswers = {box::ID_NO};
  EXPECT_EQ(synth.savePresetReporting((dir / "d.syn").string()), Synth::SaveResult::Saved);
  EXPECT_TRUE(sink.dialogs.empty());
  EXPECT_EQ(readAll(dir / "d.syn"), encodePreset(patch));
  EXPECT_EQ(patch.presetPath, (dir / "d.syn").string());
  EXPECT_EQ(patch.unsavedChanges, 0);

  // Saving creates no folders, so a path below a missing one fails with the system's own message.
  const fs::path missing = dir / "no-such-folder" / "x.syn";
  EXPECT_EQ(synth.savePresetReporting(missing.string()), Synth::SaveResult::Failed);
  EXPECT_EQ(sink.boxLines().back(), "Error|No such file or directory opening " + missing.string());
}

TEST_F(PresetTest, FailedSaveKeepsThePreviousFileAndPath) {
  ASSERT_TRUE(synth.make());
  const fs::path missing = dir / "no-such-folder" / "x.syn";
  answerFile(missing);
  const std::string pathBefore = patch.presetPath;
  const std::size_t captionsBefore = sink.captions.size();
  EXPECT_FALSE(synth.savePreset());
  EXPECT_EQ(sink.boxLines().back(), "Error|No such file or directory opening " + missing.string());
  EXPECT_EQ(patch.presetPath, pathBefore) << "the path changes only once the file is written";
  EXPECT_EQ(sink.captions.size(), captionsBefore) << "nor does the caption";

  // A folder that already has the chosen name must make the save fail and must survive it, not be
  // removed or replaced.
  fs::create_directory(dir / "folder.syn");
  answerFile(dir / "folder.syn");
  EXPECT_FALSE(synth.savePreset());
  EXPECT_TRUE(fs::is_directory(dir / "folder.syn"));
}

TEST_F(PresetTest, LoadReplacesThePatchButNotTheOutputAndMakes) {
  // The image holds 11025 Hz, mono and 16 bit. After the load the rate is still the one set here,
  // and stereo and sixteenBit keep their fresh values, because the output settings are not taken
  // from a preset.
  patch.outputRate = rate::HZ_44100;
  ASSERT_TRUE(load(presetImage(1, 2)));
  EXPECT_EQ(patch.oscillators[0].pulseWidth, 33);
  EXPECT_EQ(patch.baseNote, 60);
  EXPECT_EQ(patch.filterPosition, filterpos::POST);
  EXPECT_EQ(patch.effect, effect::ECHO);
  EXPECT_EQ(patch.boostAmp, 1);
  EXPECT_EQ(patch.lengthX2, 1);
  EXPECT_EQ(patch.optimiseAmp, 0);
  EXPECT_EQ(patch.outputRate, rate::HZ_44100);
  EXPECT_EQ(patch.stereo, 1);
  EXPECT_EQ(patch.sixteenBit, 0);
  EXPECT_TRUE(synth.soundMade);
  EXPECT_EQ(patch.changedSinceMake, 0);
  EXPECT_EQ(patch.unsavedChanges, 0);
  EXPECT_EQ(patch.presetPath, (dir / "in.syn").string());
  EXPECT_EQ(sink.captions.back(), "Quenor - [" + (dir / "in.syn").string() + "]");
}

TEST_F(PresetTest, OlderVersionsAndTheirLengths) {
  struct Row {
    int16_t major, minor;
    std::size_t size;
    int16_t boost, x2, opt;
  };
  // The version decides which trailing words are read. A 1.0 file ends at 983, before boostAmp,
  // and a 1.1 file at 987, before optimiseAmp; missing words get 0, 0 and 1. Major 0 with minor 2
  // is read in full. Minor -1 must be compared as a signed number: as 65535 it would be refused as
  // a later version.
  for (Row row : {Row{1, 0, 983, 0, 0, 1}, Row{1, 1, 987, 1, 1, 1}, Row{0, 2, 989, 1, 1, 0},
                  Row{1, -1, 983, 0, 0, 1}}) {
    SCOPED_TRACE(row.minor);
    // A value of 5 is neither in the file nor a default, so it would show up if a load left one of
    // these fields untouched.
    patch.boostAmp = 5;
    patch.lengthX2 = 5;
    patch.optimiseAmp = 5;
    ASSERT_TRUE(load(presetImage(row.major, row.minor, row.size)));
    EXPECT_EQ(patch.boostAmp, row.boost);
    EXPECT_EQ(patch.lengthX2, row.x2);
    EXPECT_EQ(patch.optimiseAmp, row.opt);
    EXPECT_EQ(patch.effect, effect::ECHO);
  }
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(PresetTest, RefusedFilesLeaveThePatchUnchanged) {
  struct Row {
    std::vector<uint8_t> bytes;
    std::string box;
  };
  // Only the last of the five magic bytes is wrong, so the whole of SYNTH has to be compared.
  auto wrongMagic = presetImage(1, 2);
  wrongMagic[4] = 'X';
  const std::string path = (dir / "in.syn").string();
  // Version and magic are judged before anything is stored. The cut images of 0, 4 and 8 bytes all
  // end inside the nine-byte header: 4 stops within the magic, 8 halfway through the minor
  // version. Nothing of the Patch has arrived by then, unlike in a file cut later.
  const Row rows[] = {
      {presetImage(1, 3), "Error|File is from a later version of Quenor, (1.3)"},
      {presetImage(2, 0), "Error|File is from a later version of Quenor, (2.0)"},
      {wrongMagic, "Error|File " + path + " is not correct type, or is corrupt."},
      {presetImage(1, 2, 0), "Error|File " + path + " is truncated."},
      {presetImage(1, 2, 4), "Error|File " + path + " is truncated."},
      {presetImage(1, 2, 8), "Error|File " + path + " is truncated."},
  };
  const auto before = encodePreset(patch);
  for (const Row& row : rows) {
    sink.boxes.clear();
    EXPECT_FALSE(load(row.bytes));
    EXPECT_EQ(sink.boxLines(), std::vector<std::string>{row.box});
    EXPECT_EQ(encodePreset(patch), before);
    EXPECT_FALSE(synth.soundMade);
  }
}

TEST_F(PresetTest, ShortReadKeepsWhatArrived) {
  struct Observer : PatchObserver {
    std::vector<bool> seen;
    void changed(bool whole, const Patch&) override { seen.push_back(whole); }
  } observer;
  patch.setObserver(&observer);
  const auto image = presetImage(1, 2);
  const auto before = patch.encodeRecordBlock();
  // Of the 100 bytes, 9 are header, so 91 bytes of the record block arrive. They replace the start
  // of the block, and the rest keeps its earlier content.
  EXPECT_FALSE(load(presetImage(1, 2, 100)));
  EXPECT_EQ(sink.boxLines(),
            std::vector<std::string>{"Error|File " + (dir / "in.syn").string() + " is truncated."});
  const auto after = patch.encodeRecordBlock();
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 91, image.begin() + 9));
  EXPECT_TRUE(std::equal(after.begin() + 91, after.end(), before.begin() + 91));
  // The observer hears of the partial change exactly once, and with false, since the Patch was not
  // replaced as a whole.
  EXPECT_EQ(observer.seen, std::vector<bool>{false});
  EXPECT_FALSE(synth.soundMade) << "no Make after a short read";
  EXPECT_TRUE(patch.presetPath.empty());

  // Cut inside the words after the block: baseNote arrived, effect did not.
  EXPECT_FALSE(load(presetImage(1, 2, 980)));
  EXPECT_EQ(patch.baseNote, 60);
  EXPECT_EQ(patch.filterPosition, filterpos::POST);
  EXPECT_EQ(patch.effect, effect::OFF);
}

TEST_F(PresetTest, UnreadablePathsReportTheSystemError) {
  const fs::path missing = dir / "missing.syn";
  EXPECT_FALSE(synth.loadPreset(missing));
  // On Linux a folder can often be opened for reading and fails only at the first read. That case
  // has to end in the same kind of box as a file that can't be opened.
  fs::create_directory(dir / "folder.syn");
  EXPECT_FALSE(synth.loadPreset(dir / "folder.syn"));
  EXPECT_EQ(sink.boxLines(), (std::vector<std::string>{
                                 "Error|No such file or directory opening " + missing.string(),
                                 "Error|Is a directory opening " + (dir / "folder.syn").string()}));
}

TEST_F(PresetTest, UnsavedChangesAreOfferedBeforeLoading) {
  writeAll(dir / "in.syn", presetImage(1, 2));
  patch.markChanged();
  sink.boxAnswers = {box::ID_CANCEL};
  EXPECT_FALSE(synth.loadPreset(dir / "in.syn"));
  EXPECT_EQ(sink.boxes.back().text, "There are unsaved changes. Save now?");

  // Yes, and then the save is refused (no sound yet): loading would lose the edits, so the load
  // stops after the "Can't save" box and the Patch keeps them.
  sink.boxAnswers = {box::ID_YES};
  EXPECT_FALSE(synth.loadPreset(dir / "in.syn"));
  EXPECT_EQ(sink.boxes.back().caption, "Can't save");
  EXPECT_NE(patch.effect, effect::ECHO);
  EXPECT_EQ(patch.unsavedChanges, 1);
}

TEST_F(PresetTest, YesThenAFailedWriteKeepsTheEditsAndLoadsNothing) {
  ASSERT_TRUE(synth.make());
  writeAll(dir / "in.syn", presetImage(1, 2));
  patch.markChanged();
  // Yes starts the save, and No declines the Make offered because the Patch changed after the last
  // one. The write then fails because its folder does not exist.
  sink.boxAnswers = {box::ID_YES, box::ID_NO};
  sink.fileAnswers = {FileDialogResult{(dir / "missing" / "out.syn").string(), 0}};
  // An empty path makes loadPreset ask for a file, so a load that went on would show up as a
  // second dialog.
  EXPECT_FALSE(synth.loadPreset(""));
  EXPECT_EQ(sink.boxes.back().caption, "Error");
  EXPECT_EQ(sink.dialogs.size(), 1u);  // no load dialog after the failed save
  EXPECT_NE(patch.effect, effect::ECHO);
  EXPECT_EQ(patch.unsavedChanges, 1);
}

// Yes asked to keep the edits: cancelling the save they started cancels the load, which would
// lose them.
TEST_F(PresetTest, YesThenCancellingTheSaveDialogCancelsTheLoad) {
  ASSERT_TRUE(synth.make());
  patch.markChanged();
  const int16_t effectBefore = patch.effect;
  sink.boxAnswers = {box::ID_YES};
  // The empty answer cancels the save dialog. The second answer names a valid preset, so a load
  // that wrongly went on would succeed and change the effect.
  sink.fileAnswers = {std::nullopt, FileDialogResult{(dir / "in.syn").string(), 0}};
  writeAll(dir / "in.syn", presetImage(1, 2));
  const Synth::LoadResult load = synth.loadPresetReporting("");
  EXPECT_EQ(load.outcome, Synth::LoadResult::Outcome::Cancelled);
  ASSERT_EQ(sink.dialogs.size(), 1u);  // the save dialog, no load dialog after it
  EXPECT_EQ(sink.dialogs[0].caption, "Save Preset As");
  EXPECT_EQ(patch.effect, effectBefore);
  EXPECT_EQ(patch.unsavedChanges, 1);
}

// What a load reports to its caller, so the window adopts the file from the result alone.
TEST_F(PresetTest, LoadsReportTheirOutcomeReasonAndPath) {
  using Outcome = Synth::LoadResult::Outcome;
  using Failure = Synth::LoadResult::Failure;
  const fs::path good = dir / "good.syn", later = dir / "later.syn", cut = dir / "cut.syn",
                 junk = dir / "junk.syn", missing = dir / "missing.syn";
  writeAll(good, presetImage(1, 2));
  writeAll(later, presetImage(9, 0));
  writeAll(cut, presetImage(1, 2, 980));
  // Twelve bytes are more than the nine-byte header, so this file fails on its magic and not for
  // being too short.
  writeAll(junk, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'e', 's', 'e', 't'});
  struct Row {
    fs::path path;
    Outcome outcome;
    Failure failure;
  };
  for (const Row& row : {Row{good, Outcome::Loaded, Failure::None},
                         Row{later, Outcome::Failed, Failure::LaterVersion},
                         Row{cut, Outcome::Failed, Failure::Truncated},
                         Row{junk, Outcome::Failed, Failure::NotPreset},
                         Row{missing, Outcome::Failed, Failure::Unreadable}}) {
    // The cut file leaves the Patch partly replaced. Clearing the mark keeps the question about
    // unsaved changes out of the next row.
    patch.unsavedChanges = 0;
    const Synth::LoadResult r = synth.loadPresetReporting(row.path.string());
    EXPECT_EQ(r.outcome, row.outcome) << row.path;
    EXPECT_EQ(r.failure, row.failure) << row.path;
    // The path is reported for failed files too, so the caller can name the one that went wrong.
    // It stays empty when no file was tried, as in the two cases below.
    EXPECT_EQ(r.path, row.path.string());
  }

  sink.fileAnswers = {std::nullopt};  // the load dialog cancelled
  const Synth::LoadResult none = synth.loadPresetReporting("");
  EXPECT_EQ(none.outcome, Outcome::Cancelled);
  EXPECT_TRUE(none.path.empty());

  patch.markChanged();
  sink.boxAnswers = {box::ID_YES};  // save first: refused without a sound, so no load
  // The first row's successful load made a sound, which would let the save go ahead.
  synth.soundMade = false;
  const Synth::LoadResult kept = synth.loadPresetReporting(good.string());
  EXPECT_EQ(kept.failure, Failure::SaveFailed);
  EXPECT_TRUE(kept.path.empty());
}

TEST_F(PresetTest, SoundFilesAreFoundNextToTheLoadedPreset) {
  // The preset names an oscillator file by an old absolute path; it lies beside the preset.
  fs::create_directory(dir / "presets");
  std::vector<uint8_t> osc = {'O', 'S', 'C', ' '};
  osc.resize(36, 0);
  osc[4] = 1;
  writeAll(dir / "presets" / "BELL.OSC", osc);
  Patch p;
  p.oscillators[0].waveform = wave::FILE;
  // The stored path uses backslashes, so finding the file takes the name after the last one,
  // BELL.OSC, and looks for it in the preset's own folder.
  p.oscillators[0].setPath("C:\\SOUNDS\\BELL.OSC");
  writeAll(dir / "presets" / "bell.syn", encodePreset(p));
  ASSERT_TRUE(synth.loadPreset(dir / "presets" / "bell.syn"));
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(sink.boxes.empty()) << sink.boxLines().front();
}

// A roll's new sound belongs to no file: the name goes, and a sound file found only beside the
// old preset is named where it was found, so the next Make reads the same samples.
TEST(ForgetPresetFile, DropsTheNameAndKeepsFilesFoundBesideThePreset) {
  testing::TempDir dir;
  fs::create_directories(dir / "sounds");
  writeAll(dir / "sounds" / "kick.wav", {'R', 'I', 'F', 'F'});
  Patch p;
  p.presetPath = (dir / "sounds" / "coin.syn").string();
  p.oscillators[0].waveform = wave::FILE;
  p.oscillators[0].setPath("C:\\OLD\\kick.wav");  // found beside the preset only
  p.oscillators[1].waveform = wave::FILE;
  p.oscillators[1].setPath("missing.wav");  // found nowhere: as it was
  p.oscillators[2].setPath("kick.wav");     // not a File oscillator: as it was
  // The Patch must still have its preset path when this is called, because that path tells where
  // to look. Afterwards the folder is lost, so the oscillator needs an absolute path.
  forgetPresetFile(p);
  EXPECT_EQ(p.presetPath, "");
  EXPECT_EQ(p.oscillators[0].path(), fs::absolute(dir / "sounds" / "kick.wav").string());
  EXPECT_EQ(p.oscillators[1].path(), "missing.wav");
  EXPECT_EQ(p.oscillators[2].path(), "kick.wav");
}

}  // namespace
}  // namespace quenor
