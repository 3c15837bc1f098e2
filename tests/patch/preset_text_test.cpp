// The preset text: every byte comes back, the text stays short, and each way a text can be wrong
// is told apart.
#include "patch/preset_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "patch/patch.h"
#include "patch/preset_file.h"
#include "patch/randomize.h"

namespace quenor {
namespace {

// Uses EXPECT and not ASSERT because an ASSERT can return only from a function without a result.
// After a failure the caller goes on with the bytes it got.
std::vector<uint8_t> back(const std::string& text) {
  const PresetTextReading r = readPresetText(text);
  EXPECT_EQ(r.problem, PresetTextProblem::None) << text;
  return r.bytes;
}

TEST(PresetText, EveryByteComesBack) {
  // Zeros get the most attention because long runs of them are what keeps a text short. Runs of
  // 256 and 257 lie just past 255, the largest value of a byte, and the last case is the longest
  // input allowed.
  std::vector<std::vector<uint8_t>> cases = {{},
                                             {0},
                                             {0, 0},
                                             {1},
                                             {255, 0, 255},
                                             std::vector<uint8_t>(256, 0),
                                             std::vector<uint8_t>(257, 0),
                                             std::vector<uint8_t>(PRESET_TEXT_MAX_BYTES, 0)};
  Dice dice(7);
  for (int n : {1, 2, 3, 4, 5, 100, 989, 4000}) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(n));
    // About half the bytes are zero, which mixes short runs with other values. The fixed seed
    // gives the same cases on each run.
    for (auto& b : bytes) b = static_cast<uint8_t>(dice.chance(50) ? 0 : dice.between(0, 255));
    cases.push_back(bytes);
  }
  for (const auto& bytes : cases) {
    const std::string text = presetText(bytes);
    EXPECT_EQ(text.rfind("quenor:1:", 0), 0u);
    // The search starts at 9, behind the prefix. The 64 characters are those of URL-safe base64,
    // so a text holds no plus sign, slash or padding.
    EXPECT_EQ(text.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 9),
              std::string::npos);
    EXPECT_EQ(back(text), bytes) << bytes.size() << " bytes";
    // Blanks and line ends around a pasted text are no part of it.
    EXPECT_EQ(back("  \n" + text + "\r\n"), bytes);
  }
}

TEST(PresetText, APresetsTextIsAFewHundredCharacters) {
  Patch patch;
  Dice dice(3);
  randomizePatch(patch, SoundKind::Explosion, dice, PatchLocks());
  const auto bytes = encodePreset(patch);
  ASSERT_EQ(bytes.size(), PRESET_FILE_BYTES);
  const std::string text = presetText(bytes);
  // At six bits a character, 989 bytes alone would take 1319 characters, so the limit can be met
  // only if the runs of zeros are packed.
  EXPECT_LT(text.size(), 400u) << text;
  EXPECT_EQ(back(text), bytes);
}

TEST(PresetText, EachWrongTextSaysWhatIsWrong) {
  const std::string good = presetText(encodePreset(Patch()));
  struct Case {
    std::string text;
    PresetTextProblem problem;
    std::size_t position;
  };
  // The position counts in the text as given and is compared only for BadCharacter; elsewhere the
  // 0 is a filler. In the row with a leading blank, 12 good characters follow it, so the first
  // byte of the two-byte letter is at 13. A blank inside the text is an error, although blanks
  // around it are dropped.
  const Case cases[] = {
      {"", PresetTextProblem::WrongPrefix, 0},
      {"quenor", PresetTextProblem::WrongPrefix, 0},
      {"quenor1:" + good.substr(9), PresetTextProblem::WrongPrefix, 0},
      {"quenor::" + good.substr(9), PresetTextProblem::WrongPrefix, 0},
      {"quenor:01:" + good.substr(9), PresetTextProblem::WrongPrefix, 0},
      {"quenor:0:" + good.substr(9), PresetTextProblem::WrongPrefix, 0},
      {"QUENOR:1:" + good.substr(9), PresetTextProblem::WrongPrefix, 0},
      {"quenor:2:" + good.substr(9), PresetTextProblem::LaterVersion, 0},
      {"quenor:10:", PresetTextProblem::LaterVersion, 0},
      {good.substr(0, 12) + "=" + good.substr(13), PresetTextProblem::BadCharacter, 12},
      {good.substr(0, 12) + "/" + good.substr(13), PresetTextProblem::BadCharacter, 12},
      {good.substr(0, 12) + " " + good.substr(12), PresetTextProblem::BadCharacter, 12},
      {std::string(1, ' ').append(good, 0, 12).append("\xC3\xA9"), PresetTextProblem::BadCharacter,
       13},
      {good + "=", PresetTextProblem::BadCharacter, good.size()},
      {good.substr(0, good.size() - 1), PresetTextProblem::WrongLength, 0},
      {good.substr(0, good.size() - 4), PresetTextProblem::WrongLength, 0},
      {good + "A", PresetTextProblem::WrongLength, 0},
      {good + "AAAA", PresetTextProblem::WrongLength, 0},
      {"quenor:1:", PresetTextProblem::WrongLength, 0},
      {"quenor:1:AAE", PresetTextProblem::WrongLength, 0},  // says 256 bytes, holds none
      // "quenor:1:AQAB" is the byte 1 and ends on a byte; "quenor:1:AgABAQ" is 1, 1 with four
      // bits left over, which must be clear.
      {"quenor:1:AQABA", PresetTextProblem::WrongLength, 0},
      {"quenor:1:AgABAR", PresetTextProblem::WrongLength, 0},
  };
  // The characters AQAB decode to the bytes 1, 0, 1: a length of 1 in two bytes, low byte first,
  // and then the data. AgABAQ gives 2, 0, 1, 1 in the same way. By that rule AAE above is 0, 1, a
  // length of 256 with no data behind it.
  EXPECT_EQ(readPresetText("quenor:1:AQAB").bytes, std::vector<uint8_t>{1});
  EXPECT_EQ(readPresetText("quenor:1:AgABAQ").bytes, (std::vector<uint8_t>{1, 1}));
  for (const Case& c : cases) {
    const PresetTextReading r = readPresetText(c.text);
    EXPECT_EQ(r.problem, c.problem) << c.text;
    // A refused text yields no bytes at all, even when much of it could be decoded, so a caller
    // can't take up half a preset.
    EXPECT_TRUE(r.bytes.empty()) << c.text;
    if (c.problem == PresetTextProblem::BadCharacter) {
      EXPECT_EQ(r.position, c.position) << c.text;
    }
    EXPECT_FALSE(presetTextProblemText(r).empty());
  }
  // The version is judged before the rest of the text, so the message names the prefix that was
  // found and not the one letter behind it.
  EXPECT_EQ(presetTextProblemText(readPresetText("quenor:7:x")),
            "the preset text is from a later version of Quenor (quenor:7:)");
}

}  // namespace
}  // namespace quenor
