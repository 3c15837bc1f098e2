// The first start's zoom as it comes out on the screens people have. The program is started on
// the offscreen platform given one screen (CMakeLists.txt registers this test once per screen,
// each with its configuration file), without a zoom in the settings: the window must show whole
// on that screen, the sound list included, at the largest zoom that leaves the screen's panels a
// margin of 15 % of its height.
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

#include "shell/app/app.h"
#include "shell/settings/settings.h"
#include "shell/window/main_window.h"

using namespace quenor;
using namespace quenor::ui;

namespace {

// The zoom in percent a first start gives on each screen, with the sound list beside the panel
// and without it. The window is 640 x 533 pixels at 100 % (the panel's 640 x 480 client area and
// the menu bar and toolbar), 960 wide with the list; a zoom fits when its height stays within 85 %
// of the screen's height and its width (the list's included) within the screen's width.
struct ScreenRow {
  QSize screen;
  int withList;
  int withoutList;
};
constexpr ScreenRow SCREENS[] = {
    {{1280, 720}, 100, 100},  {{1366, 768}, 100, 100},
    {{1440, 900}, 100, 100},  // 150 % is 800 pixels high, more than 85 % of 900
    {{1920, 1080}, 150, 150}, {{1920, 1200}, 150, 150},
    {{1920, 1440}, 150, 200},  // the list at 200 % would take the screen's whole width and more
    {{2560, 1440}, 200, 200}, {{3840, 2160}, 200, 200},
    {{1280, 1024}, 100, 150},  // high enough for 150 %, but 1440 pixels wide with the list
    {{1080, 1920}, 100, 150},  // a screen turned upright: the width decides
};

class FirstZoomTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    qputenv("SDL_AUDIODRIVER", "dummy");  // start-up checks for an output device
  }

  void firstStartFitsTheScreen_data() {
    QTest::addColumn<QByteArray>("settingsBody");
    QTest::addColumn<bool>("listShown");
    QTest::addColumn<int>("zoom");
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const ScreenRow* row = std::find_if(std::begin(SCREENS), std::end(SCREENS),
                                        [&](const ScreenRow& r) { return r.screen == screen; });
    if (row == std::end(SCREENS))
      QFAIL(qPrintable(
          QStringLiteral("no row for a %1 x %2 screen").arg(screen.width()).arg(screen.height())));
    // A first start has no setting for the list: it shows, as every screen here is wide enough
    // for the window and the list at 100 %.
    QTest::newRow("the list (first start)") << QByteArray() << true << row->withList;
    QTest::newRow("the list hidden") << QByteArray("SOUNDS=0\n") << false << row->withoutList;
  }
  void firstStartFitsTheScreen() {
    QFETCH(QByteArray, settingsBody);
    QFETCH(bool, listShown);
    QFETCH(int, zoom);
    QFile file(dir_.filePath(QStringLiteral("MORVADEL.INI")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Quenor]\nFIRST_TIME=1\nMAKE_ON_CHANGE=0\n" + settingsBody);
    file.close();
    Program program({});
    QVERIFY(program.start());
    MainWindow* window = program.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* list = window->findChild<QDockWidget*>();
    QVERIFY(list);
    QCOMPARE(list->isVisible(), listShown);
    QCOMPARE(zoomOf(window), zoom);
    // The whole window, its frame and the list included, is on the screen.
    const QRect room = window->screen()->availableGeometry();
    QVERIFY2(room.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("a %1 x %2 window at %3 % on a %4 x %5 screen")
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(zoom)
                            .arg(room.width())
                            .arg(room.height())));
    if (listShown) QVERIFY(window->rect().contains(list->geometry()));
  }
};

}  // namespace

QTEST_MAIN(FirstZoomTest)
#include "first_zoom_test.moc"
