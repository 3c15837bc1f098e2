// The main window: caption, colour, where the panes stand, a first size that shows the whole
// panel, and a Make through the core drawing both views and ending on "Ready".
#include <QMenuBar>
#include <QtTest>
#include <memory>

#include "engine/renderer.h"
#include "patch/synth.h"
#include "shell/logo_pane.h"
#include "shell/main_window.h"
#include "shell/status_line.h"
#include "shell/wave_view.h"
#include "shell/window_sink.h"

using namespace quenor;
using namespace quenor::ui;

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { resetNotificationState(); }

  void captionAndColour() {
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Quenor v1.2"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.client()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(2, 2)), QColor(192, 192, 192));
    QCOMPARE(QColor(shot.pixel(630, 75)), QColor(192, 192, 192));
  }

  void panesStandWhereTheyBelong() {
    MainWindow window;
    QCOMPARE(window.upperView()->geometry(), QRect(8, 4, 448, 32));
    QCOMPARE(window.lowerView()->geometry(), QRect(8, 36, 448, 32));
    QCOMPARE(window.logoPane()->geometry(), QRect(460, 4, 160, 32));
    QCOMPARE(window.statusLine()->geometry(), QRect(460, 36, 160, 32));
    // Created in this order: upper view, lower view, banner, status pane.
    const QObjectList children = window.client()->children();
    QCOMPARE(children.indexOf(window.upperView()), 0);
    QCOMPARE(children.indexOf(window.lowerView()), 1);
    QCOMPARE(children.indexOf(window.logoPane()), 2);
    QCOMPARE(children.indexOf(window.statusLine()), 3);
  }

  void firstSizeShowsTheWholePanel() {
    MainWindow window;
    const QSize first = window.size();
    QVERIFY(first.width() >= 640 && first.height() >= 480);
    const QSize units = panelPixelSize();
    QVERIFY(first.width() >= 8 + units.width() &&
            first.height() >= PANEL_POSITION.y() + units.height());

    // A panel whose controls cover (900, 620) of a larger dialog rectangle.
    auto* panel = new QWidget;
    panel->setFixedSize(1000, 700);
    window.placePanel(panel, QSize(900, 620));
    QCOMPARE(panel->parentWidget(), window.client());
    QCOMPARE(panel->pos(), PANEL_POSITION);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.client()->size(), QSize(8 + 900 + 8, PANEL_POSITION.y() + 620 + 8));
    // A small panel leaves the first size at 640 x 480.
    MainWindow small;
    auto* smallPanel = new QWidget;
    smallPanel->setFixedSize(300, 200);
    small.placePanel(smallPanel);
    QCOMPARE(small.size(), QSize(640, 480));
    // With a menu bar the client area keeps that size below it.
    small.menuBar()->addMenu(QStringLiteral("&File"));
    small.fitFirstSize();
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    QCOMPARE(small.client()->size(), QSize(640, 480));
  }

  void closeRequestCanKeepTheWindowOpen() {
    MainWindow window;
    int asked = 0;
    bool allow = false;
    window.setCloseRequest([&]() {
      ++asked;
      return allow;
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    allow = true;
    QVERIFY(window.close());
    QCOMPARE(asked, 2);
  }

  void makeDrawsBothViewsAndEndsReady() {
    MainWindow window;
    WindowSink sink(&window, window.statusLine(), window.upperView(), window.lowerView());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage emptyView = window.upperView()->image();

    SampleBuffer buffer;
    auto synth = std::make_unique<Synth>(buffer.bytes());
    QVERIFY(synth->make());

    for (WaveView* view : {window.upperView(), window.lowerView()}) {
      const QImage image = view->image();
      QVERIFY(image != emptyView);
      int trace = 0;
      for (int y = 1; y < 31; ++y)
        for (int x = 1; x < 415; ++x) trace += QColor(image.pixel(x, y)) != QColor(Qt::black);
      QVERIFY2(trace > 400, qPrintable(QString::number(trace)));
      // What the pane shows now is the image, without waiting for the event loop.
      QCOMPARE(view->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, 416, 32),
               image);
    }
    QCOMPARE(window.statusLine()->text(), QStringLiteral("Ready"));
    QVERIFY(!QApplication::overrideCursor());
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
