/*
 * Drives the notification functions and compares what reaches the installed sink with exact lists
 * of events, boxes and fallbacks. A RecordingSink takes over as the installed sink while it is in
 * scope, so a test declares it before its first call. Status text, wait depth and sink are state
 * that outlives a single call, which is why tests read statusText() and waitDepth() next to the
 * events. The thread tests put a MessageLines in the place of that sink for one thread and read
 * its lines back afterwards.
 */
#include "notify/notifications.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "notify/message_lines.h"

#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

using Events = std::vector<std::string>;

// The sink is told "Ready" while statusText() gives back the empty string: the replacement is made
// for display and is not stored.
TEST(Status, EmptyTextShowsReady) {
  testing::RecordingSink sink;
  setStatus("Wait...");
  setStatus("");
  EXPECT_EQ(sink.events, (Events{"status:Wait...", "status:Ready"}));
  EXPECT_EQ(statusText(), "");
}

// Whole blocks are percent * 31 / 99, rounded down and held at 31: 3 gives 93 / 99 = 0, 4 gives
// 124 / 99 = 1, and 98 gives 3038 / 99 = 30. The bar is thus full at 99 already.
TEST(Progress, BlocksFollowPercentOver99Over31) {
  struct Case {
    int percent, blocks;
  };
  const Case cases[] = {{0, 0},   {1, 0},   {2, 0},   {3, 0},    {4, 1},    {7, 2},
                        {50, 15}, {98, 30}, {99, 31}, {100, 31}, {101, 31}, {32767, 31}};
  for (const Case& c : cases) EXPECT_EQ(progressBlocks(c.percent), c.blocks) << c.percent;
}

TEST(Progress, OpenStepAndClose) {
  testing::RecordingSink sink;
  ProgressBox box;
  // A stale count, so that the 0 expected below can only come from openProgress resetting the
  // caller's box.
  box.blocksDrawn = 9;
  EXPECT_EQ(openProgress(&box, "Generating"), &box);
  EXPECT_EQ(box.blocksDrawn, 0);
  EXPECT_EQ(statusText(), "Generating");
  stepProgress(&box, 50);
  EXPECT_EQ(box.blocksDrawn, 15);
  // The sink hears "progress:100", so the percentage itself is held to 100 before it is reported,
  // not just the block count.
  stepProgress(&box, 250);  // above 100: a full bar
  EXPECT_EQ(box.blocksDrawn, 31);
  // Without PROGRESS_DELETE the box is left to its owner, as it must be for one on the stack.
  closeProgress(&box);
  EXPECT_EQ(statusText(), "");
  EXPECT_EQ(sink.events,
            (Events{"status:Generating", "progress:0 blocks 0", "progress:50 blocks 15",
                    "progress:100 blocks 31", "status:Ready"}));
}

TEST(Progress, ALowerPercentageRestartsTheBar) {
  testing::RecordingSink sink;
  ProgressBox box;
  openProgress(&box, "Adding echo");
  stepProgress(&box, 40);
  // 20 is below the 40 before it, so the event is marked "restart" and the blocks fall from 40 *
  // 31 / 99 = 12 to 620 / 99 = 6.
  stepProgress(&box, 20);
  stepProgress(&box, 20);  // the same percentage only keeps the bar
  EXPECT_EQ(box.blocksDrawn, 6);
  EXPECT_EQ(sink.events,
            (Events{"status:Adding echo", "progress:0 blocks 0", "progress:40 blocks 12",
                    "progress:20 restart blocks 6", "progress:20 blocks 6"}));
  EXPECT_EQ(statusText(), "Adding echo");  // the caption stays while the bar restarts
}

TEST(Progress, AHeapBoxIsDeletedOnlyWhenAskedAndNoBoxDoesNothing) {
  testing::RecordingSink sink;
  // Given no box, openProgress allocates one, and the caller then has to close it with
  // PROGRESS_DELETE.
  ProgressBox* box = openProgress(nullptr, "Boosting output");
  ASSERT_NE(box, nullptr);
  stepProgress(box, 8);
  EXPECT_EQ(box->blocksDrawn, 2);
  closeProgress(box, PROGRESS_DELETE);  // a leak or a double free shows under the sanitizers
  // Counted after the close has sent its own events, so any growth would come from the two null
  // calls.
  const size_t before = sink.events.size();
  stepProgress(nullptr, 50);
  closeProgress(nullptr, PROGRESS_DELETE);
  EXPECT_EQ(sink.events.size(), before);
}

TEST(MessageBoxes, ErrorBoxFormatsAndShowsAnExclamationBox) {
  testing::RecordingSink sink;
  EXPECT_EQ(errorBox("Can't save", "Error %d writing %s", 28, "OUT.WAV"), box::ID_OK);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].caption, "Can't save");
  EXPECT_EQ(sink.boxes[0].text, "Error 28 writing OUT.WAV");
  EXPECT_EQ(sink.boxes[0].flags, 0x2030u);
}

TEST(MessageBoxes, TextsAreNeverCut) {
  testing::RecordingSink sink;
  // The lengths around the old 127-character cut, and a path as long as the system allows.
  for (std::size_t n : {std::size_t{122}, std::size_t{123}, std::size_t{300}, std::size_t{4096}}) {
    const std::string name(n, 'x');
    // Empties the list for each length, so that indexes 0 to 2 are the three boxes of this round.
    sink.boxes.clear();
    errorBox("Error", "File %s not found", name.c_str());
    askYesNo("%s?", name.c_str());
    // The joined path is a temporary that lives until the call returns, so its c_str() stays valid
    // while the text is formatted. This text is 34 characters longer than the name, 4130 for the
    // longest.
    errorBox("Can't save", "%s: %s", "No such file or directory", ("/d/" + name + "/end").c_str());
    ASSERT_EQ(sink.boxes.size(), 3u);
    EXPECT_EQ(sink.boxes[0].text, "File " + name + " not found");
    EXPECT_EQ(sink.boxes[1].text, name + "?");
    EXPECT_EQ(sink.boxes[2].text, "No such file or directory: /d/" + name + "/end");
  }
  // An empty text still opens a box; it is not taken as nothing to show.
  errorBox("Error", "%s", "");
  EXPECT_EQ(sink.boxes.back().text, "");
  errorBox("Error", "%s", "x");  // the shortest text that is not empty
  EXPECT_EQ(sink.boxes.back().text, "x");
}

TEST(MessageBoxes, AFallbackReachesTheSinkAndReadsAsOneLine) {
  testing::RecordingSink sink;
  reportFallback({2, "silence", "/p/bell.wav", "No such file or directory"});
  ASSERT_EQ(sink.fallbacks.size(), 1u);
  EXPECT_EQ(sink.fallbacks[0].oscillator, 2);
  EXPECT_EQ(describeFallback(sink.fallbacks[0]),
            "/p/bell.wav: No such file or directory; it plays silence");
  // With an empty path the leading "path: " is dropped, so the line starts with the reason.
  EXPECT_EQ(describeFallback({1, "silence", "", "no sound file chosen"}),
            "no sound file chosen; it plays silence");
}

TEST(MessageBoxes, AskYesNoIsTrueOnlyForYes) {
  struct Case {
    int answer;
    bool result;
  };
  const Case cases[] = {{box::ID_YES, true},
                        {box::ID_NO, false},
                        {box::ID_CANCEL, false},
                        {box::ID_OK, false},
                        {0, false}};
  for (const Case& c : cases) {
    // A new sink per case keeps boxes[0] and the queued answer from carrying over to the next one.
    testing::RecordingSink sink;
    sink.boxAnswers.push_back(c.answer);
    EXPECT_EQ(askYesNo("Overwrite %s?", "A.SYN"), c.result) << c.answer;
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "Question");
    EXPECT_EQ(sink.boxes[0].text, "Overwrite A.SYN?");
    EXPECT_EQ(sink.boxes[0].flags, 0x2024u);
  }
  testing::RecordingSink unanswered;  // a box closed without Yes counts as No
  EXPECT_FALSE(askYesNo("Go on?"));
}

// The text ends in a bare percent sign, which would be an incomplete conversion if it went through
// printf-style formatting; it has to arrive unchanged. All three answers come back as they are,
// not reduced to a bool.
TEST(MessageBoxes, AskYesNoCancelPassesTheAnswerAndIsNotFormatted) {
  for (int answer : {box::ID_CANCEL, box::ID_YES, box::ID_NO}) {
    testing::RecordingSink sink;
    sink.boxAnswers.push_back(answer);
    int owner = 0;
    EXPECT_EQ(askYesNoCancel(&owner, "There are unsaved changes. Save now? 100%"), answer);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_EQ(sink.boxes[0].caption, "Question");
    EXPECT_EQ(sink.boxes[0].text, "There are unsaved changes. Save now? 100%");
    // Unlike the flags of errorBox and askYesNo, these lack the 0x2000 bit.
    EXPECT_EQ(sink.boxes[0].flags, 0x23u);
  }
}

// The sink is told of a wait only when the depth goes from 0 to 1 and from 1 to 0; the inner pair
// is silent.
TEST(WaitCursor, NestsAndAnExtraEndChangesNothing) {
  testing::RecordingSink sink;
  beginWait();
  beginWait();
  EXPECT_EQ(waitDepth(), 2);
  endWait();
  EXPECT_EQ(sink.events, (Events{"wait:on"}));  // still the hourglass
  endWait();
  EXPECT_EQ(sink.events, (Events{"wait:on", "wait:off"}));
  // The depth stays at 0. Were it to fall to -1, the next beginWait would only bring it back to 0
  // and the hourglass would not appear.
  endWait();
  EXPECT_EQ(waitDepth(), 0);
  EXPECT_EQ(sink.events, (Events{"wait:on", "wait:off"}));
  // After the extra end a new wait starts from 0 again.
  beginWait();
  endWait();
  EXPECT_EQ(sink.waitOnCount, 2);
  EXPECT_EQ(sink.waitOffCount, 2);
}

TEST(WaitCursor, ScopeEndsTheWaitOnEveryPath) {
  testing::RecordingSink sink;
  // The early return leaves through one scope and the other path through two nested ones, yet each
  // call yields a single on/off pair.
  auto leaveEarly = [](bool early) {
    WaitScope wait;
    if (early) return 1;
    WaitScope inner;
    return 2;
  };
  EXPECT_EQ(leaveEarly(true), 1);
  EXPECT_EQ(leaveEarly(false), 2);
  EXPECT_EQ(waitDepth(), 0);
  EXPECT_EQ(sink.events, (Events{"wait:on", "wait:off", "wait:on", "wait:off"}));
}

TEST(Sink, InstallReturnsThePreviousAndNullRestoresTheSilentDefault) {
  testing::RecordingSink outer;
  {
    // The inner sink takes over from the outer one and hands back to it at the closing brace.
    testing::RecordingSink inner;
    setStatus("inner");
    EXPECT_EQ(inner.events, (Events{"status:inner"}));
  }
  setStatus("outer");
  EXPECT_EQ(outer.events, (Events{"status:outer"}));
  // With null installed, outer stays alive but hears nothing, which the unchanged event list at
  // the end confirms.
  NotificationSink* previous = installSink(nullptr);
  EXPECT_EQ(previous, &outer);
  // The silent default answers a question with No and an error box with OK.
  EXPECT_FALSE(askYesNo("Really?"));
  EXPECT_EQ(errorBox("Error", "x"), box::ID_OK);
  EXPECT_EQ(askYesNoCancel(nullptr, "Save?"), box::ID_NO);
  installSink(previous);
  EXPECT_EQ(outer.events, (Events{"status:outer"}));
}

// Text from a preset or a file name reaches a terminal or a box with no byte that acts on it.
TEST(VisibleText, ControlBytesAreShownAsEscapes) {
  const struct {
    std::string given, shown;
  } cases[] = {
      {"/tmp/BELL.WAV", "/tmp/BELL.WAV"},
      {"a\x1B[2Jb", "a\\x1B[2Jb"},
      {"bell\a.wav", "bell\\x07.wav"},
      {"one\nall sounds written", "one\\nall sounds written"},
      {"tab\there\r", "tab\\there\\r"},
      {std::string("nul\0.wav", 8), "nul\\x00.wav"},
      {"del\x7F", "del\\x7F"},
      {"\x1F", "\\x1F"},
      {"C:\\SOUNDS\\BELL.WAV", "C:\\SOUNDS\\BELL.WAV"},  // backslashes stay
      {"csi\xC2\x9B"
       "2J",
       "csi\\u009B2J"},                                  // a C1 control in UTF-8
      {"caf\xC3\xA9 \xC2\xA0", "caf\xC3\xA9 \xC2\xA0"},  // letters and a no-break space stay
      {"cut\xC2", "cut\xC2"},
      {"\x20~", " ~"},
  };
  for (const auto& c : cases) EXPECT_EQ(visibleText(c.given), c.shown) << c.given;
}

// A thread with a sink of its own keeps its reports and its status to itself: the installed sink
// hears nothing of them, nor of another thread's.
TEST(ThreadSink, ReportsGoToTheThreadsOwnSinkAndStateAndComeBackAfter) {
  testing::RecordingSink installed;
  setStatus("Playing...");
  // Leaves a status and a depth of 1 on this thread, so that the zero values seen inside the
  // scopes and the return to these can both be checked.
  beginWait();
  MessageLines lines[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t)
    threads[t] = std::thread([&lines, t] {
      // Each thread writes to its own element of lines, so no lock is needed.
      ThreadSinkScope scope(&lines[t]);
      EXPECT_EQ(statusText(), "");
      EXPECT_EQ(waitDepth(), 0);
      setStatus("Generating");
      errorBox("Error", "thread %d", t);
    });
  // The joins must come before lines is read, since they order the threads' writes before the
  // checks.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(lines[0].text(), "Error: thread 0\n");
  EXPECT_EQ(lines[1].text(), "Error: thread 1\n");
  EXPECT_TRUE(lines[0].errorShown());
  EXPECT_TRUE(installed.boxes.empty());

  {
    MessageLines own;
    // Declared after own, so it is destroyed first and the thread stops using the sink before the
    // sink goes away.
    ThreadSinkScope scope(&own);
    EXPECT_EQ(statusText(), "");
    EXPECT_EQ(waitDepth(), 0);
    errorBox("Warning", "Length truncated!");
    EXPECT_TRUE(own.errorShown());
    {
      MessageLines inner;
      ThreadSinkScope nested(&inner);
      errorBox("Error", "inner");
    }
    errorBox("Error", "outer");  // the outer scope's sink again
    EXPECT_EQ(own.text(), "Warning: Length truncated!\nError: outer\n");
  }
  {
    ThreadSinkScope silent(nullptr);  // reports go nowhere, not to the installed sink
    errorBox("Error", "unseen");
  }
  // The calling thread's sink and state are back as they were.
  EXPECT_EQ(statusText(), "Playing...");
  EXPECT_EQ(waitDepth(), 1);
  // Balances the beginWait made before the threads were started.
  endWait();
  errorBox("Error", "seen");
  ASSERT_EQ(installed.boxes.size(), 1u);
  EXPECT_EQ(installed.boxes[0].text, "seen");
}

// An "Error" counts as a failure, but of the two warnings here just "Length truncated!" does; the
// others are written as lines without setting errorShown().
TEST(MessageLines, BoxesAndFallbacksAreLinesAndOnlyFailuresCount) {
  struct Case {
    const char* caption;
    const char* text;
    bool counts;
  };
  const Case cases[] = {{"Error", "Unable to load .WAV a.wav", true},
                        {"Warning", "Length truncated!", true},
                        {"Warning", "Something else", false},
                        {"Question", "Save now?", false}};
  for (const Case& c : cases) {
    MessageLines lines;
    lines.beginSound("p.syn: ");
    // There is nobody to answer, so the reply is ID_OK even for the "Question" caption.
    EXPECT_EQ(lines.messageBox(c.caption, c.text, box::ERROR_FLAGS, nullptr), box::ID_OK);
    EXPECT_EQ(lines.text(), std::string("p.syn: ") + c.caption + ": " + c.text + "\n");
    EXPECT_EQ(lines.errorShown(), c.counts) << c.caption << " " << c.text;
  }
  MessageLines lines;
  // A fallback is written as a warning that names the oscillator, and it counts as a failure.
  // Without beginSound the line has no prefix.
  lines.sourceFellBack({2, "silence", "x.wav", "not a WAV file"});
  EXPECT_EQ(lines.text(), "Warning: oscillator 2: x.wav: not a WAV file; it plays silence\n");
  EXPECT_TRUE(lines.errorShown());
}

}  // namespace
}  // namespace quenor
