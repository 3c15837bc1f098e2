// The Help menu and its commands: the items in order where the menu opens, the About box, the
// reference window raised rather than opened twice, the documents started with the viewer
// command, the question while the viewer started last is still running, and the failure box.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <functional>

#include "notify/notifications.h"
#include "shell/help/documents.h"
#include "shell/help/help_menu.h"
#include "shell/help/help_window.h"
#include "shell/window/program_dialog.h"
#include "shell/window/window_sink.h"
#include "tests/support/recording_sink.h"

using namespace quenor;
using namespace quenor::ui;

namespace {

// Runs `look` on the next popup menu or modal window once it is up, if that happens while the
// object lives.
class WhenOpen {
 public:
  // The calls under test block in a nested event loop while their menu or box is up, so the answer
  // has to be arranged beforehand: build this object before the call, and its timer looks every 10
  // ms from inside that loop. The timer is also the context of the connection, so the callback
  // cannot outlive it.
  explicit WhenOpen(std::function<void(QWidget*)> look) : look_(std::move(look)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this]() {
      QWidget* open = QApplication::activePopupWidget();
      if (!open) open = QApplication::activeModalWidget();
      // A window that is not visible yet leaves the timer running, and the next tick looks again.
      if (!open || !open->isVisible()) return;
      // Stopped before look_ runs, since a click or close inside it can process events and would
      // otherwise let a second tick in.
      timer_.stop();
      look_(open);
    });
    timer_.start();
  }

 private:
  QTimer timer_;
  std::function<void(QWidget*)> look_;
};

// Clicks the first visible button whose text matches without its mnemonic, so "&Yes" is found as
// "Yes". text() returns a copy, so remove() leaves the button's own label alone. QFAIL records the
// failure and returns from this function only; the calling lambda goes on.
void pressButton(QWidget* window, const QString& text) {
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (b->text().remove(QLatin1Char('&')) == text && b->isVisible()) {
      QTest::mouseClick(b, Qt::LeftButton);
      return;
    }
  }
  QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

}  // namespace

// The window, the sink and the folder serve the whole run, while HelpCommands is built anew for
// each test, so no remembered viewer or open reference window carries over. Viewer starts are
// observed only through the file the script writes.
class HelpMenuTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QMainWindow window_;
  WindowSink* sink_ = nullptr;
  HelpCommands* help_ = nullptr;
  QString starts_;  // where the viewer script notes each start

  // One line per start, such as "4711 /tmp/x/introduction.html": section 0 is the pid and the rest
  // is the arguments. The script creates the file with its first start, so a file that cannot be
  // opened counts as no starts.
  QStringList viewerStarts() const {
    QFile file(starts_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // The script replaces itself by sleep through exec, so the pid it noted is still that of the
  // running viewer. The signals go out before the file is removed because the file is the only
  // record of the pids; removing it lets the next test count from zero.
  void endViewers() {
    for (const QString& line : viewerStarts())
      ::kill(line.section(QLatin1Char(' '), 0, 0).toInt(), SIGTERM);
    QFile::remove(starts_);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // Points the configuration folder at the temporary one, so the user's own settings stay out of
    // the results and the setting test can put its INI file here.
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    // Each page holds its own file name as heading, which is how the tests tell which page a
    // window shows.
    for (const char* name : {"reference.html", "introduction.html", "howto.html"}) {
      QFile file(dir_.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray("<html><body><h1>") + name + "</h1></body></html>");
    }
    // A viewer that notes its pid and arguments and stays open until it is ended.
    starts_ = dir_.filePath(QStringLiteral("starts.txt"));
    const QString viewer = dir_.filePath(QStringLiteral("viewer.sh"));
    QFile script(viewer);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(
        QStringLiteral("#!/bin/sh\necho \"$$ $*\" >> '%1'\nexec sleep 60\n").arg(starts_).toUtf8());
    // Closed before any start: the text must be on disk, and Linux refuses to execute a file that
    // is still open for writing.
    script.close();
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(DOC_VIEWER_ENV, viewer.toLocal8Bit());

    // The menu position is measured from this central widget; at 700 by 500 the point (400, 100)
    // lies inside the window.
    window_.setCentralWidget(new QWidget);
    window_.resize(700, 500);
    window_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window_));
    sink_ = new WindowSink(&window_, nullptr, nullptr, nullptr);
  }
  void init() { help_ = new HelpCommands(&window_, dir_.path() + QLatin1Char('/')); }
  // Runs after failed tests too. HelpCommands goes first, so the viewers are ended when no command
  // object is left to react to it.
  void cleanup() {
    delete help_;
    endViewers();
  }
  void cleanupTestCase() { delete sink_; }

  void menuItemsInOrderAt400By100() {
    QStringList items;
    QPoint shownAt;
    // Only records and closes; the comparisons wait until showHelpMenu() has returned, because a
    // QVERIFY in here leaves just the lambda and not the test.
    WhenOpen opened1([&](QWidget* popup) {
      auto* menu = qobject_cast<QMenu*>(popup);
      QVERIFY(menu);
      shownAt = menu->pos();
      for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
      menu->close();  // closed without a choice: nothing happens
    });
    bool designerRan = false;
    help_->customOscillator = [&designerRan]() { designerRan = true; };
    help_->showHelpMenu();
    QCOMPARE(items,
             (QStringList{QStringLiteral("About"), QStringLiteral("-"),
                          QStringLiteral("&Parameter Reference"), QStringLiteral("&Introduction"),
                          QStringLiteral("&How to"), QStringLiteral("-"),
                          QStringLiteral("&Make a custom oscillator...")}));
    QCOMPARE(shownAt, window_.centralWidget()->mapToGlobal(QPoint(400, 100)));
    QVERIFY(!designerRan);
    QVERIFY(!help_->helpWindow());
    QCOMPARE(viewerStarts(), QStringList());
  }

  void chosenItemRunsItsCommand() {
    bool designerRan = false;
    help_->customOscillator = [&designerRan]() { designerRan = true; };
    WhenOpen opened2([](QWidget* popup) {
      auto* menu = qobject_cast<QMenu*>(popup);
      QVERIFY(menu);
      QAction* designer = menu->actions().last();
      // actionGeometry() is in the menu's own coordinates, as mouseClick() expects, so this goes
      // the way of a real click instead of triggering the action directly.
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(designer).center());
    });
    help_->showHelpMenu();
    QVERIFY(designerRan);
  }

  void aboutBoxShowsTheVersion() {
    QString title, version;
    // The texts are copied out while the box is open; pressing OK then ends the modal loop and
    // lets runHelpCommand() return.
    WhenOpen opened3([&](QWidget* modal) {
      auto* dialog = qobject_cast<ProgramDialog*>(modal);
      QVERIFY(dialog);
      title = dialog->windowTitle();
      version = qobject_cast<QLabel*>(dialog->control(393))->text();
      pressButton(dialog, QStringLiteral("OK"));
    });
    help_->runHelpCommand(helpid::ABOUT);
    QCOMPARE(title, QStringLiteral("About Quenor"));
    QCOMPARE(version, QStringLiteral("Version 1.2"));
    QVERIFY(!QApplication::activeModalWidget());
  }

  void referenceIsRaisedNotDuplicated() {
    help_->runHelpCommand(helpid::REFERENCE);
    HelpWindow* first = help_->helpWindow();
    QVERIFY(first && first->isVisible());
    QVERIFY(first->browser()->toPlainText().contains(QStringLiteral("reference.html")));
    // A minimized window still exists, so the second request has to find it instead of building
    // another.
    first->showMinimized();
    help_->runHelpCommand(helpid::REFERENCE);
    QCOMPARE(help_->helpWindow(), first);
    int helpWindows = 0;
    // The same pointer alone would not reveal a stray extra window, so all top-level widgets are
    // counted, each match adding 1.
    for (QWidget* w : QApplication::topLevelWidgets())
      helpWindows += qobject_cast<HelpWindow*>(w) != nullptr;
    QCOMPARE(helpWindows, 1);
    help_->closeHelp();
    QVERIFY(!help_->helpWindow());
  }

  void referenceClosesWithEscapeAndCtrlW() {
    for (const QKeySequence key :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
      help_->runHelpCommand(helpid::REFERENCE);
      HelpWindow* reference = help_->helpWindow();
      QVERIFY(reference && reference->isVisible());
      // Qt delivers shortcuts only in the active window, hence the wait before the key. It is sent
      // to the browser, so the browser must not swallow it. The second round also shows that the
      // reference opens again after being closed.
      reference->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(reference));
      QTest::keySequence(reference->browser(), key);
      QVERIFY2(!reference->isVisible(), qPrintable(key.toString()));
    }
  }

  void documentsShowInTheReferenceWindowWithoutADesktopViewer() {
    const QByteArray viewer = qgetenv(DOC_VIEWER_ENV);
    const QByteArray path = qgetenv("PATH");
    qunsetenv(DOC_VIEWER_ENV);
    // With the variable unset and no setting file, the command falls back to xdg-open, which this
    // PATH cannot supply.
    qputenv("PATH", dir_.path().toLocal8Bit());  // no xdg-open there
    help_->runHelpCommand(helpid::HOW_TO);
    // Both variables are put back before the first check, since a failing check returns at once
    // and would leave the following tests without a viewer.
    qputenv("PATH", path);
    qputenv(DOC_VIEWER_ENV, viewer);
    HelpWindow* shown = help_->helpWindow();
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->windowTitle(), QStringLiteral("Quenor How to"));
    QVERIFY(shown->browser()->toPlainText().contains(QStringLiteral("howto.html")));
    QVERIFY(viewerStarts().isEmpty());
    // The reference asked for afterwards shows in the same window.
    help_->runHelpCommand(helpid::REFERENCE);
    QCOMPARE(help_->helpWindow(), shown);
    QCOMPARE(shown->windowTitle(), QStringLiteral("Quenor Parameter Reference"));
    QVERIFY(shown->browser()->toPlainText().contains(QStringLiteral("reference.html")));
  }

  // A desktop viewer that starts but cannot show the page (xdg-open's exit 4): the page shows in
  // the reference window, and the status line says so.
  void aViewerThatFailsLeavesThePageToTheReferenceWindow() {
    const QByteArray viewer = qgetenv(DOC_VIEWER_ENV);
    // The quotes must keep "exit 4" together as one argument. The page's path that follows it
    // becomes the shell's $0 and changes nothing.
    qputenv(DOC_VIEWER_ENV, "sh -c \"exit 4\"");
    quenor::testing::RecordingSink sink;
    help_->runHelpCommand(helpid::HOW_TO);
    // The exit code arrives through the event loop after the command has returned, so the window
    // cannot be expected at once.
    QVERIFY(QTest::qWaitFor(
        [this]() { return help_->helpWindow() && help_->helpWindow()->isVisible(); }));
    qputenv(DOC_VIEWER_ENV, viewer);
    QCOMPARE(help_->helpWindow()->windowTitle(), QStringLiteral("Quenor How to"));
    QVERIFY(help_->helpWindow()->browser()->toPlainText().contains(QStringLiteral("howto.html")));
    QVERIFY(!sink.events.empty());
    QCOMPARE(QString::fromStdString(sink.events.back()),
             QStringLiteral("status:sh failed (exit 4): shown here"));
  }

  void documentStartsTheViewerWithItsFullPath() {
    help_->runHelpCommand(helpid::INTRODUCTION);
    // The script writes its line some time after the start, so the count is awaited. Taking
    // everything after the first blank keeps a path with blanks whole.
    QVERIFY(QTest::qWaitFor([this]() { return viewerStarts().size() == 1; }));
    QCOMPARE(viewerStarts()[0].section(QLatin1Char(' '), 1),
             dir_.filePath(QStringLiteral("introduction.html")));
    help_->runHelpCommand(helpid::HOW_TO);  // the other document: no question
    QVERIFY(QTest::qWaitFor([this]() { return viewerStarts().size() == 2; }));
    QCOMPARE(viewerStarts()[1].section(QLatin1Char(' '), 1),
             dir_.filePath(QStringLiteral("howto.html")));
  }

  // "starts" is the total number of lines, the first start included: 1 after No, 2 after Yes.
  void secondStartWhileRunningAsks_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("starts");
    QTest::newRow("No starts nothing") << QStringLiteral("No") << 1;
    QTest::newRow("Yes starts a second copy") << QStringLiteral("Yes") << 2;
  }
  void secondStartWhileRunningAsks() {
    QFETCH(QString, answer);
    QFETCH(int, starts);
    help_->runHelpCommand(helpid::INTRODUCTION);
    // The noted line proves that the first viewer is up; asking earlier could race with its start.
    QVERIFY(QTest::qWaitFor([this]() { return viewerStarts().size() == 1; }));
    QString question;
    WhenOpen opened4([&](QWidget* modal) {
      question = qobject_cast<QMessageBox*>(modal)->text();
      pressButton(modal, answer);
    });
    help_->runHelpCommand(helpid::INTRODUCTION);
    QCOMPARE(question, QStringLiteral("I show an instance of the \"Intro\" file already active "
                                      "somewhere. Load another?"));
    // A fixed wait, because the No row expects nothing to happen: waiting for a count of 1 would
    // succeed immediately and miss a late second start.
    QTest::qWait(300);
    QCOMPARE(viewerStarts().size(), starts);
  }

  void howToQuestionNamesItsFile() {
    help_->runHelpCommand(helpid::HOW_TO);
    QVERIFY(QTest::qWaitFor([this]() { return viewerStarts().size() == 1; }));
    QString question;
    WhenOpen opened5([&](QWidget* modal) {
      question = qobject_cast<QMessageBox*>(modal)->text();
      pressButton(modal, QStringLiteral("No"));
    });
    help_->runHelpCommand(helpid::HOW_TO);
    QCOMPARE(question, QStringLiteral("I show an instance of the \"How to\" file already active "
                                      "somewhere. Load another?"));
  }

  void noQuestionOnceTheViewerHasEnded() {
    help_->runHelpCommand(helpid::INTRODUCTION);
    QVERIFY(QTest::qWaitFor([this]() { return viewerStarts().size() == 1; }));
    ::kill(viewerStarts()[0].section(QLatin1Char(' '), 0, 0).toInt(), SIGTERM);
    // Waiting this way keeps events running, so the end of the process can be noticed before the
    // next command.
    QTest::qWait(200);
    bool asked = false;
    // Answers a question that should not come, so a wrong one fails the test instead of blocking
    // it.
    WhenOpen opened6([&asked](QWidget* modal) {
      asked = true;
      pressButton(modal, QStringLiteral("No"));
    });
    help_->runHelpCommand(helpid::INTRODUCTION);
    QVERIFY(QTest::qWaitFor([this]() { return viewerStarts().size() == 2; }));
    QVERIFY(!asked);
    QApplication::processEvents();
  }

  void viewerThatCannotStartIsReported() {
    const QByteArray viewer = qgetenv(DOC_VIEWER_ENV);
    qputenv(DOC_VIEWER_ENV, "/nonexistent/viewer --new-window");
    QString caption, text;
    WhenOpen opened7([&](QWidget* modal) {
      caption = modal->windowTitle();
      text = qobject_cast<QMessageBox*>(modal)->text();
      pressButton(modal, QStringLiteral("OK"));
    });
    help_->runHelpCommand(helpid::INTRODUCTION);
    QCOMPARE(caption, QStringLiteral("Error"));
    QCOMPARE(text, QStringLiteral("Unable to execute /nonexistent/viewer --new-window %1")
                       .arg(dir_.filePath(QStringLiteral("introduction.html"))));
    // The failure is remembered as such: the next try asks nothing (and fails again).
    bool askedFirst = false;
    // opened7 still lives but stopped its timer after its one look, so only this object answers.
    // The button depends on which box came, so the call returns either way.
    WhenOpen opened8([&askedFirst](QWidget* modal) {
      askedFirst = qobject_cast<QMessageBox*>(modal)->windowTitle() == QStringLiteral("Question");
      pressButton(modal, askedFirst ? QStringLiteral("No") : QStringLiteral("OK"));
    });
    help_->runHelpCommand(helpid::INTRODUCTION);
    QVERIFY(!askedFirst);
    qputenv(DOC_VIEWER_ENV, viewer);
  }

  void documentPathIsOneArgument() {
    // A blank or a shell character in the folder is part of the path, never a second argument.
    QTemporaryDir odd(QDir::tempPath() + QStringLiteral("/quenor docs; $(x)-XXXXXX"));
    QVERIFY(odd.isValid());
    QFile doc(odd.filePath(QStringLiteral("howto.html")));
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.close();
    // Declared after the folder, so it is destroyed before the folder is removed.
    HelpCommands oddHelp(&window_, odd.path() + QLatin1Char('/'));
    oddHelp.runHelpCommand(helpid::HOW_TO);
    QVERIFY(QTest::qWaitFor([this]() { return viewerStarts().size() == 1; }));
    QCOMPARE(viewerStarts()[0].section(QLatin1Char(' '), 1),
             odd.filePath(QStringLiteral("howto.html")));
  }

  // Walks up the order of precedence: the default, then the setting, then the variable over both.
  // The answer changes as soon as the file is written, so it is not fixed by the first call.
  void viewerFromTheSettingWhenNoVariable() {
    const QByteArray viewer = qgetenv(DOC_VIEWER_ENV);
    qunsetenv(DOC_VIEWER_ENV);
    QCOMPARE(documentViewerCommand(), QStringLiteral("xdg-open"));
    QFile ini(dir_.filePath(QStringLiteral("MORVADEL.INI")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Quenor]\nDOC_VIEWER=okular --unique\n");
    // Closed so that the text has left the buffer before the command is looked up again.
    ini.close();
    QCOMPARE(documentViewerCommand(), QStringLiteral("okular --unique"));
    qputenv(DOC_VIEWER_ENV, viewer);
    QCOMPARE(documentViewerCommand(), QString::fromLocal8Bit(viewer));
    // Keeps the shared folder free of a setting, which the test relying on the xdg-open default
    // needs.
    QFile::remove(ini.fileName());
  }
};

QTEST_MAIN(HelpMenuTest)
#include "help_menu_test.moc"
