// The parameter table describes the Patch it stands for: its defaults are a fresh Patch's, its
// locks are the lock slots the rolls use, and every row reads and writes its own field.
#include <gtest/gtest.h>

#include <set>

#include "patch/parameters.h"
#include "patch/preset_file.h"
#include "patch/randomize.h"

namespace quenor {
namespace {

// Only record 0 can match, because fresh records differ: the fourth oscillator starts at frequency
// 12 where the first starts at 0, yet a row holds one defaultValue. Path rows are skipped before
// get is called on them.
TEST(ParameterTable, DefaultsAreAFreshPatchsFirstRecord) {
  const Patch fresh;
  for (const Parameter& p : PARAMETERS) {
    if (p.kind == ParamKind::Path) continue;
    EXPECT_EQ(p.get(fresh, 0), p.defaultValue) << p.field;
    if (p.kind == ParamKind::Hidden) continue;  // any value is kept
    EXPECT_GE(p.defaultValue, p.low) << p.field;
    EXPECT_LE(p.defaultValue, p.high) << p.field;
  }
}

TEST(ParameterTable, ChoicesOfferTheirDefaultWithinTheRange) {
  for (const Parameter& p : PARAMETERS) {
    // The equality works both ways, so a Choice row without choices fails and so does a row of
    // another kind that has some.
    EXPECT_EQ(p.kind == ParamKind::Choice, !p.choices.empty()) << p.field;
    for (const Choice& c : p.choices) {
      EXPECT_GE(c.value, p.low) << p.field;
      EXPECT_LE(c.value, p.high) << p.field;
    }
    // choiceName gives an empty string for a value it has no name for, so a non-empty one shows
    // that the default is among the choices.
    if (p.kind == ParamKind::Choice) EXPECT_STRNE(choiceName(p.key, p.defaultValue), "");
  }
  EXPECT_STREQ(choiceName(Param::Effect, effect::FLANGE), "Flange");
  EXPECT_STREQ(choiceName(Param::Effect, 3099), "");  // there is no 3099
}

TEST(ParameterTable, EveryRowIsItsOwnField) {
  for (const Parameter& p : PARAMETERS) {
    if (p.kind == ParamKind::Path) continue;
    for (int record = 0; record < recordsOf(p.group); ++record) {
      Patch patch;
      const std::vector<uint8_t> before = encodePreset(patch);
      // Adding one to the present value guarantees a change whatever the default is. The result
      // may lie above p.high, so set has to store it without clamping.
      p.set(patch, record, p.get(patch, record) + 1);
      EXPECT_EQ(p.get(patch, record), p.get(Patch(), record) + 1) << p.field << " " << record;
      // Exactly one 16-bit field of the preset image moved.
      const std::vector<uint8_t> after = encodePreset(patch);
      int changed = 0;
      // A 16-bit field moves one byte or two: 64 to 65 changes the low byte, while 255 to 256
      // turns FF 00 into 00 01 and changes both.
      for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
      EXPECT_GE(changed, 1) << p.field;
      EXPECT_LE(changed, 2) << p.field;
    }
  }
}

TEST(ParameterTable, LocksAreTheRollsSlots) {
  // Every lock holds one parameter in one record (the file path shares its waveform's), in the
  // order the rolls draw them: the oscillator records, the envelope records, the filter, the
  // words.
  std::set<int> seen;
  for (const Parameter& p : PARAMETERS)
    for (int r = 0; r < recordsOf(p.group); ++r) {
      const auto lock = lockableOf(p.key, r);
      if (!lock) continue;
      EXPECT_EQ(*lock, lockable(p.key, r));
      if (p.key == Param::OscFile) {
        EXPECT_EQ(*lock, lockable(Param::OscWaveform, r));
        continue;
      }
      EXPECT_TRUE(seen.insert(lock->index).second) << p.field << " " << r;
      EXPECT_EQ(&lockableParameter(*lock), &p) << p.field << " " << r;
    }
  EXPECT_EQ(seen.size(), std::size_t(LOCKABLE_COUNT));
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), LOCKABLE_COUNT - 1);
  EXPECT_EQ(LOCKABLE_COUNT, 4 * 10 + 3 * 11 + 7 + 6);
  EXPECT_EQ(lockable(Param::OscLfoDepth, 0).index, 0);
  EXPECT_EQ(lockable(Param::OscWaveform, 3).index, 39);
  EXPECT_EQ(lockable(Param::EnvTime1, 0).index, 40);
  EXPECT_EQ(lockable(Param::EnvLikeAmp, 2).index, 72);
  EXPECT_EQ(lockable(Param::FilterCutoff, 0).index, 73);
  EXPECT_EQ(lockable(Param::BaseNote, 0).index, 80);
  EXPECT_EQ(lockable(Param::FilterPosition, 0).index, 81);
  EXPECT_EQ(lockable(Param::OptimiseAmp, 0).index, 85);
  // The output format and the reserved word are no sound parameters; records stay in range.
  for (Param key : {Param::OutputRate, Param::Stereo, Param::SixteenBit, Param::Reserved})
    EXPECT_EQ(lockableOf(key, 0), std::nullopt);
  EXPECT_EQ(lockableOf(Param::OscFrequency, 4), std::nullopt);
  EXPECT_EQ(lockableOf(Param::EnvTime1, 3), std::nullopt);
  EXPECT_EQ(lockableOf(Param::OscFrequency, -1), std::nullopt);
}

TEST(ParameterTable, NamesCarryTheirRecord) {
  // Records count from 0 but names from 1, so record 1 reads Osc 2. An envelope's stage comes from
  // the key and its name from the record.
  EXPECT_EQ(stepNameOf(Param::OscFrequency, 1), "Osc 2 Frequency");
  EXPECT_EQ(stepNameOf(Param::EnvTime3, 0), "Amp Env Stage 3 Time");
  EXPECT_EQ(stepNameOf(Param::FilterPreGain, 0), "Pre-gain");
  EXPECT_EQ(accessibleNameOf(Param::OscPulseWidth, 3), "LFO Pw");
  EXPECT_EQ(accessibleNameOf(Param::EnvLevel2, 2), "Filters Env Stage 2 Level");
  EXPECT_EQ(accessibleNameOf(Param::FilterPreGain, 0), "Filter Pre");
}

// What a tooltip and a screen reader read: the range in the unit that is meant (cents, not the
// "khz" the slider shows), and on the LFO's page the LFO's own meaning.
TEST(ParameterNotes, RangeUnitAndMeaning) {
  struct Case {
    Param key;
    int record;
    const char* starts;
  };
  const Case cases[] = {
      {Param::OscFrequency, 0, "-2400 to 2400 cents. Pitch offset"},
      {Param::OscFrequency, LFO_RECORD, "-2400 to 2400. The LFO's rate"},
      {Param::EnvTime2, 1, "0 to 2000 milliseconds. How long stage 2"},
      {Param::FilterLowHigh, 0, "-128 to 128. -128 is all low-pass"},
      {Param::BaseNote, 0, "C 0 to C 8. The base note"},
      {Param::OscMute, 2, "On or off. Silences the oscillator."},
      {Param::OutputRate, 0, "11025, 22050 or 44100 hertz. The sample rate"},
      {Param::OscWaveform, 1, "Tri, Saw, Pulse, Noise or File. The oscillator's wave."},
      {Param::OscFile, 0, "A file name. The file the File wave plays"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rangeAndMeaningOf(c.key, c.record).rfind(c.starts, 0), 0u)
        << rangeAndMeaningOf(c.key, c.record);
  // Every shown parameter has its sentence.
  for (const Parameter& p : PARAMETERS)
    if (p.kind != ParamKind::Hidden) EXPECT_NE(descriptionOf(p.key, 0), "") << p.field;
}

}  // namespace
}  // namespace quenor
