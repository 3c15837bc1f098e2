// The parameter table as the C interface gives it, the shown value texts, and preset texts.
#include <set>

#include "tests/api/api_support.h"

namespace quenor::api_testing {
namespace {

TEST(ApiParameters, EveryParameterHasAKeyOfItsOwnThatFindsIt) {
  const int count = quenor_parameter_count();
  // Fatal on purpose: with a count of 0 the loop below would check no row at all.
  ASSERT_GT(count, 0);
  std::set<std::string> keys;
  for (int i = 0; i < count; ++i) {
    const quenor_parameter* p = quenor_parameter_at(i);
    ASSERT_NE(p, nullptr);
    // insert().second is false for a key already in the set, so a repeated key fails here, and the
    // next check makes sure the key leads back to the row it was read from.
    EXPECT_TRUE(keys.insert(p->key).second) << p->key;
    EXPECT_EQ(quenor_parameter_find(p->key), i);
    EXPECT_EQ(std::string(p->key), std::string(p->group) + "." + p->field);
    EXPECT_LE(p->low, p->high) << p->key;
    // Records count from 0, so records - 1 is the last that has a name and records itself is the
    // first that gives null. For oscillator.frequency with 4 records, 3 is named and 4 is not.
    EXPECT_NE(quenor_parameter_record_name(i, p->records - 1), nullptr);
    EXPECT_EQ(quenor_parameter_record_name(i, p->records), nullptr);
  }
  // The two nearest indexes outside the table, one past the end and one before the start, give
  // null. An unknown key gives an error code instead of an index.
  EXPECT_EQ(quenor_parameter_at(count), nullptr);
  EXPECT_EQ(quenor_parameter_at(-1), nullptr);
  EXPECT_EQ(quenor_parameter_find("oscillator.colour"), QUENOR_E_PARAMETER);
}

TEST(ApiParameters, RowsCarryTheWindowsNamesAndRanges) {
  const quenor_parameter* f = quenor_parameter_at(param("oscillator.frequency"));
  EXPECT_STREQ(f->group, "oscillator");
  EXPECT_STREQ(f->kind, "number");
  EXPECT_EQ(f->records, 4);
  EXPECT_EQ(f->low, -2400);
  EXPECT_EQ(f->high, 2400);
  EXPECT_STREQ(f->unit, "khz");
  EXPECT_STREQ(f->label, "Frq:");
  EXPECT_EQ(f->lockable, 1);
  const int frequency = param("oscillator.frequency");
  // Three names for one row: the record alone ("LFO"), the record with the long name ("Osc 2
  // Frequency") and the record with the label less its colon ("Osc 1 Frq"). Record arguments start
  // at 0 while the shown oscillator numbers start at 1.
  EXPECT_STREQ(quenor_parameter_record_name(frequency, 3), "LFO");
  EXPECT_STREQ(quenor_parameter_step_name(frequency, 1), "Osc 2 Frequency");
  EXPECT_STREQ(quenor_parameter_accessible_name(frequency, 0), "Osc 1 Frq");
  const int pre = param("filter.preGain");
  EXPECT_STREQ(quenor_parameter_step_name(pre, 0), "Pre-gain");
  // Empty but not null: record 0 exists and merely has nothing to be called, which is why the step
  // name above is the bare "Pre-gain".
  EXPECT_STREQ(quenor_parameter_record_name(pre, 0), "");
  const quenor_parameter* rate = quenor_parameter_at(param("word.outputRate"));
  EXPECT_STREQ(rate->kind, "choice");
  EXPECT_EQ(rate->lockable, 0);
  EXPECT_EQ(rate->choice_count, 3);
  // The 2 is the position in the choice list, not the stored value; patch_test.cpp selects the
  // same rate by setting 303.
  EXPECT_STREQ(quenor_parameter_choice_name(param("word.outputRate"), 2), "44100");
}

TEST(ApiParameters, ValueTextsAreTheSlidersTexts) {
  struct Case {
    const char* key;
    int32_t value;
    const char* text;
  };
  // Notes give the octave as note / 12 rounded down: 49 is 4 x 12 + 1, "C#4", and -1 falls in
  // octave -1, where truncation would give 0. A natural has a blank in place of the sharp. Numbers
  // show a sign, at least four digits, a blank and the unit, so cutoff, which has no unit, still
  // ends in the blank. A choice value outside the list gives an empty text.
  const Case cases[] = {
      {"word.baseNote", 49, "C#4"},
      {"word.baseNote", 48, "C 4"},
      {"word.baseNote", 96, "C 8"},
      {"word.baseNote", 200, "G#16"},  // beyond the range: as it is
      {"word.baseNote", -1, "B -1"},
      {"oscillator.pulseWidth", 50, "+0050 %"},
      {"oscillator.frequency", -2400, "-2400 khz"},
      {"oscillator.frequency", 9999, "+9999 khz"},
      {"filter.cutoff", 64, "+0064 "},
      {"oscillator.waveform", quenor_parameter_choice_value(param("oscillator.waveform"), 1),
       "Saw"},
      {"word.effect", -1, ""},
      {"oscillator.mute", 1, "1"},
      {"oscillator.mute", 5, "1"},
      {"envelope.likeAmp", 2, "0"},  // a Make reads only 1 as on
      {"oscillator.filePath", 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(quenor_value_text(param(c.key), c.value), c.text) << c.key << " " << c.value;
  // Null marks an unknown parameter, as distinct from the empty string of a value that has no
  // text; EXPECT_STREQ tells the two apart.
  EXPECT_EQ(quenor_value_text(-1, 0), nullptr);
}

TEST(ApiParameters, TheJsonTableNamesEveryParameterInIndexOrder) {
  const std::string json = quenor_parameters_json();
  // Each search starts where the previous key was found, so a key that stands before its
  // predecessor is not found and the order is checked along with the presence.
  std::size_t at = 0;
  for (int i = 0; i < quenor_parameter_count(); ++i) {
    // The closing quote belongs to the pattern, so a key that is merely the beginning of a longer
    // one does not match it.
    const std::string key = std::string("\"key\": \"") + quenor_parameter_at(i)->key + "\"";
    const std::size_t found = json.find(key, at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found;
  }
  EXPECT_NE(json.find("\"accessibleNames\": [\"Osc 1 Frq\", \"Osc 2 Frq\", \"Osc 3 Frq\", "
                      "\"LFO Frq\"]"),
            std::string::npos);
  EXPECT_NE(json.find("\"kinds\": [\"coin\", "), std::string::npos);
  EXPECT_NE(
      json.find("\"kindTitles\": [\"Coin\", \"Laser\", \"Explosion\", \"Jump\", \"Power-up\", "),
      std::string::npos);
  EXPECT_NE(json.find("\"kindKeys\": [1, 2, 3, 4, 5, 6, 7, 8]"), std::string::npos);
}

TEST(ApiKinds, EachKindHasTheWindowsNameTitleAndKeyAndRolls) {
  ASSERT_EQ(quenor_kind_count(), 8);
  EXPECT_STREQ(quenor_kind_name(4), "powerup");
  EXPECT_STREQ(quenor_kind_title(4), "Power-up");
  EXPECT_STREQ(quenor_kind_title(7), "Anything");
  EXPECT_EQ(quenor_kind_key(0), 1);
  for (int kind = 0; kind < quenor_kind_count(); ++kind) {
    void* preset = nullptr;
    size_t size = 0;
    // Results above QUENOR_OK pass as well, so a roll need not be free of remarks, just not
    // refused.
    EXPECT_GE(quenor_roll(quenor_kind_name(kind), 1, &preset, &size), QUENOR_OK) << kind;
    quenor_free(preset);
  }
  // Out of range on either side, names are null and the key is 0, which cannot be mistaken for the
  // first kind's key 1.
  for (int out : {-1, quenor_kind_count()}) {
    EXPECT_EQ(quenor_kind_name(out), nullptr);
    EXPECT_EQ(quenor_kind_title(out), nullptr);
    EXPECT_EQ(quenor_kind_key(out), 0);
  }
}

TEST(ApiText, EveryExamplePresetComesBackFromItsText) {
  for (const fs::path& path : examplePresets()) {
    const Bytes file = readBytes(path);
    char* text = nullptr;
    ASSERT_EQ(quenor_preset_to_text(file.data(), file.size(), &text), QUENOR_OK);
    const std::string line = takenText(text);
    EXPECT_EQ(line.rfind("quenor:1:", 0), 0u);
    // Writing bytes as characters makes them longer, so a text shorter than its file shows that
    // the content is packed as well.
    EXPECT_LT(line.size(), file.size()) << path;
    void* back = nullptr;
    size_t size = 0;
    ASSERT_EQ(quenor_text_to_preset(line.c_str(), &back, &size), QUENOR_OK) << line;
    EXPECT_EQ(taken(back, size), file) << path;

    // The patch handle reads and writes the same text.
    auto p = newPatch();
    ASSERT_EQ(quenor_patch_load_text(p.get(), line.c_str()), QUENOR_OK);
    char* again = nullptr;
    // Compared with the text of the preset the patch saves, not with line: a patch saves its own
    // output settings, so its text may differ from the file's.
    ASSERT_EQ(quenor_patch_text(p.get(), &again), QUENOR_OK);
    void* saved = nullptr;
    ASSERT_EQ(quenor_patch_preset(p.get(), &saved, &size), QUENOR_OK);
    char* savedText = nullptr;
    ASSERT_EQ(quenor_preset_to_text(saved, size, &savedText), QUENOR_OK);
    quenor_free(saved);
    EXPECT_EQ(takenText(again), takenText(savedText));
  }
}

// A text holds up to 65535 bytes, the most its length field gives; a longer block is refused.
TEST(ApiText, TheLongestTextIsOf65535Bytes) {
  Bytes block(65536);
  // Every seventh byte is 0 and the others are the low byte of their index: 8 gives 8, 14 gives 0,
  // 257 gives 1. The pattern repeats after 7 x 256 = 1792 bytes, so the block is neither uniform
  // nor a very short cycle.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i % 7 ? i : 0);
  char* text = nullptr;
  ASSERT_EQ(quenor_preset_to_text(block.data(), 65535, &text), QUENOR_OK);
  void* back = nullptr;
  size_t size = 0;
  // The temporary string lives until the end of the full expression, so its characters stay valid
  // during the call.
  ASSERT_EQ(quenor_text_to_preset(takenText(text).c_str(), &back, &size), QUENOR_OK);
  EXPECT_EQ(taken(back, size), Bytes(block.begin(), block.end() - 1));
  EXPECT_EQ(quenor_preset_to_text(block.data(), block.size(), &text), QUENOR_E_ARGUMENT);
  // text still held the address freed by takenText, so null here shows that a refusal clears the
  // output pointer.
  EXPECT_EQ(text, nullptr);
}

TEST(ApiText, BadTextsGiveTheirCodes) {
  struct Case {
    const char* text;
    int code;
  };
  // The cases follow the text from left to right: prefix (where case matters and a version that is
  // no number counts as a bad prefix), version, characters, then length.
  const Case cases[] = {
      {"", QUENOR_E_TEXT_PREFIX},
      {"SYNTH", QUENOR_E_TEXT_PREFIX},
      {"quenor:", QUENOR_E_TEXT_PREFIX},
      {"quenor:x:AAAA", QUENOR_E_TEXT_PREFIX},
      {"Quenor:1:AAAA", QUENOR_E_TEXT_PREFIX},
      {"quenor:2:AAAA", QUENOR_E_TEXT_VERSION},
      {"quenor:1:AA=A", QUENOR_E_TEXT_CHARACTER},
      {"quenor:1:AA A", QUENOR_E_TEXT_CHARACTER},
      {"quenor:1:A", QUENOR_E_TEXT_LENGTH},
      {"quenor:1:", QUENOR_E_TEXT_LENGTH},
      {"quenor:1:AwA", QUENOR_E_TEXT_LENGTH},  // says 3 bytes, holds none
  };
  auto p = newPatch();
  for (const Case& c : cases) {
    // Starts as a non-null address, its own, so the null expected below must have been written by
    // the refused call.
    void* preset = &preset;
    size_t size = 0;
    EXPECT_EQ(quenor_text_to_preset(c.text, &preset, &size), c.code) << c.text;
    EXPECT_EQ(preset, nullptr);
    EXPECT_EQ(quenor_patch_load_text(p.get(), c.text), c.code) << c.text;
    EXPECT_EQ(std::string(quenor_patch_messages(p.get())).rfind("Error: ", 0), 0u);
  }
}

}  // namespace
}  // namespace quenor::api_testing
