// The document: a load or save that went through names the file, a load step takes the file
// along through undo and redo, a save is no step, and Save writes without asking only the
// regular file last loaded or saved.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "patch/document.h"
#include "patch/preset_file.h"
#include "soundfiles/file_io.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() {
    document.fileAdopted = [this](const std::string& file) { adopted.push_back(file); };
  }
  std::string writePreset(const char* name, int16_t cutoff) {
    Patch p;
    p.filter.cutoff = cutoff;
    const std::string path = (dir / name).string();
    int error = 0;
    EXPECT_TRUE(replaceFile(path, encodePreset(p), error));
    return path;
  }

  testing::RecordingSink sink;
  testing::TempDir dir;
  std::unique_ptr<SampleBuffer> buffer = std::make_unique<SampleBuffer>();
  Synth synth{buffer->bytes()};
  Document document{synth};
  std::vector<std::string> adopted;
};

TEST_F(DocumentTest, TheMarkFollowsTheStepTheFileStandsAt) {
  const std::string a = writePreset("a.syn", 90);
  ASSERT_TRUE(document.load(a).loaded());
  document.commit("Load Preset");
  EXPECT_FALSE(document.modified());
  synth.patch.filter.cutoff = 91;
  synth.patch.markChanged();
  document.commit("Cut-off");
  EXPECT_TRUE(document.modified());
  document.undo();  // back at the file's values
  EXPECT_FALSE(document.modified());
  EXPECT_EQ(synth.patch.changedSinceMake, 1) << "the sound made no longer matches";
  document.redo();
  EXPECT_TRUE(document.modified());

  // Saved after the edit: that step is the file's now, the load's no longer.
  ASSERT_EQ(document.save(a), Synth::SaveResult::Saved);
  EXPECT_FALSE(document.modified());
  document.undo();
  EXPECT_TRUE(document.modified());
  document.redo();
  EXPECT_FALSE(document.modified());
}

TEST_F(DocumentTest, ANewSoundLetsTheFileGo) {
  EXPECT_FALSE(document.startUnnamed()) << "no file to let go";
  const std::string a = writePreset("a.syn", 90);
  ASSERT_TRUE(document.load(a).loaded());
  document.commit("Load Preset");
  EXPECT_TRUE(document.startUnnamed());
  EXPECT_EQ(document.file(), DocumentFile{});
  EXPECT_FALSE(document.savesWithoutAsking());
  synth.patch.filter.cutoff = 30;  // the roll's values
  synth.patch.markChanged();
  document.commit("Randomize Coin");
  document.undo();
  EXPECT_EQ(document.file(), (DocumentFile{a, a, true})) << "undo brings the file back";
}

TEST_F(DocumentTest, ALoadStepTakesItsFileAlongThroughUndoAndRedo) {
  const std::string a = writePreset("a.syn", 90);
  ASSERT_TRUE(document.load(a).loaded());
  EXPECT_TRUE(document.commit("Load Preset"));
  EXPECT_EQ(document.file(), (DocumentFile{a, a, true}));
  EXPECT_EQ(document.caption(), "Quenor - [" + a + "]");
  EXPECT_TRUE(document.savesWithoutAsking());
  EXPECT_EQ(adopted, std::vector<std::string>{a});

  synth.patch.filter.cutoff = 91;  // a user's edit
  EXPECT_TRUE(document.commit("Cut-off"));
  EXPECT_FALSE(document.undo()) << "the edit changed no file";
  EXPECT_EQ(synth.patch.filter.cutoff, 90);
  EXPECT_TRUE(document.undo()) << "the load's file goes with it";
  EXPECT_EQ(synth.patch.filter.cutoff, Patch().filter.cutoff);
  EXPECT_EQ(document.file(), DocumentFile{});
  EXPECT_EQ(document.caption(), "");
  EXPECT_FALSE(document.savesWithoutAsking());
  EXPECT_TRUE(document.modified());
  EXPECT_TRUE(document.redo());
  EXPECT_EQ(document.file(), (DocumentFile{a, a, true}));
  EXPECT_EQ(synth.patch.filter.cutoff, 90);

  // A load that fails or is cancelled names nothing; one of the same values is no step.
  EXPECT_FALSE(document.load((dir / "missing.syn").string()).loaded());
  EXPECT_EQ(document.file().path, a);
  const std::string notPreset = (dir / "notes.syn").string();
  int error = 0;
  ASSERT_TRUE(replaceFile(notPreset, std::vector<uint8_t>(20, 'x'), error));
  EXPECT_FALSE(document.load(notPreset).loaded());
  EXPECT_EQ(document.file(), (DocumentFile{a, a, true}));
  sink.fileAnswers.clear();
  sink.boxAnswers = {box::ID_NO};            // unsaved changes: do not save
  EXPECT_FALSE(document.load("").loaded());  // the dialog was cancelled
  EXPECT_EQ(adopted.size(), 1u);
}

TEST_F(DocumentTest, ASaveNamesTheFileWithoutAStep) {
  ASSERT_TRUE(synth.make());
  synth.patch.filter.cutoff = 70;
  EXPECT_TRUE(document.commit("Cut-off"));
  const std::string b = (dir / "b.syn").string();
  sink.fileAnswers.push_back(FileDialogResult{b, 0});
  EXPECT_EQ(document.save(), Synth::SaveResult::Saved);
  EXPECT_FALSE(document.commit("Save Preset"));
  EXPECT_EQ(document.history().size(), 1u);
  EXPECT_EQ(document.file(), (DocumentFile{b, b, true}));
  EXPECT_FALSE(document.modified());
  EXPECT_TRUE(document.savesWithoutAsking());
  EXPECT_EQ(adopted, std::vector<std::string>{b});
  // Undoing the edit before the save keeps the file the save named.
  EXPECT_FALSE(document.undo());
  EXPECT_EQ(document.file().path, b);
  // Gone from the disk: Save asks again.
  fs::remove(b);
  EXPECT_FALSE(document.savesWithoutAsking());
}

// A preset read from a pipe names the document, but Save asks where to write.
TEST_F(DocumentTest, APipeIsReadOnceAndNotSavedToWithoutAsking) {
  const std::string pipe = (dir / "preset.fifo").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The preset waits in the pipe, held open for writing while it is read.
  const int fd = open(pipe.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const std::vector<uint8_t> preset = encodePreset(Patch());
  int error = 0;
  ASSERT_TRUE(writeAllBytes(fd, preset, error));
  const bool loaded = document.load(pipe).loaded();
  close(fd);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(document.file(), (DocumentFile{pipe, "", true}));
  EXPECT_EQ(document.caption(), "Quenor - [" + pipe + "]");
  EXPECT_FALSE(document.savesWithoutAsking());
  EXPECT_TRUE(adopted.empty());
}

TEST_F(DocumentTest, ANamedOrForgottenFileIsNotSavedWithoutAsking) {
  const std::string a = writePreset("a.syn", 90);
  document.nameFile(a);  // a start-up preset that was not loaded
  EXPECT_EQ(document.file(), (DocumentFile{a, "", false}));
  EXPECT_EQ(document.caption(), "");
  EXPECT_FALSE(document.savesWithoutAsking());
  ASSERT_TRUE(document.load(a).loaded());
  document.forgetFile();  // the values of a template
  EXPECT_EQ(document.file(), DocumentFile{});
  EXPECT_FALSE(document.savesWithoutAsking());
}

TEST_F(DocumentTest, ABurstGrowsItsStepAndGoesWhenItEndsWhereItBegan) {
  synth.patch.filter.cutoff = 65;
  EXPECT_TRUE(document.commit("Cut-off"));
  synth.patch.filter.cutoff = 66;
  EXPECT_TRUE(document.extendLast());
  EXPECT_EQ(document.history().size(), 1u);
  synth.patch.filter.cutoff = Patch().filter.cutoff;
  EXPECT_FALSE(document.extendLast());
  EXPECT_FALSE(document.history().canUndo());
  EXPECT_FALSE(document.commit("Nothing"));
  EXPECT_EQ(document.history().size(), 0u);
  synth.patch.filter.cutoff = 67;
  EXPECT_TRUE(document.commit(""));
  EXPECT_EQ(document.history().undoName(), "Change") << "a step without a name";
}

}  // namespace
}  // namespace quenor
