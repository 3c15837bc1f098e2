// The window's notifications: message boxes with the flags' icons, buttons, answers and
// modality; the nested wait cursor; the file dialogs as the core asks for them; the caption.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "notify/notifications.h"
#include "shell/window/window_sink.h"
#include "tests/shell/support/widget_driver.h"

using namespace quenor;
using namespace quenor::ui;

using quenor::testing::WhenModalOpens;

namespace {

// Calls the notification functions that the core uses, such as errorBox, askYesNoCancel and
// chooseFile, and checks what the window then shows and what the caller gets back. A call that
// opens a dialog blocks until it closes, so the test first sets up a WhenModalOpens callback,
// which runs during the call, copies what is on screen and dismisses the dialog. The checks come
// after the call has returned. Message box tests share armBox and its record in seen_, while the
// file dialog tests write their own callbacks around local variables.
struct SeenBox {
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat textFormat = Qt::AutoText;
  QStringList buttons;
  Qt::WindowModality modality = Qt::NonModal;
  QWidget* parent = nullptr;
};

}  // namespace

// QtTest runs every test and data row on one instance, so the two widgets live throughout, while
// init and cleanup replace the sink around each row.
class WindowSinkTest : public QObject {
  Q_OBJECT

 private:
  QWidget window_;
  // A second top-level window, so that a box's parent shows whether it belongs to the window that
  // asked or to window_.
  QWidget asker_;
  WindowSink* sink_ = nullptr;
  SeenBox seen_;
  // Held as a member because the callback fires after armBox has returned, when the test makes its
  // blocking call.
  std::unique_ptr<WhenModalOpens> watch_;

  // Must be called before the function under test. The named button is clicked once the box has
  // been recorded; an empty name presses Escape instead.
  SeenBox* armBox(const QString& press) {
    // The callback appends to the button list, so buttons from an earlier box would remain without
    // this reset.
    seen_ = SeenBox();
    watch_ = std::make_unique<WhenModalOpens>([this, press](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // A failed check inside the lambda returns from the lambda only; the test function carries
      // on with the failure recorded.
      QVERIFY(box);
      seen_.caption = box->windowTitle();
      seen_.text = box->text();
      seen_.icon = box->icon();
      seen_.textFormat = box->textFormat();
      seen_.modality = box->windowModality();
      seen_.parent = box->parentWidget();
      // Button texts can carry a mnemonic marker, so "&Yes" is recorded as "Yes".
      for (QAbstractButton* b : box->buttons()) seen_.buttons << b->text().remove(QLatin1Char('&'));
      seen_.buttons.sort();  // the order on screen is the desktop style's
      if (press.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Escape);
        return;
      }
      for (QAbstractButton* b : box->buttons()) {
        if (b->text().remove(QLatin1Char('&')) == press) {
          QTest::mouseClick(b, Qt::LeftButton);
          return;
        }
      }
      // The box is closed before the failure is reported, because QFAIL returns at once and the
      // blocked call would otherwise keep waiting.
      box->reject();
      QFAIL(qPrintable(QStringLiteral("no button ") + press));
    });
    return &seen_;
  }

 private slots:
  void init() {
    resetNotificationState();
    window_.show();
    asker_.show();
    sink_ = new WindowSink(&window_, nullptr, nullptr, nullptr);
  }
  void cleanup() {
    // Drops the callback, which captures this fixture, before the sink goes. QtTest runs cleanup
    // after a failed test too.
    watch_.reset();
    delete sink_;
  }

  void errorBoxIsATaskModalWarningWithOk() {
    armBox(QStringLiteral("OK"));
    const int result = errorBox("Can't play", "Error %d playing %s", 3, "sound");
    QCOMPARE(result, box::ID_OK);
    QCOMPARE(seen_.caption, QStringLiteral("Can't play"));
    QCOMPARE(seen_.text, QStringLiteral("Error 3 playing sound"));
    QCOMPARE(seen_.icon, QMessageBox::Warning);
    QCOMPARE(seen_.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(seen_.modality, Qt::ApplicationModal);
  }

  void askYesNoAnswers_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << QStringLiteral("Yes") << true;
    QTest::newRow("No") << QStringLiteral("No") << false;
    // Escape counts as No, so dismissing the question never agrees to it.
    QTest::newRow("Escape") << QString() << false;
  }
  void askYesNoAnswers() {
    QFETCH(QString, press);
    QFETCH(bool, yes);
    armBox(press);
    QCOMPARE(askYesNo("Load %s?", "another"), yes);
    QCOMPARE(seen_.caption, QStringLiteral("Question"));
    QCOMPARE(seen_.text, QStringLiteral("Load another?"));
    QCOMPARE(seen_.icon, QMessageBox::Question);
    QCOMPARE(seen_.buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
    QCOMPARE(seen_.modality, Qt::ApplicationModal);
  }

  void askYesNoCancelIsOwnedByTheAskingWindow_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("id");
    QTest::newRow("Yes") << QStringLiteral("Yes") << 6;
    QTest::newRow("No") << QStringLiteral("No") << 7;
    QTest::newRow("Cancel") << QStringLiteral("Cancel") << 2;
    // With a Cancel button present, Escape gives Cancel's 2 and not No's 7, so the caller can tell
    // a dismissed question from a refusal to save.
    QTest::newRow("Escape") << QString() << 2;
  }
  void askYesNoCancelIsOwnedByTheAskingWindow() {
    QFETCH(QString, press);
    QFETCH(int, id);
    armBox(press);
    QCOMPARE(askYesNoCancel(&asker_, "There are unsaved changes. Save now?"), id);
    QCOMPARE(seen_.text, QStringLiteral("There are unsaved changes. Save now?"));
    QCOMPARE(seen_.buttons,
             (QStringList{QStringLiteral("Cancel"), QStringLiteral("No"), QStringLiteral("Yes")}));
    QCOMPARE(seen_.parent, &asker_);
    // Window modality blocks the asking window and its ancestors, whereas errorBox and askYesNo
    // block the whole application.
    QCOMPARE(seen_.modality, Qt::WindowModal);
  }

  void controlBytesAndMarkupAreShownAsTyped() {
    armBox(QStringLiteral("OK"));
    // The escape byte should appear as the four characters \x1B and the line feed as \n, while the
    // tags stay as they are.
    errorBox("Error", "Unable to load .WAV file %s", "/tmp/\x1B[2J<b>bell</b>\n.wav");
    QCOMPARE(seen_.text,
             QStringLiteral("Unable to load .WAV file /tmp/\\x1B[2J<b>bell</b>\\n.wav"));
    // Under Qt's default AutoText the <b> tags could be taken as rich text and vanish from the
    // file name.
    QCOMPARE(seen_.textFormat, Qt::PlainText);
  }

  void longTextsAreShownWhole() {
    armBox(QStringLiteral("OK"));
    // The temporary string lives until the full expression ends, so its c_str pointer stays valid
    // for the whole call.
    errorBox("Error", "%s", std::string(300, 'x').c_str());
    QCOMPARE(seen_.text.size(), 300);
  }

  void waitCursorNests() {
    QVERIFY(!QApplication::overrideCursor());
    beginWait();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    beginWait();
    // The depth goes 1, 2, then back to 1 here, so the cursor must remain until the outer endWait.
    endWait();
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    endWait();
    QVERIFY(!QApplication::overrideCursor());
    endWait();  // unmatched: changes nothing
    QVERIFY(!QApplication::overrideCursor());
    // Had the unmatched endWait been counted, the depth would be -1 and the next beginWait would
    // only bring it back to 0.
    QCOMPARE(waitDepth(), int16_t(0));
  }

  void captionGoesToTheWindow() {
    setCaption("Quenor - [/tmp/BELL.SYN]");
    // The sink appends [*], Qt's placeholder for the modified marker, which is displayed only
    // while the window is flagged as modified.
    QCOMPARE(window_.windowTitle(), QStringLiteral("Quenor - [/tmp/BELL.SYN][*]"));
  }

  void saveDialogAsTheCoreAsks_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("wildcard leaves the name empty") << QStringLiteral("*.WAV") << QString();
    QTest::newRow("a name is offered") << QStringLiteral("BELL.SYN") << QStringLiteral("BELL.SYN");
  }
  void saveDialogAsTheCoreAsks() {
    QFETCH(QString, initial);
    QFETCH(QString, shownName);
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("door.wav")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.caption = "Save Output As";
    request.filters = {{"Windows .WAV file (*.WAV)", "*.WAV"}, {"Raw PCM (*.PCM)", "*.PCM"}};
    request.initialName = initial.toStdString();
    request.defaultExtension = "WAV";

    QString caption, nameShown;
    QStringList filters;
    QString question;
    // Stays -1 if the timer never fires, and becomes 0 if it fires with no message box active, so
    // the two failures can be told apart.
    int boxesInside = -1;
    WhenModalOpens dialogOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      caption = dialog->windowTitle();
      filters = dialog->nameFilters();
      // The lookup relies on the object names inside Qt's own file dialog; a native platform
      // dialog would offer no such child.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name);
      nameShown = name->text();
      // Moves the dialog to the temporary directory, so that the bare name typed below resolves
      // next to the existing door.wav.
      dialog->setDirectory(dir.path());
      // door.wav exists: the dialog asks before replacing it, and Yes chooses it.
      QTimer::singleShot(200, [&boxesInside, &question]() {
        // Scheduled before Return is pressed, because the question opens during that key press and
        // waits there for its answer.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        boxesInside = box ? 1 : 0;
        if (!box) return;
        question = box->text();
        box->button(QMessageBox::Yes)->click();
      });
      name->setText(QStringLiteral("door"));
      QTest::keyClick(name, Qt::Key_Return);
    });
    const auto chosen = chooseFile(request);
    // Checked first because the lines below dereference the result.
    QVERIFY(chosen);
    QCOMPARE(caption, QStringLiteral("Save Output As"));
    QCOMPARE(filters.size(), 2);
    QVERIFY2(filters[0].startsWith(QStringLiteral("Windows .WAV file (*.WAV)")),
             qPrintable(filters[0]));
    // The request gave only *.WAV, so the lower-case pattern was added by the sink.
    QVERIFY2(filters[0].contains(QStringLiteral("*.wav")), qPrintable(filters[0]));
    QCOMPARE(nameShown, shownName);
    // The typed "door" has gained the default extension "WAV" in lower case.
    QCOMPARE(QString::fromStdString(chosen->path), dir.filePath(QStringLiteral("door.wav")));
    QCOMPARE(chosen->filterIndex, 0);
    QCOMPARE(boxesInside, 1);
    QVERIFY2(question.contains(QStringLiteral("already exists")), qPrintable(question));
  }

  // File names match the dialog's patterns case by case (as a Linux file dialog does): a
  // preset saved as BELL.SYN is listed under *.syn, a sound saved as door.wav under *.WAV.
  void filtersMatchNamesInEitherCase_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("*.syn") << QStringLiteral("*.syn")
                           << QStringList{QStringLiteral("bell.syn"), QStringLiteral("BELL.SYN")};
    QTest::newRow("*.WAV") << QStringLiteral("*.WAV")
                           << QStringList{QStringLiteral("door.wav"), QStringLiteral("DOOR.WAV")};
    QTest::newRow("*.osc") << QStringLiteral("*.osc")
                           << QStringList{QStringLiteral("organ.osc"), QStringLiteral("ORGAN.OSC")};
  }
  void filtersMatchNamesInEitherCase() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, names);
    FileDialogRequest request;
    request.filters = {{"Files (" + pattern.toStdString() + ")", pattern.toStdString()}};
    const QStringList filters = nameFilters(request);
    QCOMPARE(filters.size(), 1);
    // Qt takes the patterns from the last parentheses.
    const QString& filter = filters[0];
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    // For "Files (*.syn) (*.syn *.SYN)" the last parenthesis opens at 14, and the text inside
    // splits into *.syn and *.SYN.
    const QStringList patterns =
        filter.mid(open + 1, filter.lastIndexOf(QLatin1Char(')')) - open - 1)
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& name : names) {
      const bool matched = std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) {
        // Matching is case-sensitive on purpose: *.syn alone would not accept BELL.SYN, so a row
        // passes only if the filter lists both spellings.
        return QRegularExpression::fromWildcard(p, Qt::CaseSensitive).match(name).hasMatch();
      });
      QVERIFY2(matched, qPrintable(name + QStringLiteral(" in ") + filter));
    }
  }

  void openDialogCancelledGivesNothing() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.caption = "Load Preset";
    request.filters = {{"Synth Preset (*.syn)", "*.syn"}};
    request.initialName = "*.SYN";
    QString caption;
    WhenModalOpens dialogOpens([&caption](QWidget* modal) {
      caption = modal->windowTitle();
      // Rejecting the dialog ends the blocked call, which must then return an empty result.
      qobject_cast<QDialog*>(modal)->reject();
    });
    QVERIFY(!chooseFile(request));
    QCOMPARE(caption, QStringLiteral("Load Preset"));
  }

  // Choosing another type in the save dialog gives the name that type's extension in lower
  // case, as the files are named everywhere else: laser.ogg, not laser.OGG.
  void anotherTypeGivesItsExtensionInLowerCase() {
    QTemporaryDir dir;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.caption = "Save Output As";
    request.filters = {{"Windows .WAV file (*.WAV)", "*.WAV"}, {"Ogg Vorbis (*.OGG)", "*.OGG"}};
    // A full path this time; the name field is expected to hold only the file name part.
    request.initialName = dir.filePath(QStringLiteral("laser.wav")).toStdString();
    request.defaultExtension = "WAV";
    QString renamed;
    WhenModalOpens dialogOpens([&renamed](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(types && name);
      types->setFocus();
      // Down moves the type list from the first entry to the second, as a user would, so the
      // dialog's reaction to a changed type runs.
      QTest::keyClick(types, Qt::Key_Down);
      renamed = name->text();
      // The new name has already been read, so the dialog can be cancelled and no file is chosen.
      dialog->reject();
    });
    QVERIFY(!chooseFile(request));
    QCOMPARE(renamed, QStringLiteral("laser.ogg"));
  }

  void filterListsEachPatternOnce() {
    FileDialogRequest request;
    request.filters = {{"Oscillator (*.osc)", "*.osc *.OSC"}, {"Synth Preset (*.syn)", "*.syn"}};
    const QStringList filters = quenor::ui::nameFilters(request);
    // The first filter already lists both spellings and must not grow to four patterns, while
    // *.syn gains *.SYN. Each label keeps its own parentheses in front of the list.
    QCOMPARE(filters, QStringList({QStringLiteral("Oscillator (*.osc) (*.osc *.OSC)"),
                                   QStringLiteral("Synth Preset (*.syn) (*.syn *.SYN)")}));
  }
};

// Creates the application object before the fixture, which its QWidget members need.
QTEST_MAIN(WindowSinkTest)
#include "window_sink_test.moc"
