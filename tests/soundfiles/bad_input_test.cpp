// Bad sound files as an oscillator of a patch meets them: .OSC files and WAV files through Make's
// loading (patch/sound_files.h) into the HarmonicOscillator and the SampleOscillator, and a full
// disk under an oscillator-file save. Each case checks the box the user sees, the fallback the
// source plays (a sine, silence) and that nothing else happened: one box, the wait cursor off
// again.
//
// In the sanitizer configuration the tests run with an allocation limit (scripts/test.sh sets
// max_allocation_size_mb), so a declared data length of nearly 4 GiB that reached the allocator
// would abort the test instead of passing unnoticed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "engine/harmonic_oscillator.h"
#include "engine/sample_oscillator.h"
#include "patch/sound_files.h"
#include "soundfiles/file_io.h"
#include "soundfiles/oscillator_file.h"
#include "tests/soundfiles/sound_file_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::inChildWithin;
using testing::Outcome;
using testing::pcm16;
using testing::RecordingSink;
using testing::TempFolder;
using testing::waveBytes;
using testing::WaveSpec;

std::vector<uint16_t> tableOf(const HarmonicOscillator& osc) {
  const auto& t = osc.voice().table;
  return std::vector<uint16_t>(std::begin(t), std::end(t));
}
std::vector<uint16_t> tableFor(const HarmonicLevels& levels) {
  return tableOf(HarmonicOscillator(6000, FULL_GAIN, levels, false, false, false));
}

// The sound files lie in the folder of the current preset, as they do when a preset and its
// sounds travel together: the lookup beside the preset then finds the same name again.
class SoundFileBadInput : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) {
    return folder.write(name, bytes);
  }
  std::string presetPath() const { return folder.file("current.SYN"); }
  void restart() {
    sink.boxes.clear();
    sink.waitOnCount = sink.waitOffCount = 0;
  }

  HarmonicOscillator harmonic(const std::string& path) {
    return HarmonicOscillator(6000, FULL_GAIN, loadHarmonicLevels(path, presetPath()), false, false,
                              false);
  }
  SampleOscillator sampleSource(const std::string& path) {
    LoadedSamples loaded = loadSamples(path, presetPath());
    return SampleOscillator(std::move(loaded.samples), loaded.count, loaded.rate, 0, FULL_GAIN);
  }
  // The oscillator's first samples, or nothing when it is silent throughout.
  static std::vector<uint16_t> firstSamples(SampleOscillator& osc, int n) {
    std::vector<uint16_t> out;
    for (int i = 0; i < n; ++i) out.push_back(osc.tick(0));
    return out;
  }

  RecordingSink sink;
  TempFolder folder;
};

// ---- Oscillator files.

TEST_F(SoundFileBadInput, OscillatorFileLengthsAndTags) {
  const HarmonicLevels levels = {40, 0, 30, 0, 20, 0, 10};
  const Bytes valid = encodeOscillatorFile(levels);
  auto cut = [&](std::size_t n) { return Bytes(valid.begin(), valid.begin() + n); };
  auto withTag = [&](const char* tag) {
    Bytes b = valid;
    std::memcpy(b.data(), tag, 4);
    return b;
  };
  Bytes longer = valid;
  longer.insert(longer.end(), {'O', 'S', 'C', ' '});
  struct Row {
    const char* what;
    Bytes bytes;
    bool valid;
  };
  const Row rows[] = {
      {"0 bytes", {}, false},
      {"35 bytes", cut(35), false},
      {"36 bytes", valid, true},
      {"40 bytes: the first 36 count", longer, true},
      {"fourth tag byte not examined", withTag("OSCX"), true},
      {"wrong tag", withTag("OSX "), false},
      {"lower-case tag", withTag("osc "), false},
      {"a WAV file", waveBytes(WaveSpec{}), false},
  };
  const auto sine = tableFor({1});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    restart();
    const std::string path = write("design.osc", row.bytes);
    const HarmonicOscillator osc = harmonic(path);
    if (row.valid) {
      EXPECT_TRUE(sink.boxes.empty());
      EXPECT_EQ(tableOf(osc), tableFor(levels));
    } else {
      EXPECT_EQ(sink.boxLines(), std::vector<std::string>{"Error|" + path + ": invalid .OSC file"});
      EXPECT_EQ(sink.boxes[0].flags, box::ERROR_FLAGS);
      EXPECT_EQ(tableOf(osc), sine);
    }
  }
}

TEST_F(SoundFileBadInput, OscillatorFilesThatCannotBeOpened) {
  fs::create_directory(folder.path() / "folder.osc");
  struct Row {
    const char* what;
    std::string path;
    int error;
  };
  const Row rows[] = {
      {"missing", folder.file("missing.osc"), ENOENT},
      {"a folder", folder.file("folder.osc"), EISDIR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    restart();
    const HarmonicOscillator osc = harmonic(row.path);
    EXPECT_EQ(sink.boxLines(),
              std::vector<std::string>{"Error|" + row.path + ": " + systemErrorText(row.error)});
    EXPECT_EQ(tableOf(osc), tableFor({1}));
  }
}

// With no preset (or one in another folder) the lookup beside the preset fails with "No such
// file or directory"; the box still gives the reason the named path itself failed.
TEST_F(SoundFileBadInput, OscillatorFolderIsReportedAsAFolderWithoutAPreset) {
  const std::string path = folder.file("folder.osc");
  fs::create_directory(path);
  const HarmonicOscillator osc(6000, FULL_GAIN, loadHarmonicLevels(path, ""), false, false, false);
  EXPECT_EQ(sink.boxLines(), std::vector<std::string>{"Error|" + path + ": Is a directory"});
  EXPECT_EQ(tableOf(osc), tableFor({1}));
}

TEST_F(SoundFileBadInput, OscillatorFileWithoutReadPermission) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "running as root: permission bits do not stop root from reading a file";
  const std::string path = write("locked.osc", encodeOscillatorFile({0, 1}));
  fs::permissions(path, fs::perms::none);
  const HarmonicOscillator osc = harmonic(path);
  EXPECT_EQ(sink.boxLines(), std::vector<std::string>{"Error|" + path + ": Permission denied"});
  EXPECT_EQ(tableOf(osc), tableFor({1}));
}

// An .OSC name that is a FIFO with no writer: read without waiting, it has nothing to read
// from, which the box says with the system's text.
TEST_F(SoundFileBadInput, OscillatorFifoIsReadWithoutWaiting) {
  const std::string pipe = folder.file("pipe.osc");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const Outcome outcome = inChildWithin(10, [&] {
    const HarmonicOscillator osc = harmonic(pipe);
    return sink.boxLines() ==
               std::vector<std::string>{"Error|" + pipe + ": " + systemErrorText(ENXIO)} &&
           tableOf(osc) == tableFor({1});
  });
  EXPECT_EQ(outcome, Outcome::Passed) << (outcome == Outcome::Hung ? "the read waited" : "");
}

// A full disk under the designer's Save: the previous design stays and the error is EFBIG.
TEST_F(SoundFileBadInput, FullDiskKeepsThePreviousOscillatorFile) {
  const Bytes previous = encodeOscillatorFile({1, 2, 3});
  const std::string path = write("kept.osc", previous);

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 16;  // the file has 36 bytes
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int error = 0;
  const bool written = writeOscillatorFile(path, {9, 9, 9}, error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(error, EFBIG);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), previous);
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    entries.push_back(entry.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"kept.osc"}) << "no temporary file is left";
}

// ---- WAV files.

// 16-bit stereo with an 18-byte fmt chunk and a LIST chunk before the data: every part of the
// header walk. Eight frames; sample k of the mono result is (left >> 1) + (right >> 1).
WaveSpec walkedWave() {
  WaveSpec s;
  s.channels = 2;
  s.blockAlign = 4;
  s.rate = 22050;
  s.fmtExtra = 2;
  s.listChunk = true;
  s.data = pcm16({0, 0, 1000, 3000, 32767, 32767, -32768, -32768, 5, 7, -5, -7, 300, 400, 1, 2});
  return s;
}

TEST_F(SoundFileBadInput, WaveFileCutAtEveryLengthIsRefusedUntilItIsWhole) {
  const Bytes whole = waveBytes(walkedWave());
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    restart();
    const std::string path =
        write("cut.wav", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
    SampleOscillator osc = sampleSource(path);
    EXPECT_EQ(sink.waitOnCount, sink.waitOffCount);
    if (length < whole.size()) {
      EXPECT_EQ(sink.boxLines(), std::vector<std::string>{"Error|Unable to load .WAV " + path});
      EXPECT_EQ(osc.count(), 0u);
      EXPECT_EQ(osc.baseIncrement(), 0.0);
      EXPECT_EQ(firstSamples(osc, 3), std::vector<uint16_t>(3, 32768));
    } else {
      EXPECT_TRUE(sink.boxes.empty());
      EXPECT_EQ(osc.count(), 8u);
      EXPECT_EQ(osc.baseIncrement(), 0.5);
      // Frames 0 and 1 mix to 16383 + 16383 and (33767 >> 1) + (35767 >> 1) = 34766; at half
      // speed the second tick lies half-way between them.
      EXPECT_EQ(firstSamples(osc, 3), (std::vector<uint16_t>{32766, 33766, 34766}));
    }
  }
}

TEST_F(SoundFileBadInput, WaveHeadersThatAreRefused) {
  auto layout = [](uint16_t channels, uint16_t blockAlign, uint16_t bits) {
    WaveSpec s;
    s.channels = channels;
    s.blockAlign = blockAlign;
    s.bits = bits;
    s.data = Bytes(48, 0x40);
    return s;
  };
  auto bytesOf = [](WaveSpec s, int64_t declared) {
    s.declaredLength = declared;
    return waveBytes(s);
  };
  auto renamed = [](Bytes b, const char* from, const char* to) {
    const std::string text(b.begin(), b.end());
    const auto at = text.find(from);
    std::memcpy(b.data() + at, to, 4);
    return b;
  };
  const Bytes mono16 = waveBytes(layout(1, 2, 16));
  struct Row {
    const char* what;
    Bytes bytes;
  };
  const Row rows[] = {
      {"no data tag", renamed(mono16, "data", "dat ")},
      {"no fmt tag", renamed(mono16, "fmt ", "fmt_")},
      {"no WAVE tag", renamed(mono16, "WAVE", "WAVF")},
      {"data length 0xFFFFFFF0", bytesOf(layout(1, 2, 16), 0xFFFFFFF0)},
      {"data length one beyond the file", bytesOf(layout(1, 2, 16), 49)},
      {"nBlockAlign 3 (24-bit mono)", waveBytes(layout(1, 3, 24))},
      {"nBlockAlign 6 (24-bit stereo)", waveBytes(layout(2, 6, 24))},
      {"0 channels", waveBytes(layout(0, 2, 16))},
      {"nBlockAlign 4 with 1 channel", waveBytes(layout(1, 4, 32))},
      {"nBlockAlign 0", waveBytes(layout(1, 0, 16))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    restart();
    const std::string path = write("bad.wav", row.bytes);
    SampleOscillator osc = sampleSource(path);
    EXPECT_EQ(sink.boxLines(), std::vector<std::string>{"Error|Unable to load .WAV " + path});
    EXPECT_EQ(sink.boxes[0].flags, box::ERROR_FLAGS);
    EXPECT_EQ(sink.waitOnCount, sink.waitOffCount);
    EXPECT_EQ(osc.count(), 0u);
    EXPECT_EQ(osc.baseIncrement(), 0.0);
    EXPECT_EQ(firstSamples(osc, 3), std::vector<uint16_t>(3, 32768));
  }
}

TEST_F(SoundFileBadInput, WaveFilesThatCannotBeOpened) {
  fs::create_directory(folder.path() / "folder.wav");
  const std::string rows[] = {folder.file("missing.wav"), folder.file("folder.wav"),
                              folder.file("none/x.wav")};
  for (const std::string& path : rows) {
    SCOPED_TRACE(path);
    restart();
    SampleOscillator osc = sampleSource(path);
    EXPECT_EQ(sink.boxLines(), std::vector<std::string>{"Error|Unable to load .WAV " + path});
    EXPECT_EQ(sink.waitOnCount, sink.waitOffCount);
    EXPECT_EQ(firstSamples(osc, 2), std::vector<uint16_t>(2, 32768));
  }
}

TEST_F(SoundFileBadInput, WaveFileWithoutReadPermission) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "running as root: permission bits do not stop root from reading a file";
  WaveSpec s;
  s.data = pcm16({1, 2, 3});
  const std::string path = write("locked.wav", waveBytes(s));
  fs::permissions(path, fs::perms::none);
  SampleOscillator osc = sampleSource(path);
  EXPECT_EQ(sink.boxLines(), std::vector<std::string>{"Error|Unable to load .WAV " + path});
  EXPECT_EQ(osc.count(), 0u);
}

// A .WAV name that is a FIFO with no writer: a blocking open would wait for a writer that never
// comes and hang the Make. Only regular files are read; a hang is reported after 10 s.
TEST_F(SoundFileBadInput, WaveFifoIsRefusedWithoutWaiting) {
  const std::string pipe = folder.file("pipe.wav");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const Outcome outcome = inChildWithin(10, [&] {
    SampleOscillator osc = sampleSource(pipe);
    return sink.boxLines() == std::vector<std::string>{"Error|Unable to load .WAV " + pipe} &&
           osc.count() == 0;
  });
  EXPECT_EQ(outcome, Outcome::Passed) << (outcome == Outcome::Hung ? "the load waited" : "");
}

}  // namespace
}  // namespace quenor
