// The main window: caption, colour, where the panes stand, a first size that shows the whole
// panel, and a Make through the core drawing both views and ending on "Ready".
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>
#include <map>
#include <memory>

#include "base/wave_format.h"
#include "engine/renderer.h"
#include "patch/synth.h"
#include "shell/dialogs/dialog_layout.h"
#include "shell/help/help_window.h"
#include "shell/settings/settings.h"
#include "shell/window/box_tables.h"
#include "shell/window/logo_pane.h"
#include "shell/window/main_window.h"
#include "shell/window/program_dialog.h"
#include "shell/window/status_line.h"
#include "shell/window/wave_view.h"
#include "shell/window/window_sink.h"

using namespace quenor;
using namespace quenor::ui;

namespace {
// A QFont holds its size either in pixels or in points, and pixelSize() is -1 when points were
// set. Scaling whichever one is set keeps the font in its own unit: 11 pixels times 2 gives 22
// pixels, 9 points times 2 gives 18 points.
QFont scaledFontForTest(QFont font, int times) {
  if (font.pixelSize() > 0)
    font.setPixelSize(font.pixelSize() * times);
  else
    font.setPointSizeF(font.pointSizeF() * times);
  return font;
}
}  // namespace

// Qt Test runs the private slots in the order they are declared. Each test builds its own windows,
// but the settings folder is shared by the whole run, so a zoom, toolbar state or window place
// stored by one test is still there for the next. Tests that count from 100 % therefore set that
// zoom themselves or start from what came before.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Deletes its folder when destroyed. As a member it lives as long as the test object, so the
  // path put in the environment stays valid for every test.
  QTemporaryDir config_;

 private slots:
  // Runs once, before the first test, so that no window is built before the settings point at the
  // temporary folder instead of the user's own configuration.
  void initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
  }
  // Runs before every test function and again before every data row, so notification state from
  // one does not reach the next.
  void init() { resetNotificationState(); }

  void captionAndColour() {
    MainWindow window;
    // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as written; on
    // screen it becomes a mark only while isWindowModified() is true.
    QCOMPARE(window.windowTitle(), QStringLiteral("Quenor v1.2[*]"));
    QVERIFY(!window.isWindowModified());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.client()->grab().toImage();
    // Both points lie on bare background: (2, 2) is above and left of the upper view at (8, 4),
    // and (630, 75) is right of the banner, whose last column is 619, and below the status pane,
    // whose last row is 67.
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
    // children() keeps the order in which children were added, and raise() or lower() moves an
    // entry. The indexes therefore pin the stacking of the four panes as well as their creation.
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
    // The second argument is the part the controls cover, smaller than the widget. The expected
    // client size below is built from it, 8 + 900 + 8 = 916 pixels wide, and not from the widget's
    // 1000.
    window.placePanel(panel, QSize(900, 620));
    // The client area becomes the panel's parent and so its owner, which is why the test never
    // deletes the panel.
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
    // The menu bar takes its height from the window, so the size has to be fitted again once the
    // bar has a menu; the window grows and the client area stays 640 x 480.
    small.fitFirstSize();
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    QCOMPARE(small.client()->size(), QSize(640, 480));
  }

  // The callback decides whether a close goes through: false makes close() return false and leaves
  // the window visible, true lets it close. The count of 2 shows that one attempt asks exactly
  // once.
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
    // The Synth below is handed the buffer and not the sink, so the sink has to stand before
    // make() for the views and the status pane to follow the Make.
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
      // The loops leave out the outermost pixels of the 416 x 32 picture, so a frame cannot count
      // as trace. Of the 414 x 30 inner pixels more than 400 must be coloured, about one for each
      // column.
      for (int y = 1; y < 31; ++y)
        for (int x = 1; x < 415; ++x) trace += QColor(image.pixel(x, y)) != QColor(Qt::black);
      QVERIFY2(trace > 400, qPrintable(QString::number(trace)));
      // What the pane shows now is the image, without waiting for the event loop.
      QCOMPARE(view->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, 416, 32),
               image);
    }
    QCOMPARE(window.statusLine()->text(), QStringLiteral("Ready"));
    // An override cursor left here would mean that one set during the Make was never restored.
    QVERIFY(!QApplication::overrideCursor());
  }

  void soundFactsOfAnImage() {
    // 8-bit mono at 11025 Hz: 11025 frames of silence with one sample at 64 (half scale below).
    std::vector<uint8_t> image(WAVE_HEADER_BYTES + 11025, 128);
    // The last argument is the length of the sound data in bytes; in 8-bit mono one frame is one
    // byte, so it equals the 11025 frames expected below.
    writeWaveHeader(image.data(), pcmFormat(11025, 1, 8), 11025);
    // 8-bit PCM is unsigned with silence at 128. The value 64 is 64 steps below it, 64 / 128 = 0.5
    // of full scale, and 20 * log10(0.5) = -6.02, shown as -6.0 dBFS.
    image[WAVE_HEADER_BYTES + 100] = 64;
    const std::optional<SoundFacts> facts = soundFactsOf(image.data(), image.size());
    QVERIFY(facts);
    QCOMPARE(facts->frames, 11025u);
    QCOMPARE(facts->rate, 11025u);
    QCOMPARE(soundFactsText(*facts),
             QStringLiteral("1000 ms, 11025 frames at 11025 Hz   Peak -6.0 dBFS"));
    // With every sample at 128 the peak is 0, whose logarithm has no finite value; the text must
    // show that as "-inf" and still give the length.
    image[WAVE_HEADER_BYTES + 100] = 128;
    QCOMPARE(soundFactsText(*soundFactsOf(image.data(), image.size())),
             QStringLiteral("1000 ms, 11025 frames at 11025 Hz   Peak -inf dBFS"));
    // The length is rounded to the nearest millisecond: at 44100 Hz 17648 frames are 400.18 ms,
    // 17662 frames 400.50 ms less a little, 17663 frames 400.52 ms, 44099 frames 999.98 ms.
    const struct {
      uint32_t frames;
      const char* shown;
    } lengths[] = {{17648, "400 ms"}, {17662, "400 ms"}, {17663, "401 ms"}, {44099, "1000 ms"}};
    for (const auto& l : lengths) {
      SoundFacts f;
      f.frames = l.frames;
      f.rate = 44100;
      QVERIFY2(soundFactsText(f).startsWith(QLatin1String(l.shown) + QLatin1Char(',')),
               qPrintable(soundFactsText(f)));
    }
    // Twenty bytes end before the contents of a WAVE format chunk (12 bytes of RIFF header and 8
    // of chunk header), so there is nothing to read a rate from.
    QVERIFY(!soundFactsOf(image.data(), 20));
    image[0] = 'X';  // no sound made yet
    QVERIFY(!soundFactsOf(image.data(), image.size()));
  }

  void makeShowsLengthAndPeakAndAClickPlays() {
    MainWindow window;
    WindowSink sink(&window, window.statusLine(), window.upperView(), window.lowerView());
    SampleBuffer buffer;
    window.setSoundImage(buffer.bytes(), SAMPLE_BUFFER_BYTES);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.soundFacts()->text(), QString());
    auto synth = std::make_unique<Synth>(buffer.bytes());
    QVERIFY(synth->make());
    // The facts may arrive after make() has returned. QTRY_VERIFY keeps processing events until
    // the text is there or its time runs out, where a plain QVERIFY could look too early.
    QTRY_VERIFY(window.soundFacts()->text().endsWith(QStringLiteral("dBFS")));
    QVERIFY(window.soundFacts()->text().contains(QStringLiteral(" frames at 22050 Hz")));
    QVERIFY(window.soundFacts()->geometry().top() >= window.lowerView()->geometry().bottom());
    // The spy has to be connected before the clicks, as it records only signals sent from then on.
    QSignalSpy play(&window, &MainWindow::playRequested);
    QTest::mouseClick(window.lowerView(), Qt::LeftButton);
    QTest::mouseClick(window.upperView(), Qt::LeftButton);
    QCOMPARE(play.size(), 2);
  }

  void toolbarAndViewMenuOverTheCommands() {
    MainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"));
    window.menuBar()->addMenu(QStringLiteral("&Help"));
    std::map<QString, QAction*> actions;
    // Hands out one action per name: the first request creates it, later ones return the same
    // pointer through the reference into the map. The window is the parent and frees them. The
    // text is just the command's name, so button words such as "Coin" have to come from
    // installCommands().
    const auto action = [&](const QString& name) {
      QAction*& a = actions[name];
      if (!a) {
        a = new QAction(name, &window);
        if (name == QLatin1String("random.coin"))
          a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
      }
      return a;
    };
    window.installCommands(action);
    QToolBar* bar = window.toolBar();
    QVERIFY(bar);
    QStringList texts;
    for (QAction* a : bar->actions())
      if (!a->isSeparator()) texts << a->iconText();
    QCOMPARE(texts, QStringList({"Coin", "Laser", "Explosion", "Jump", "Power-up", "Hit", "Blip",
                                 "Anything", "Mutate", "Make", "Play"}));
    QCOMPARE(actions[QStringLiteral("random.coin")]->toolTip(), QStringLiteral("Coin (Ctrl+1)"));
    QVERIFY(!actions[QStringLiteral("make")]->icon().isNull());
    QStringList menus;
    for (QAction* m : window.menuBar()->actions()) menus << m->text();
    // "&View" was not added above; installCommands() must insert it before "&Help" and not append
    // it.
    QCOMPARE(menus, QStringList({"&File", "&View", "&Help"}));
    // Hiding the toolbar leaves the client area its size and is remembered.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A known start for the zoom steps at the end: one step up from 100 is 150, one step down is
    // 100 again.
    window.setZoom(100);
    const QSize client = window.client()->size();
    window.viewAction(QStringLiteral("toolbar"))->trigger();
    QVERIFY(bar->isHidden());
    QCOMPARE(window.client()->size(), client);
    // The default of 1 differs from the expected 0, so this passes only if hiding the toolbar
    // really stored a value.
    QCOMPARE(readSettingInt(TOOLBAR_KEY, 1), int16_t(0));
    window.viewAction(QStringLiteral("toolbar"))->trigger();
    QVERIFY(!bar->isHidden());
    // Ctrl+= and Ctrl+- step the zoom.
    window.activateWindow();
    // Qt delivers keyboard shortcuts to the active window, so the key clicks below would do
    // nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(window.zoom(), 150);
    QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(window.zoom(), 100);
  }

  void zoom200PaintsEverythingTwiceAsLarge() {
    MainWindow window;
    auto* panel = new QWidget;
    panel->setFixedSize(300, 200);
    auto* inside = new QLabel(QStringLiteral("Cut:"), panel);
    inside->setGeometry(10, 20, 40, 12);
    QFont font = panel->font();
    font.setPixelSize(11);
    panel->setFont(font);
    window.placePanel(panel);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage before = window.upperView()->grab().toImage();
    window.setZoom(200);
    QCOMPARE(readSettingInt(ZOOM_KEY, 0), int16_t(200));
    QCOMPARE(window.client()->size(), window.firstClientSize() * 2);
    QCOMPARE(window.upperView()->geometry(), QRect(16, 8, 896, 64));
    QCOMPARE(window.statusLine()->geometry(), QRect(920, 72, 320, 64));
    QCOMPARE(panel->pos(), PANEL_POSITION * 2);
    QCOMPARE(panel->size(), QSize(600, 400));
    QCOMPARE(inside->geometry(), QRect(20, 40, 80, 24));
    QCOMPARE(panel->font().pixelSize(), 22);
    // The view paints its picture with each pixel doubled, the channel label from its twin.
    const QImage after = window.upperView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(after.size(), QSize(896, 64));
    // Pixel p becomes the 2 x 2 block starting at (2x, 2y), and its lower right pixel is compared:
    // (415, 31) is looked up at (831, 63). The points stay within the 416-pixel picture, since the
    // label beside it is not a doubled copy.
    for (const QPoint p : {QPoint(0, 0), QPoint(5, 5), QPoint(415, 31), QPoint(200, 16)})
      QCOMPARE(QColor(after.pixel(2 * p.x() + 1, 2 * p.y() + 1)), QColor(before.pixel(p)));
    // Back to 100 %: every place as before.
    window.zoomOut();
    window.zoomOut();
    QCOMPARE(window.zoom(), 100);
    QCOMPARE(window.upperView()->geometry(), QRect(8, 4, 448, 32));
    QCOMPARE(inside->geometry(), QRect(10, 20, 40, 12));
    QCOMPARE(panel->font().pixelSize(), 11);
  }

  void dialogsMenusAndTheReferenceFollowTheZoom() {
    MainWindow window;
    window.setZoom(100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Measured at 100 % as the yardstick. The dialog compared with it is a new one, built after
    // the zoom has changed.
    ProgramDialog plain(dialogAbout(), &window);
    plain.show();
    const QSize size = plain.size();
    QLabel* version = plain.controls().find<QLabel>(393);
    QVERIFY(version);
    const QRect place = version->geometry();
    const int pixels = QFontInfo(version->font()).pixelSize();
    QMenu* view = window.menuBar()->addMenu(QStringLiteral("&File"));
    const int menuPixels = QFontInfo(view->font()).pixelSize();

    // At 200 % a box shown then is twice as large, its texts too; so are the menus.
    window.setZoom(200);
    QCOMPARE(zoomOf(&window), 200);
    ProgramDialog about(dialogAbout(), &window);
    about.show();
    QCOMPARE(about.size(), size * 2);
    QLabel* zoomed = about.controls().find<QLabel>(393);
    QCOMPARE(zoomed->geometry(), QRect(place.topLeft() * 2, place.size() * 2));
    // One pixel of slack for rounding: a font of 12.5 pixels is reported as 13, and doubled it is
    // 25, which is 2 * 13 - 1.
    QVERIFY(QFontInfo(zoomed->font()).pixelSize() >= 2 * pixels - 1);
    QVERIFY(QFontInfo(view->font()).pixelSize() >= 2 * menuPixels - 1);
    window.addToolBar(QStringLiteral("Bar"));  // the bars' right-click menu lists it
    // createPopupMenu() gives its caller the menu to own, and returns null for a window without
    // toolbars or docks, hence the bar added above.
    std::unique_ptr<QMenu> bars(window.createPopupMenu());
    QVERIFY(bars);
    QVERIFY(QFontInfo(bars->font()).pixelSize() >= 2 * menuPixels - 1);

    // A dialog that would not fit the screen at 200 % takes the largest zoom that fits.
    const QSize screen = window.screen()->availableSize();
    // Two thirds of the screen doubled would be four thirds of it, while 1.5 times just fills it.
    // On 800 pixels: 533 wide, 1066 at 200 %, 800 at 150 %.
    QDialog large(&window);
    large.setFixedSize(screen.width() * 2 / 3, screen.height() * 2 / 3);
    zoomDialog(&large, 200);
    QCOMPARE(large.size(), QSize(screen.width() * 2 / 3, screen.height() * 2 / 3) * 1.5);

    // The reference's text: twice the size at 200 %, as it was at 100 %.
    HelpWindow reference(QStringLiteral("no-such-reference.html"));
    const QFont base = reference.browser()->font();
    reference.setZoom(200);
    QCOMPARE(QFontInfo(reference.browser()->font()).pixelSize(),
             QFontInfo(scaledFontForTest(base, 2)).pixelSize());
    reference.setZoom(100);
    // Compares the whole font, not just its size, so going to 200 % and back must leave no trace.
    QCOMPARE(reference.browser()->font(), base);
  }

  // The wave views grow to the width instead, the banner keeping to the right.
  void largerWindowKeepsThePanelInTheMiddle() {
    MainWindow window;
    auto* panel = new QWidget;
    panel->setFixedSize(700, 500);
    window.placePanel(panel);
    window.setZoom(100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(panel->pos(), PANEL_POSITION);
    // The first size is also the smallest, so the window can be enlarged from here but not made
    // smaller.
    QCOMPARE(window.minimumSize(), window.size());
    const int viewWidth = window.upperView()->width();
    window.resize(window.size() + QSize(200, 100));
    // Half of the extra 200 x 100 pixels goes on each side of the panel, which moves it by (100,
    // 50). The views share the 50 downwards but keep their left edge and take the full 200 as
    // width.
    QTRY_COMPARE(panel->pos(), PANEL_POSITION + QPoint(100, 50));
    QCOMPARE(window.upperView()->pos(), QPoint(8, 4 + 50));
    QCOMPARE(window.upperView()->width(), viewWidth + 200);
  }

  // The place kept in the settings is put back, the screen's very edge (x or y = 0) included;
  // a place on no screen is not.
  void placeIsPutBack_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("moved");
    QTest::newRow("the top left corner") << 0 << 0 << true;
    QTest::newRow("the left edge") << 0 << 40 << true;
    QTest::newRow("the top edge") << 30 << 0 << true;
    QTest::newRow("inside") << 30 << 40 << true;
    QTest::newRow("on no screen") << 20000 << 20000 << false;
  }
  void placeIsPutBack() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, moved);
    writeSettingInt(WINDOW_X_KEY, static_cast<int16_t>(x));
    writeSettingInt(WINDOW_Y_KEY, static_cast<int16_t>(y));
    MainWindow window;
    // A place no row asks for: still being at (7, 9) shows that restorePlace() left the window
    // alone, and a window at (0, 0) was really moved there.
    window.move(7, 9);
    window.restorePlace();
    QCOMPARE(window.pos(), moved ? QPoint(x, y) : QPoint(7, 9));
  }

  void zoomForTheScreen_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("screenWidth");
    QTest::addColumn<int>("zoom");
    QTest::newRow("768 lines") << 768 << 0 << 100;
    QTest::newRow("1080 lines") << 1080 << 0 << 150;
    QTest::newRow("1440 lines") << 1440 << 0 << 200;
    QTest::newRow("2160 lines") << 2160 << 0 << 200;
    QTest::newRow("2880 lines") << 2880 << 0 << 200;
    QTest::newRow("unknown") << 0 << 0 << 100;
    // A 640-pixel panel and the 320-pixel sound list: 150 % is 1440 pixels wide.
    QTest::newRow("1280 x 1024") << 1024 << 1280 << 100;
    QTest::newRow("1920 x 1080") << 1080 << 1920 << 150;
  }
  void zoomForTheScreen() {
    QFETCH(int, screen);
    QFETCH(int, screenWidth);
    QFETCH(int, zoom);
    // The window is 500 pixels high and 960 wide at 100 %. The rows agree with a limit of 85 % of
    // the screen's height: of 1080 lines that is 918, so 750 (150 %) fits and 1000 (200 %) does
    // not. At 2880 lines more would fit, yet 200 is the most given. A width of 0 sets no limit.
    QCOMPARE(zoomForScreen(screen, 500, screenWidth, 640 + 320), zoom);
  }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
