// Bad preset files and failing preset saves. Each case checks the box the user sees and that
// nothing else changed: the Patch holds exactly what the file delivered (readPreset's rules),
// the preset path and caption stay, no Make runs after a refused or short load, and a save that
// fails leaves the previous file as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/ids.h"
#include "patch/preset_file.h"
#include "patch/synth.h"
#include "soundfiles/file_io.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testing::inChildWithin;
using testing::Outcome;

Bytes readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void writeAll(const fs::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A Patch whose every field differs from a fresh one's, all oscillators and the LFO muted (each
// with its own non-zero mute word) so that a complete load makes a quick sound without boxes.
Patch distinctPatch() {
  Patch p;
  for (int k = 0; k < 4; ++k) {
    OscillatorSettings& o = p.oscillators[k];
    o.lfoDepth = static_cast<int16_t>(100 + k);
    o.pulseWidth = static_cast<int16_t>(20 + k);
    o.frequency = static_cast<int16_t>(-300 - k);
    o.amplitude = static_cast<uint16_t>(200 - k);
    o.envDepth = static_cast<int16_t>(-50 - k);
    o.mute = static_cast<int16_t>(2 + k);
    o.octaveUp = 1;
    o.twoOctavesUp = 1;
    o.detune = 1;
    o.waveform = wave::PULSE;
    o.setPath("SOUNDS/OSC" + std::to_string(k) + ".WAV");
  }
  for (int e = 0; e < 3; ++e) {
    EnvelopeSettings& env = p.envelopes[e];
    env.time = {11, 21, 31, 41, 51};
    env.level = {201, 101, 51, 21, 1};
    env.likeAmp = static_cast<int16_t>(e == 0 ? 1 : 0);
  }
  p.filter = FilterSettings{99, -27, 128, 60, 10, 33, 44};
  p.baseNote = 60;
  p.outputRate = rate::HZ_11025;
  p.stereo = 0;
  p.sixteenBit = 1;
  p.filterPosition = filterpos::POST;
  p.reserved = 7;
  p.effect = effect::ECHO;
  p.boostAmp = 1;
  p.lengthX2 = 1;
  p.optimiseAmp = 0;
  return p;
}

// The preset image of distinctPatch with the given version words, cut or padded to size.
Bytes presetImage(int16_t major, int16_t minor, std::size_t size = PRESET_FILE_BYTES) {
  Bytes b = encodePreset(distinctPatch());
  putU16(&b[5], static_cast<uint16_t>(major));
  putU16(&b[7], static_cast<uint16_t>(minor));
  b.resize(size, 0xA5);
  return b;
}

struct ReplacedLog : PatchObserver {
  std::vector<bool> seen;
  void changed(bool whole, const Patch&) override { seen.push_back(whole); }
};

// A file-size limit for the whole process, as a full disk: writes beyond `bytes` fail with EFBIG
// (SIGXFSZ ignored). Both are restored on destruction.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    struct rlimit small = saved_;
    small.rlim_cur = bytes;
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool active() const { return active_; }

 private:
  struct rlimit saved_ {};
  void (*previousHandler_)(int) = SIG_DFL;
  bool active_ = false;
};

class PresetBadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    patch.presetPath = PREVIOUS_PATH;
    patch.changedSinceMake = 1;
    patch.setObserver(&replacedLog);
    start = patch;
  }

  // Loads bytes from in.syn, starting from the same Patch and a clean record every time.
  bool load(const Bytes& bytes) {
    restart();
    writeAll(file, bytes);
    return synth.loadPreset(file);
  }
  void restart() {
    patch = start;
    synth.soundMade = false;
    sink.boxes.clear();
    sink.captions.clear();
    sink.waves[0].clear();
    replacedLog.seen.clear();
  }
  std::vector<std::string> boxes() const { return sink.boxLines(); }

  static constexpr const char* PREVIOUS_PATH = "/presets/previous.syn";
  testing::RecordingSink sink;
  testing::TempDir dir;
  std::unique_ptr<SampleBuffer> buffer = std::make_unique<SampleBuffer>();
  Synth synth{buffer->bytes()};
  Patch& patch = synth.patch;
  ReplacedLog replacedLog;
  Patch start;
  const std::string file = (dir / "in.syn").string();
  // The box of a file that ends early: no system error was recorded, so none is shown.
  const std::string truncated = "Error|File " + file + " is truncated.";
};

// Nothing but the short-read box: the Patch keeps what arrived, the rest of the program state
// stays as it was.
TEST_F(PresetBadInput, CutAtEveryLengthKeepsWhatArrivedAndShowsTheShortReadBox) {
  const Bytes image = presetImage(1, 2);
  const auto startBlock = start.encodeRecordBlock();
  for (std::size_t length = 0; length < PRESET_FILE_BYTES; ++length) {
    SCOPED_TRACE(length);
    const Bytes cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
    Patch expected = start;
    const PresetRead oracle = readPreset(cut, expected).result;
    ASSERT_EQ(oracle, length < 9 ? PresetRead::ShortHeader : PresetRead::ShortBody);

    EXPECT_FALSE(load(cut));
    EXPECT_EQ(boxes(), std::vector<std::string>{truncated});
    EXPECT_EQ(encodePreset(patch), encodePreset(expected));
    if (length >= 9 && length <= 9 + RECORD_BLOCK_BYTES) {
      // The record block: the file's bytes as far as they go, the previous ones after them.
      const std::size_t got = length - 9;
      const auto block = patch.encodeRecordBlock();
      EXPECT_TRUE(std::equal(block.begin(), block.begin() + got, image.begin() + 9));
      EXPECT_TRUE(std::equal(block.begin() + got, block.end(), startBlock.begin() + got));
    }
    EXPECT_EQ(replacedLog.seen, length < 9 ? std::vector<bool>{} : std::vector<bool>{false});
    EXPECT_EQ(patch.presetPath, PREVIOUS_PATH);
    EXPECT_EQ(patch.changedSinceMake, 1);
    EXPECT_TRUE(sink.captions.empty());
    EXPECT_FALSE(synth.soundMade);
    EXPECT_TRUE(sink.waves[0].empty()) << "no Make after a short read";
  }
}

TEST_F(PresetBadInput, RefusedFilesChangeNothing) {
  struct Row {
    const char* what;
    Bytes bytes;
    std::string box;
  };
  const std::string wrongType = "Error|File " + file + " is not correct type, or is corrupt.";
  std::vector<Row> rows;
  for (std::size_t i = 0; i < 5; ++i) {
    Bytes b = presetImage(1, 2);
    b[i] ^= 0x20;  // "sYNTH", "SyNTH", ...
    rows.push_back({"magic byte changed", b, wrongType});
  }
  Bytes wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  rows.push_back({"a WAV file", wave, wrongType});
  rows.push_back({"1.3", presetImage(1, 3), "Error|File is from a later version of Quenor, (1.3)"});
  rows.push_back({"2.0", presetImage(2, 0), "Error|File is from a later version of Quenor, (2.0)"});
  rows.push_back({"2.2", presetImage(2, 2), "Error|File is from a later version of Quenor, (2.2)"});
  rows.push_back({"1.32767", presetImage(1, 32767),
                  "Error|File is from a later version of Quenor, (1.32767)"});
  rows.push_back({"32767.0, header only", presetImage(32767, 0, 9),
                  "Error|File is from a later version of Quenor, (32767.0)"});
  const Bytes before = encodePreset(start);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(load(row.bytes));
    EXPECT_EQ(boxes(), std::vector<std::string>{row.box});
    EXPECT_EQ(encodePreset(patch), before);
    EXPECT_TRUE(replacedLog.seen.empty());
    EXPECT_EQ(patch.presetPath, PREVIOUS_PATH);
    EXPECT_TRUE(sink.captions.empty());
    EXPECT_FALSE(synth.soundMade);
  }
}

// The version words decide how many words follow the record block; bytes after them are
// ignored. Negative versions count as earlier ones.
TEST_F(PresetBadInput, OlderVersionsLoadAtTheirOwnLengths) {
  struct Row {
    int16_t major, minor;
    std::size_t size;
    bool loads;
    int16_t boost, x2, opt;
  };
  const Row rows[] = {
      {1, 0, 983, true, 0, 0, 1},  {1, 0, 982, false, 0, 0, 0},
      {1, 0, 989, true, 0, 0, 1},  {1, 1, 987, true, 1, 1, 1},
      {1, 1, 986, false, 0, 0, 0}, {1, 1, 985, false, 0, 0, 0},
      {1, 1, 989, true, 1, 1, 1},  {1, 2, 987, false, 0, 0, 0},
      {1, 2, 989, true, 1, 1, 0},  {1, 2, 1500, true, 1, 1, 0},
      {0, 2, 989, true, 1, 1, 0},  {-1, 2, 989, true, 1, 1, 0},
      {1, -1, 983, true, 0, 0, 1}, {-32768, -32768, 983, true, 0, 0, 1},
  };
  const Patch source = distinctPatch();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.major) + "." + std::to_string(row.minor) + ", " +
                 std::to_string(row.size) + " bytes");
    const bool loaded = load(presetImage(row.major, row.minor, row.size));
    EXPECT_EQ(loaded, row.loads);
    if (!row.loads) {
      EXPECT_EQ(boxes(), std::vector<std::string>{truncated});
      EXPECT_EQ(patch.presetPath, PREVIOUS_PATH);
      EXPECT_FALSE(synth.soundMade);
      continue;
    }
    EXPECT_TRUE(boxes().empty()) << boxes().front();
    EXPECT_EQ(patch.boostAmp, row.boost);
    EXPECT_EQ(patch.lengthX2, row.x2);
    EXPECT_EQ(patch.optimiseAmp, row.opt);
    EXPECT_EQ(patch.effect, source.effect);
    EXPECT_EQ(patch.encodeRecordBlock(), source.encodeRecordBlock());
    // The output words of a preset are not the Patch's.
    EXPECT_EQ(patch.outputRate, start.outputRate);
    EXPECT_EQ(patch.stereo, start.stereo);
    EXPECT_EQ(patch.sixteenBit, start.sixteenBit);
    EXPECT_EQ(patch.presetPath, file);
    EXPECT_EQ(replacedLog.seen, std::vector<bool>{true});
    EXPECT_TRUE(synth.soundMade);
  }
}

// 200 path bytes without a NUL keep 199 characters. Here they end in ".WAVX", so the kept name
// ends in "WAV": Make looks for that file, and its box shows as much of the name as a box holds.
TEST_F(PresetBadInput, FilePathWithoutATerminatorKeeps199Characters) {
  Patch source = distinctPatch();
  OscillatorSettings& o = source.oscillators[0];
  o.mute = 0;
  o.waveform = wave::FILE;
  const std::string stored = std::string(195, 'A') + ".WAVX";
  std::copy(stored.begin(), stored.end(), o.filePath.begin());
  Bytes image = encodePreset(source);

  ASSERT_TRUE(load(image));
  const std::string kept = stored.substr(0, 199);
  EXPECT_EQ(patch.oscillators[0].path(), kept);
  EXPECT_EQ(patch.oscillators[0].filePath[199], '\0');
  const std::string box = "Unable to load .WAV " + kept;
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error|" + box});

  // Saved again, the file differs from the one loaded only in that last path byte.
  const Bytes again = encodePreset(patch);
  Bytes expected = image;
  expected[9 + 20 + 199] = 0;
  putU16(&expected[971], static_cast<uint16_t>(start.outputRate));
  putU16(&expected[973], static_cast<uint16_t>(start.stereo));
  putU16(&expected[975], static_cast<uint16_t>(start.sixteenBit));
  EXPECT_EQ(again, expected);
}

TEST_F(PresetBadInput, PathsThatCannotBeReadShowTheSystemError) {
  struct Row {
    const char* what;
    std::string path;
    int error;
  };
  const fs::path folder = dir / "folder.syn";
  fs::create_directory(folder);
  const Row rows[] = {
      {"missing", (dir / "missing.syn").string(), ENOENT},
      {"in a missing folder", (dir / "none" / "x.syn").string(), ENOENT},
      {"a folder", folder.string(), EISDIR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    restart();
    EXPECT_FALSE(synth.loadPreset(row.path));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error|" + systemErrorText(row.error) +
                                                " opening " + row.path});
    EXPECT_EQ(encodePreset(patch), encodePreset(start));
    EXPECT_TRUE(replacedLog.seen.empty());
    EXPECT_EQ(patch.presetPath, PREVIOUS_PATH);
    EXPECT_FALSE(synth.soundMade);
  }
}

TEST_F(PresetBadInput, FileWithoutReadPermission) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "running as root: permission bits do not stop root from reading a file";
  writeAll(file, presetImage(1, 2));
  fs::permissions(file, fs::perms::none);
  restart();
  EXPECT_FALSE(synth.loadPreset(file));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error|Permission denied opening " + file});
  EXPECT_EQ(encodePreset(patch), encodePreset(start));
  EXPECT_EQ(patch.presetPath, PREVIOUS_PATH);
}

// A preset name that is a FIFO with no writer: the load must not wait for one, and says that
// nothing is there to read from (as a write to a FIFO without a reader says), not that a file
// was cut short.
TEST_F(PresetBadInput, FifoIsReadWithoutWaiting) {
  const std::string pipe = (dir / "pipe.syn").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  restart();
  const Outcome outcome = inChildWithin(10, [&] {
    return !synth.loadPreset(pipe) &&
           boxes() ==
               std::vector<std::string>{"Error|" + systemErrorText(ENXIO) + " opening " + pipe} &&
           patch.presetPath == PREVIOUS_PATH && !synth.soundMade;
  });
  EXPECT_EQ(outcome, Outcome::Passed) << (outcome == Outcome::Hung ? "the load waited" : "");
}

// A full disk under a preset save: the previous file stays, the box names the path, and the
// Patch still counts as unsaved.
TEST_F(PresetBadInput, FullDiskKeepsThePreviousPreset) {
  ASSERT_TRUE(synth.make());
  const fs::path target = dir / "kept.syn";
  const Bytes previous = presetImage(1, 1, 987);
  writeAll(target, previous);
  patch.unsavedChanges = 1;
  sink.boxes.clear();
  sink.fileAnswers.push_back(FileDialogResult{target.string(), 0});
  const std::string pathBefore = patch.presetPath;

  bool saved = true;
  {
    FileSizeLimit limit(64);
    ASSERT_TRUE(limit.active());
    saved = synth.savePreset();
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error|" + systemErrorText(EFBIG) + " writing " +
                                              target.string()});
  EXPECT_EQ(readAll(target), previous);
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    entries.push_back(entry.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"kept.syn"}) << "no temporary file is left";
  EXPECT_EQ(patch.unsavedChanges, 1);
  EXPECT_NE(statusText(), "Saved");
  EXPECT_EQ(patch.presetPath, pathBefore) << "the path changes only once the file is written";
}

}  // namespace
}  // namespace quenor
