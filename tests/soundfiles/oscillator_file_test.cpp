/*
 * Checks the oscillator file format: a tag whose first three bytes must be OSC, then sixteen
 * signed 16-bit levels, low byte first, 36 bytes in all. Most tests go through real files in a
 * temporary folder and check status, error number and levels together; encodeOscillatorFile and
 * parseOscillatorFile are also checked on bytes alone. fileBytes and expectedLevels hold the same
 * level pattern, so they must change together.
 */
#include "soundfiles/oscillator_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "base/byte_io.h"
#include "tests/soundfiles/sound_file_fixtures.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

class OscillatorFileTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return folder_.write(name, bytes);
  }
  std::string file(const std::string& name) const { return folder_.file(name); }

  // GoogleTest builds a new fixture for each test, so files from one test are not seen by another.
  testing::TempFolder folder_;
};

// "OSC" + any fourth byte + 16 levels 1, -2, 3, ... , and extra bytes after.
std::vector<uint8_t> fileBytes(char fourth, std::size_t extra = 0) {
  std::vector<uint8_t> bytes = {'O', 'S', 'C', static_cast<uint8_t>(fourth)};
  ByteWriter w(bytes);
  for (int i = 0; i < 16; ++i) w.s16(static_cast<int16_t>(i % 2 ? -(i + 1) : i + 1));
  bytes.insert(bytes.end(), extra, 'Z');
  return bytes;
}

HarmonicLevels expectedLevels() {
  HarmonicLevels l{};
  for (int i = 0; i < 16; ++i) l[i] = static_cast<int16_t>(i % 2 ? -(i + 1) : i + 1);
  return l;
}

TEST_F(OscillatorFileTest, RoundTripIsExactAndThirtySixBytes) {
  const HarmonicLevels levels = {99, 0, 50, -1, 32767, -32768, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000};
  const std::string path = file("round.osc");
  // Starting at -1 makes the later check for 0 prove that the call sets err on success.
  int err = -1;
  ASSERT_TRUE(writeOscillatorFile(path, levels, err));
  EXPECT_EQ(err, 0);
  EXPECT_EQ(fs::file_size(path), 36u);

  const std::vector<uint8_t> bytes = encodeOscillatorFile(levels);
  ASSERT_EQ(bytes.size(), 36u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OSC ");
  EXPECT_EQ(bytes[4], 99);  // little-endian, harmonic 1 first
  EXPECT_EQ(bytes[5], 0);
  // Harmonic 5 has index 4, so it starts at 4 + 2 * 4 = 12; 32767 is 0x7FFF, stored as FF 7F.
  EXPECT_EQ(bytes[12], 0xFF);  // 32767 at harmonic 5
  EXPECT_EQ(bytes[13], 0x7F);

  HarmonicLevels back{};
  EXPECT_EQ(readOscillatorFile(path, back, err), OscillatorFileStatus::Ok);
  EXPECT_EQ(back, levels);
}

TEST_F(OscillatorFileTest, ValidityRule) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool valid;
  };
  std::vector<uint8_t> shortFile = fileBytes(' ');
  shortFile.pop_back();
  std::vector<uint8_t> wrongTag = fileBytes(' ');
  wrongTag[2] = 'D';
  std::vector<uint8_t> lowerCase = fileBytes(' ');
  lowerCase[0] = 'o';
  const Case cases[] = {
      {"blank fourth byte", fileBytes(' '), true},
      {"OSCX", fileBytes('X'), true},
      {"40 bytes", fileBytes(' ', 4), true},
      {"35 bytes", shortFile, false},
      {"OSD", wrongTag, false},
      {"lower-case tag", lowerCase, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    const auto parsed = parseOscillatorFile(c.bytes);
    EXPECT_EQ(parsed.has_value(), c.valid) << c.name;
    if (parsed) {
      EXPECT_EQ(*parsed, expectedLevels()) << c.name;
    }

    // Sets the first level to 7 and the others to 0, a mark that a refused file must leave
    // untouched.
    HarmonicLevels levels{7};
    int err = -1;
    const auto status = readOscillatorFile(write("f.osc", c.bytes), levels, err);
    EXPECT_EQ(status, c.valid ? OscillatorFileStatus::Ok : OscillatorFileStatus::Invalid) << c.name;
    // An invalid file was still opened and read, so err is 0 and only the status tells it from a
    // good one.
    EXPECT_EQ(err, 0) << c.name;
    EXPECT_EQ(levels, c.valid ? expectedLevels() : HarmonicLevels{7}) << c.name;
  }
}

TEST_F(OscillatorFileTest, OutOfRangeLevelsAreReadAsTheyAre) {
  std::vector<uint8_t> bytes;
  ByteWriter w(bytes);
  w.text("OSC ");
  // Both ends of the int16_t range must come back without clamping.
  const HarmonicLevels stored = {-32768, 32767, -1, 100, 5000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -99};
  for (int16_t l : stored) w.s16(l);
  HarmonicLevels levels{};
  int err = 0;
  ASSERT_EQ(readOscillatorFile(write("odd.osc", bytes), levels, err), OscillatorFileStatus::Ok);
  EXPECT_EQ(levels, stored);
}

TEST_F(OscillatorFileTest, MissingFileIsCannotOpenWithItsReason) {
  HarmonicLevels levels{3};
  int err = 0;
  EXPECT_EQ(readOscillatorFile(file("absent.osc"), levels, err), OscillatorFileStatus::CannotOpen);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(levels, HarmonicLevels{3});
}

TEST_F(OscillatorFileTest, WriteIntoMissingFolderFailsWithReason) {
  int err = 0;
  EXPECT_FALSE(writeOscillatorFile(file("no/x.osc"), HarmonicLevels{}, err));
  EXPECT_EQ(err, ENOENT);
}

TEST_F(OscillatorFileTest, WriteReplacesExistingFile) {
  // The old file is longer than 36 bytes on purpose. The reader accepts extra bytes, so only the
  // size check would notice a leftover tail.
  const std::string path = write("old.osc", std::vector<uint8_t>(100, 'A'));
  int err = 0;
  const HarmonicLevels levels = {1, 2, 3};
  ASSERT_TRUE(writeOscillatorFile(path, levels, err));
  EXPECT_EQ(fs::file_size(path), 36u);
  HarmonicLevels back{};
  EXPECT_EQ(readOscillatorFile(path, back, err), OscillatorFileStatus::Ok);
  EXPECT_EQ(back, levels);
}

}  // namespace
}  // namespace quenor
