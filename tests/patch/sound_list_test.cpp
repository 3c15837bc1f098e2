// The session's list of sounds: entries newest first, no sound twice in a row, the cap that
// spares favourites, names of their own, and the file that keeps the list between runs.
#include "patch/sound_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "patch/preset_file.h"
#include "patch/preset_text.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

SoundEntry entryOf(int cutoff, const std::string& name = "coin") {
  Patch p;
  p.filter.cutoff = static_cast<int16_t>(cutoff);
  SoundEntry e;
  e.name = name;
  e.kind = "coin";
  e.lengthMs = 250 + cutoff;
  e.preset = encodePreset(p);
  return e;
}

std::vector<std::string> names(const SoundList& list) {
  std::vector<std::string> out;
  for (const SoundEntry& e : list.entries()) out.push_back(e.name);
  return out;
}

// One rule for a sound's length: milliseconds to the nearest, as the facts line gives them and
// an entry keeps them, and the Length column's hundredths of a second to the nearest of those.
TEST(SoundList, ALengthIsRoundedOnceTheSameForTheFactsLineAndTheList) {
  const struct {
    uint32_t frames, rate;
    int ms;
    const char* text;
  } cases[] = {
      {11025, 22050, 500, "0.50 s"},
      {11024, 22050, 500, "0.50 s"},   // 499.95 ms
      {11455, 22050, 520, "0.52 s"},   // 519.50 ms
      {11356, 22050, 515, "0.52 s"},   // 515.01 ms: a half hundredth rounds up
      {11334, 22050, 514, "0.51 s"},   // 514.01 ms
      {22161, 22050, 1005, "1.01 s"},  // 1005.03 ms
      {6, 11025, 1, "0.00 s"},         // 0.54 ms
      {5, 11025, 0, "0.00 s"},         // 0.45 ms
      {0, 44100, 0, "0.00 s"},
      {154350, 44100, 3500, "3.50 s"},
      {100, 0, 0, "0.00 s"},  // no rate: no length
      {UINT32_MAX, 11025, 389566195, "389566.20 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.rate) + " Hz");
    EXPECT_EQ(soundLengthMs(c.frames, c.rate), c.ms);
    EXPECT_EQ(soundLengthText(c.ms), c.text);
  }
  EXPECT_EQ(soundLengthText(-3), "0.00 s");  // a damaged list file's length
}

TEST(SoundList, NewestFirstNeverTheSameSoundTwiceInARowAndNamesOfTheirOwn) {
  SoundList list;
  EXPECT_TRUE(list.add(entryOf(1)));
  EXPECT_FALSE(list.add(entryOf(1, "again")));  // the same sound as the newest
  EXPECT_TRUE(list.add(entryOf(2)));
  EXPECT_TRUE(list.add(entryOf(1)));  // the same as an older one: not in a row
  EXPECT_TRUE(list.add(entryOf(3, "a\tb\nc")));
  EXPECT_TRUE(list.add(entryOf(4, "  ")));
  EXPECT_EQ(names(list), (std::vector<std::string>{"sound", "a b c", "coin 3", "coin 2", "coin"}));
  EXPECT_TRUE(list.add(entryOf(5, "cr\rlf")));  // a carriage return is a blank too
  EXPECT_EQ(list.entries()[0].name, "cr lf");
  list.remove(0);
  EXPECT_FALSE(list.rename(0, " "));
  EXPECT_TRUE(list.rename(0, "coin"));  // taken by another: numbered
  EXPECT_EQ(list.entries()[0].name, "coin 4");
  EXPECT_TRUE(list.rename(1, "laser"));
  list.remove(2);
  EXPECT_EQ(names(list), (std::vector<std::string>{"coin 4", "laser", "coin 2", "coin"}));
}

TEST(SoundList, TheCapDropsTheOldestThatIsNoFavourite) {
  SoundList list(3);
  for (int i = 1; i <= 3; ++i) list.add(entryOf(i, "s" + std::to_string(i)));
  list.setFavourite(2, true);  // s1, the oldest
  list.add(entryOf(4, "s4"));
  EXPECT_EQ(names(list), (std::vector<std::string>{"s4", "s3", "s1"}));
  list.setCap(1);
  EXPECT_EQ(names(list), (std::vector<std::string>{"s1"}));
  list.add(entryOf(5, "s5"));  // only a favourite older than it: the new one stays
  EXPECT_EQ(names(list), (std::vector<std::string>{"s5"}));
  list.setCap(0);
  EXPECT_EQ(list.cap(), SOUND_LIST_MIN_CAP);
  list.setCap(5000);
  EXPECT_EQ(list.cap(), SOUND_LIST_MAX_CAP);
}

TEST(SoundList, TheFileKeepsEveryFieldAndSkipsDamagedLines) {
  testing::TempDir dir;
  SoundList list(7);
  SoundEntry rolled = entryOf(9, "jump");
  rolled.kind = "jump";
  rolled.seed = 18446744073709551615u;
  rolled.favourite = true;
  SoundEntry loaded = entryOf(10, "blip");
  loaded.kind = "preset";
  loaded.presetPath = "/sounds/blip.syn";
  list.add(rolled);
  list.add(loaded);
  std::string error;
  ASSERT_TRUE(list.save(dir.path().string(), error)) << error;
  const SoundList again = SoundList::load(dir.path().string());
  EXPECT_EQ(again.cap(), 7u);
  EXPECT_EQ(again.entries(), list.entries());

  // A damaged line (a cut preset text, a wrong field count) goes; the rest stays.
  std::string text = list.text();
  const std::size_t cut = text.find("quenor:1:") + 20;
  text.erase(cut, 5);
  text += "1\tcoin\t12\n";
  const SoundList damaged = SoundList::fromText(text);
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_EQ(damaged.entries()[0], rolled);
  EXPECT_TRUE(SoundList::fromText("not a list\n0\tcoin\t1\t-\tx\t-\tn\n").empty());
  // A file whose lines end in CR LF (edited elsewhere) reads the same.
  std::string crlf;
  for (char c : list.text()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(SoundList::fromText(crlf).entries(), list.entries());
  // A line with a field too many, and one whose text holds no whole preset, go too.
  const std::string line = list.text().substr(list.text().find('\n', 16) + 1);
  const std::string first = line.substr(0, line.find('\n'));
  EXPECT_TRUE(SoundList::fromText("quenor-sounds 1\n" + first + "\textra\n").empty());
  std::vector<uint8_t> shortPreset = encodePreset(Patch());
  shortPreset.resize(40);
  EXPECT_TRUE(
      SoundList::fromText("quenor-sounds 1\n0\tcoin\t1\t-\t" + presetText(shortPreset) + "\t-\tn\n")
          .empty());
  EXPECT_TRUE(SoundList::load((dir.path() / "none").string()).empty());
}

// A list file edited by hand: a cap beyond the most, the same sound twice in a row, a blank name.
TEST(SoundList, AFileWrittenByHandIsReadAsTheListKeepsIt) {
  const std::string coin = presetText(entryOf(1).preset), laser = presetText(entryOf(2).preset);
  const std::string text = "quenor-sounds 1\ncap 5000\n0\tcoin\t251\t7\t" + coin +
                           "\t-\tnewer\n0\tcoin\t251\t7\t" + coin +
                           "\t-\tolder\n0\tlaser\t252\t-\t" + laser + "\t-\t   \n";
  const SoundList list = SoundList::fromText(text);
  EXPECT_EQ(list.cap(), SOUND_LIST_MAX_CAP);
  EXPECT_EQ(names(list), (std::vector<std::string>{"older", "sound"}));

  // A path that holds a line end is not written as one.
  SoundList written;
  SoundEntry e = entryOf(1);
  e.presetPath = "/sounds/a\r.syn";
  written.add(e);
  EXPECT_NE(written.text().find("\t-\tcoin\n"), std::string::npos) << written.text();
}

TEST(SoundList, APastedLinkGivesItsFragment) {
  const struct {
    const char* pasted;
    const char* text;
  } cases[] = {{"  quenor:1:AbC_-\n", "quenor:1:AbC_-"},
               {"https://example.org/quenor/#quenor:1:AbC", "quenor:1:AbC"},
               {"file:///tmp/page.html#quenor:2:x", "quenor:2:x"},
               {"no sound here", "no sound here"}};
  for (const auto& c : cases) EXPECT_EQ(presetTextInPaste(c.pasted), c.text) << c.pasted;
}

TEST(SoundList, ExportNamesAreFileNamesOfTheirOwn) {
  const SoundEntry a = entryOf(1, "laser"), b = entryOf(2, "laser"), c = entryOf(3, "a/b:c?\x7f"),
                   d = entryOf(4, " ");
  SoundEntry unnamed = d;
  unnamed.name = "";
  EXPECT_EQ(exportFileNames({&a, &b, &c, &d, &unnamed}, ".ogg"),
            (std::vector<std::string>{"laser.ogg", "laser 2.ogg", "a_b_c__.ogg", "sound.ogg",
                                      "sound 2.ogg"}));
}

}  // namespace
}  // namespace quenor
