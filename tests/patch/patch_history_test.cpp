#include "patch/patch_history.h"

#include <gtest/gtest.h>

namespace quenor {
namespace {

// Starts from a fresh Patch, so edits do not build on each other: c has to set the cutoff again to
// be b plus a base note.
PatchValues valuesWith(void (*edit)(Patch&)) {
  Patch p;
  edit(p);
  return PatchValues::of(p);
}

TEST(PatchHistory, ValuesRoundTripEveryRecordAndWordButNotTheDocumentState) {
  Patch source;
  source.oscillators[2].frequency = -1234;
  source.oscillators[3].setPath("/tmp/a b.wav");
  source.envelopes[1].likeAmp = 1;
  source.filter.lowHigh = 77;
  source.baseNote = 60;
  source.outputRate = rate::HZ_44100;
  source.stereo = 0;
  source.sixteenBit = 1;
  source.reserved = 9;
  source.optimiseAmp = 0;

  Patch target;
  target.presetPath = "kept.syn";
  target.unsavedChanges = 1;
  PatchValues::of(source).applyTo(target);

  EXPECT_EQ(PatchValues::of(target), PatchValues::of(source));
  EXPECT_EQ(target.oscillators[3].path(), "/tmp/a b.wav");
  EXPECT_EQ(target.outputRate, rate::HZ_44100);
  EXPECT_EQ(target.presetPath, "kept.syn");
  EXPECT_EQ(target.unsavedChanges, 1);
}

TEST(PatchHistory, UndoAndRedoWalkTheStepsAndANewStepDropsTheUndoneOnes) {
  const PatchValues a = valuesWith([](Patch&) {});
  const PatchValues b = valuesWith([](Patch& p) { p.filter.cutoff = 10; });
  const PatchValues c = valuesWith([](Patch& p) { p.filter.cutoff = 10, p.baseNote = 12; });
  const PatchValues d = valuesWith([](Patch& p) { p.stereo = 0; });

  PatchHistory h;
  EXPECT_FALSE(h.canUndo());
  EXPECT_EQ(h.undoName(), "");
  h.record("Cut-off", a, b);
  h.record("Base Frq", b, c);
  h.record("Nothing", c, c);  // no change, no step
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h.undoName(), "Base Frq");

  EXPECT_EQ(h.undo(), b);
  EXPECT_EQ(h.undoName(), "Cut-off");
  EXPECT_EQ(h.redoName(), "Base Frq");
  EXPECT_EQ(h.undo(), a);
  EXPECT_FALSE(h.canUndo());
  EXPECT_EQ(h.redo(), b);

  // After two undos and one redo the history stands at b with "Base Frq" still redoable. Recording
  // drops that step, so the size stays 2.
  h.record("Stereo", b, d);
  EXPECT_FALSE(h.canRedo());
  EXPECT_EQ(h.size(), 2u);
  EXPECT_EQ(h.undo(), b);
  EXPECT_EQ(h.undo(), a);
}

// The unsaved-changes mark follows the clean state: undo or redo back to it is clean again; a
// new step that drops it, or a burst that changes the clean step's end, leaves none.
TEST(PatchHistory, TheCleanStateIsWhereTheLastSaveStood) {
  const PatchValues a = valuesWith([](Patch&) {});
  const PatchValues b = valuesWith([](Patch& p) { p.filter.cutoff = 10; });
  const PatchValues c = valuesWith([](Patch& p) { p.filter.cutoff = 11; });
  const PatchValues d = valuesWith([](Patch& p) { p.stereo = 0; });

  PatchHistory h;
  EXPECT_TRUE(h.isClean());  // the start
  h.record("Cut-off", a, b);
  EXPECT_FALSE(h.isClean());
  h.undo();
  EXPECT_TRUE(h.isClean());
  h.redo();
  h.markClean();  // saved after the first step
  h.record("Cut-off", b, c);
  EXPECT_FALSE(h.isClean());
  h.undo();
  EXPECT_TRUE(h.isClean());
  h.undo();
  EXPECT_FALSE(h.isClean());
  h.record("Stereo", a, d);  // drops the steps the clean state stood after
  h.undo();
  EXPECT_FALSE(h.isClean());
  h.redo();
  EXPECT_FALSE(h.isClean());

  PatchHistory burst;
  burst.record("Cut-off", a, b);
  burst.markClean();
  EXPECT_TRUE(burst.extendLast(c));  // the saved end moved on
  EXPECT_FALSE(burst.isClean());
  burst.undo();
  EXPECT_FALSE(burst.isClean());

  PatchHistory back;  // a burst that returns to its start takes its step away
  back.record("Cut-off", a, b);
  back.undo();
  back.markClean();
  back.redo();
  EXPECT_FALSE(back.extendLast(a));
  EXPECT_TRUE(back.isClean());
}

}  // namespace
}  // namespace quenor
