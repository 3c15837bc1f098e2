// The texts the window shows beside a slider, for every kind of parameter.
#include "patch/value_text.h"

#include <gtest/gtest.h>

namespace quenor {
namespace {

TEST(ValueText, EachKindShowsWhatTheWindowShows) {
  struct Case {
    Param key;
    int32_t value;
    const char* text;
  };
  const Case cases[] = {
      {Param::BaseNote, 0, "C 0"},
      {Param::BaseNote, 49, "C#4"},
      {Param::BaseNote, 59, "B 4"},
      {Param::BaseNote, 96, "C 8"},
      {Param::BaseNote, -5, "G -1"},  // a value past the slider's range shows as stored
      {Param::BaseNote, -12, "C -1"},
      {Param::BaseNote, -13, "B -2"},
      {Param::OscPulseWidth, 50, "+0050 %"},
      {Param::OscFrequency, -2400, "-2400 khz"},
      {Param::OscFrequency, 3000, "+3000 khz"},
      {Param::OscLfoDepth, -7, "-0007 "},
      {Param::EnvTime2, 400, "+0400 "},
      {Param::FilterEmphasis, 256, "+0256 "},
      {Param::OscWaveform, wave::NOISE, "Noise"},
      {Param::Effect, effect::ECHO, "Echo"},
      {Param::OutputRate, rate::HZ_44100, "44100"},
      {Param::Effect, 12345, ""},
      {Param::OscMute, 1, "1"},
      {Param::Stereo, 0, "0"},
      {Param::Stereo, 2, "1"},      // on at any value but 0, as Make reads it
      {Param::SixteenBit, 2, "0"},  // on only at 1
      {Param::EnvLikeAmp, 2, "0"},
      {Param::OscFile, 0, ""},
      {Param::Reserved, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shownValueText(c.key, c.value), c.text) << static_cast<int>(c.key) << " " << c.value;
  EXPECT_EQ(harmonicText(7, ""), "+07 ");
  EXPECT_EQ(noteText(13), "C#1");
}

}  // namespace
}  // namespace quenor
