/*
 * Saves a finished output image through the real file system and checks the bytes on disk together
 * with what the user was shown. Each test starts with a converted sound and an empty temporary
 * folder, queues a file dialog answer where a path is wanted, then calls saveOutput. The recording
 * sink supplies that answer and collects dialogs, boxes, status events and wait counts, so it must
 * exist, with its answer queued, before the save. Failure tests also check that the folder holds
 * nothing new.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/conversion.h"
#include "soundfiles/file_io.h"
#include "tests/output/output_sound.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;
using testing::OutputSound;
using testing::RecordingSink;

std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> folderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order, so the names are sorted to compare equal to a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

class SaveOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a mutable string,
    // and folder is set from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "quenor-save-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // A finished image: 1001 frames halved to 22050 Hz stereo 16-bit. The odd frame count
    // leaves one sample beyond the last whole frame, which no file may contain.
    sound.start(1001);
    // The product wraps at 65536, so sample 67 is 65459 and sample 68 is 900. Neighbouring samples
    // differ, which lets shifted or missing bytes show in a comparison.
    for (uint32_t i = 0; i < sound.r.sampleCount; ++i)
      sound.sample(i) = static_cast<uint16_t>(i * 977u);
    convertOutput(sound.r, 22050, 1, true, true);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The 44 header bytes and the sample data lie in one block starting at imageBase, so a single
  // range covers a complete WAV file.
  std::vector<uint8_t> wholeImage() const {
    return {sound.r.imageBase, sound.r.imageBase + sound.r.dataBytes() + 44};
  }
  std::vector<uint8_t> rawData() const {
    return {sound.r.sampleData, sound.r.sampleData + sound.r.dataBytes()};
  }
  // The filter index counts from zero in the order the dialog lists its filters: 0 is WAV, 1 is
  // raw PCM.
  void answer(const fs::path& path, int filterIndex) {
    sink.fileAnswers.push_back(FileDialogResult{path.string(), filterIndex});
  }
  bool statusSaved() const {
    return std::find(sink.events.begin(), sink.events.end(), "status:Saved") != sink.events.end();
  }

  RecordingSink sink;
  OutputSound sound;
  fs::path folder;
};

TEST_F(SaveOutput, RefusedBeforeASoundExists) {
  // The fixture has already converted a sound, so the refusal here comes from the false argument
  // alone, and it comes before any dialog opens.
  EXPECT_FALSE(saveOutput(sound.r, false));
  EXPECT_EQ(
      sink.boxLines(),
      std::vector<std::string>{"Can't save|You must first generate a sound with the MAKE button"});
  EXPECT_TRUE(sink.dialogs.empty());
}

TEST_F(SaveOutput, CancelWritesNothing) {
  // No answer is queued, which the dialog reports as a cancel.
  EXPECT_FALSE(saveOutput(sound.r, true));

  ASSERT_EQ(sink.dialogs.size(), 1u);
  const FileDialogRequest& d = sink.dialogs[0];
  EXPECT_EQ(d.mode, FileDialogRequest::Mode::Save);
  EXPECT_EQ(d.caption, "Save Output As");
  ASSERT_EQ(d.filters.size(), 2u);
  EXPECT_EQ(d.filters[0].description, "Windows .WAV file (*.WAV)");
  EXPECT_EQ(d.filters[0].pattern, "*.WAV");
  EXPECT_EQ(d.filters[1].description, "Raw PCM (*.PCM)");
  EXPECT_EQ(d.filters[1].pattern, "*.PCM");
  EXPECT_EQ(d.initialName, "*.WAV");
  EXPECT_EQ(d.defaultExtension, "WAV");
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_FALSE(statusSaved());
  EXPECT_TRUE(folderEntries(folder).empty());
}

TEST_F(SaveOutput, ExtensionDecidesAndFilterServesNamesWithout) {
  ASSERT_EQ(sound.r.dataBytes(), 2000u);  // 500 whole frames of 4 bytes
  struct Case {
    const char* name;
    int filterIndex;
    bool raw;
  };
  // A .wav or .pcm extension in any letter case overrides the filter: mixed.Wav with filter 1 is
  // still a WAV file. The extension must match in full, so near.wavx falls back to filter 1 and is
  // written raw.
  const Case cases[] = {{"out.wav", 0, false},  {"OUT.PCM", 1, true},   {"mixed.Wav", 1, false},
                        {"mixed.pCm", 0, true}, {"noext", 0, false},    {"noext2", 1, true},
                        {"near.wavx", 1, true}, {"near.pcmx", 0, false}};
  for (const Case& c : cases) {
    // A new recorder for each case starts the wait counts at zero and keeps earlier events out of
    // the checks.
    RecordingSink local;
    local.fileAnswers.push_back(FileDialogResult{(folder / c.name).string(), c.filterIndex});

    EXPECT_TRUE(saveOutput(sound.r, true)) << c.name;

    const std::vector<uint8_t> written = fileBytes(folder / c.name);
    EXPECT_EQ(written.size(), c.raw ? 2000u : 2044u) << c.name;
    EXPECT_TRUE(written == (c.raw ? rawData() : wholeImage())) << c.name;
    EXPECT_TRUE(local.boxes.empty()) << c.name;
    EXPECT_EQ(local.events.back(), "status:Saved") << c.name;
    EXPECT_EQ(local.waitOnCount, 1) << c.name;
    EXPECT_EQ(local.waitOffCount, 1) << c.name;
  }
}

TEST_F(SaveOutput, WavFileHeaderMatchesTheImage) {
  answer(folder / "sound.wav", 0);
  ASSERT_TRUE(saveOutput(sound.r, true));
  const std::vector<uint8_t> written = fileBytes(folder / "sound.wav");
  ASSERT_EQ(written.size(), 2044u);
  EXPECT_TRUE(std::equal(written.begin(), written.begin() + 44, sound.r.imageBase));
  // In this header, offset 40 holds the length of the data in bytes and offset 24 the sample rate.
  EXPECT_EQ(getU32(written.data() + 40), 2000u);
  EXPECT_EQ(getU32(written.data() + 24), 22050u);
}

TEST_F(SaveOutput, UnwritableTargetsNameThePath) {
  struct Case {
    fs::path path;
    int error;
  };
  fs::create_directory(folder / "taken");
  // The first path lacks its parent folder and the second is itself a folder, so opening fails for
  // two different system reasons.
  const Case cases[] = {{folder / "missing" / "out.wav", ENOENT}, {folder / "taken", EISDIR}};
  for (const Case& c : cases) {
    RecordingSink local;
    local.fileAnswers.push_back(FileDialogResult{c.path.string(), 0});

    EXPECT_FALSE(saveOutput(sound.r, true)) << c.path;

    ASSERT_EQ(local.boxes.size(), 1u) << c.path;
    EXPECT_EQ(local.boxes[0].caption, "Can't save");
    EXPECT_EQ(local.boxes[0].flags, 0x2030u);
    EXPECT_NE(local.boxes[0].text.find(c.path.string()), std::string::npos) << local.boxes[0].text;
    EXPECT_NE(local.boxes[0].text.find(systemErrorText(c.error)), std::string::npos)
        << local.boxes[0].text;
    EXPECT_EQ(local.waitOnCount, local.waitOffCount);
    EXPECT_EQ(std::count(local.events.begin(), local.events.end(), "status:Saved"), 0);
  }
  EXPECT_TRUE(fs::is_directory(folder / "taken"));
  EXPECT_TRUE(fs::is_empty(folder / "taken"));
  EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"taken"});
}

TEST_F(SaveOutput, FailedWriteLeavesTheExistingFileIntact) {
  const fs::path target = folder / "keep.wav";
  {
    // The inner scope closes the stream, so the old contents are on disk before the save begins.
    std::ofstream out(target, std::ios::binary);
    out << "previous contents";
  }
  answer(target, 0);

  // A file-size limit below the image makes the write itself fail (EFBIG) after the file was
  // opened. Nothing may report in between: the limit holds for every file of the process.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  // Only the soft limit drops; the hard limit stays, so the process may raise it again. 64 bytes
  // is far below the 2044 of the image yet above the 17 of the old text, so writing straight over
  // the target would destroy it.
  small.rlim_cur = 64;
  // By default SIGXFSZ ends the process. It must be ignored before the limit applies, so that the
  // write returns an error instead.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = saveOutput(sound.r, true);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Can't save");
  EXPECT_NE(sink.boxes[0].text.find(target.string()), std::string::npos) << sink.boxes[0].text;
  EXPECT_NE(sink.boxes[0].text.find(systemErrorText(EFBIG)), std::string::npos)
      << sink.boxes[0].text;
  const std::vector<uint8_t> kept = fileBytes(target);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous contents");
  // A partly written temporary file left beside the target would show up here as a second entry.
  EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"keep.wav"});
  EXPECT_FALSE(statusSaved());
}

}  // namespace
}  // namespace quenor
