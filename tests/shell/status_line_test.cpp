// The status pane as the notifications draw it: "Ready" (or the idle text set for the run) for an
// empty text, the cyan lettering with its blue outline, the bar's block counts and its restart,
// and painting inside the call.
#include <QtTest>

#include "notify/notifications.h"
#include "shell/window/status_line.h"
#include "shell/window/window_sink.h"

using namespace quenor;
using namespace quenor::ui;

namespace {

constexpr QRgb BLUE = 0xFF0000FF, CYAN = 0xFF00FFFF;

QImage shot(StatusLine& line) {
  return line.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Blocks shown from the left: block i is blue at its top-left corner and cyan inside.
int blocksIn(const QImage& image) {
  int n = 0;
  while (n < PROGRESS_BLOCKS) {
    const QRect r = StatusLine::blockRect(n);
    if ((image.pixel(r.topLeft()) | 0xFF000000) != BLUE) break;
    if ((image.pixel(r.center()) | 0xFF000000) != CYAN) break;
    ++n;
  }
  return n;
}

int countColour(const QImage& image, const QRect& area, QRgb colour) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += (image.pixel(x, y) | 0xFF000000) == colour;
  return n;
}

// Counts the pane's paint events.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

class StatusLineTest : public QObject {
  Q_OBJECT

 private:
  QWidget window_;
  StatusLine* line_ = nullptr;
  WindowSink* sink_ = nullptr;

 private slots:
  void init() {
    resetNotificationState();
    line_ = new StatusLine(&window_);
    sink_ = new WindowSink(&window_, line_, nullptr, nullptr);
    window_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window_));
  }
  void cleanup() {
    delete sink_;
    delete line_;
  }

  void placedAtTheTopRight() { QCOMPARE(line_->geometry(), QRect(460, 36, 160, 32)); }

  void emptyTextShowsReadyInCyanWithABlueOutline() {
    setStatus("");
    QCOMPARE(line_->text(), QStringLiteral("Ready"));
    const QImage ready = shot(*line_);
    const QRect textArea(0, 0, 160, 17);
    QVERIFY(countColour(ready, textArea, CYAN) > 20);
    QVERIFY(countColour(ready, textArea, BLUE) > 20);
    // The cyan letters stand one pixel down and right of the first blue copy: every cyan pixel
    // has lettering (blue or cyan) up and to its left.
    for (int y = 1; y < 17; ++y) {
      for (int x = 1; x < 160; ++x) {
        if ((ready.pixel(x, y) | 0xFF000000) != CYAN) continue;
        const QRgb upLeft = ready.pixel(x - 1, y - 1) | 0xFF000000;
        QVERIFY(upLeft == CYAN || upLeft == BLUE);
      }
    }
    setStatus("Ready");
    QCOMPARE(shot(*line_), ready);
    setStatus("Generating");
    QVERIFY(shot(*line_) != ready);
    QCOMPARE(blocksIn(ready), 0);
  }

  void blocksForPercentages_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("blocks");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("4") << 4 << 1;
    QTest::newRow("50") << 50 << 15;
    QTest::newRow("99") << 99 << 31;
    QTest::newRow("100") << 100 << 31;
    QTest::newRow("above 100") << 250 << 31;
  }
  void blocksForPercentages() {
    QFETCH(int, percent);
    QFETCH(int, blocks);
    ProgressBox box;
    openProgress(&box, "Generating");
    stepProgress(&box, static_cast<int16_t>(percent));
    const QImage image = shot(*line_);
    QCOMPARE(blocksIn(image), blocks);
    QCOMPARE(line_->text(), QStringLiteral("Generating"));
    if (blocks < PROGRESS_BLOCKS) {
      // Nothing of the bar beyond the last block.
      const QRect rest(StatusLine::blockRect(blocks).left(), 18, 160 - 5 - 5 * blocks, 12);
      QCOMPARE(countColour(image, rest, CYAN), 0);
    }
    closeProgress(&box);
  }

  void steppingUpThenDownRestartsTheBar() {
    ProgressBox box;
    openProgress(&box, "Adding echo");
    stepProgress(&box, 40);
    QCOMPARE(blocksIn(shot(*line_)), 12);
    stepProgress(&box, 20);
    QCOMPARE(blocksIn(shot(*line_)), 6);
    QCOMPARE(line_->text(), QStringLiteral("Adding echo"));
    stepProgress(&box, 60);
    QCOMPARE(blocksIn(shot(*line_)), 18);
    closeProgress(&box);
    QCOMPARE(blocksIn(shot(*line_)), 0);
    QCOMPARE(line_->text(), QStringLiteral("Ready"));
  }

  void everyChangePaintsInsideTheCall() {
    // A Make never returns to the event loop until it ends: the pane must have painted before
    // each call returns, without any events being processed.
    PaintCounter counter;
    line_->installEventFilter(&counter);
    ProgressBox box;
    int before = counter.paints;
    openProgress(&box, "Boosting output");
    QVERIFY(counter.paints > before);
    before = counter.paints;
    stepProgress(&box, 50);
    QVERIFY(counter.paints > before);
    before = counter.paints;
    stepProgress(&box, 50);  // nothing new to draw
    QCOMPARE(counter.paints, before);
    closeProgress(&box);
    QVERIFY(counter.paints > before);
    before = counter.paints;
    setStatus("Saved");
    QVERIFY(counter.paints > before);
    line_->removeEventFilter(&counter);
  }

  void idleTextStandsForReadyAndAWideTextWraps() {
    line_->setIdleText(QStringLiteral("No sound device: playback is off"));
    QCOMPARE(line_->text(), QStringLiteral("No sound device: playback is off"));
    setStatus("Playing...");
    QCOMPARE(line_->text(), QStringLiteral("Playing..."));
    setStatus("");
    QCOMPARE(line_->text(), QStringLiteral("No sound device: playback is off"));
    // Wider than the pane: its end goes to a second line (below row 17), not past the edge.
    const QImage idle = shot(*line_);
    QVERIFY(countColour(idle, QRect(0, 17, 160, 15), CYAN) > 20);
    QCOMPARE(countColour(idle, QRect(156, 0, 4, 32), CYAN), 0);
    setStatus("Saved");
    QCOMPARE(countColour(shot(*line_), QRect(0, 17, 160, 15), CYAN), 0);
  }

  void aNewIdleTextReplacesTheIdleTextShown() {
    // "Ready" is shown (as the core's status or the idle text): the new idle text takes its
    // place at once; a status that is not idle stays until the next one.
    setStatus("Ready");
    QCOMPARE(line_->text(), QStringLiteral("Ready"));
    line_->setIdleText(QStringLiteral("No sound device: playback is off"));
    QCOMPARE(line_->text(), QStringLiteral("No sound device: playback is off"));
    line_->setIdleText(QStringLiteral("Idle"));
    QCOMPARE(line_->text(), QStringLiteral("Idle"));
    setStatus("Saved");
    line_->setIdleText(QStringLiteral("Ready"));
    QCOMPARE(line_->text(), QStringLiteral("Saved"));
  }

  void aNewTextClearsTheBar() {
    ProgressBox* box = openProgress(nullptr, "Adding delay");
    stepProgress(box, 100);
    QCOMPARE(blocksIn(shot(*line_)), 31);
    setStatus("Wait...");
    QCOMPARE(blocksIn(shot(*line_)), 0);
    closeProgress(box, PROGRESS_DELETE);
  }
};

QTEST_MAIN(StatusLineTest)
#include "status_line_test.moc"
