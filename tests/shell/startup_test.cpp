// Start-up and closing of the real program object: the start-up preset's choice and where it is
// found, the welcome box on the first run only, the state start-up ends in, a machine without a
// sound device, a settings file that is no regular file, the closing question's answers with the
// settings written back, and the real program without a reachable display. Dialogs are answered
// by clicking their real buttons.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <functional>

#include "notify/notifications.h"
#include "output/playback.h"
#include "patch/synth.h"
#if __has_include("patch/preset_file.h")
#include "patch/preset_file.h"  // encodePreset, once the preset file has a header of its own
#endif
#include "shell/app/app.h"
#include "shell/commands/window_commands.h"
#include "shell/designer/custom_oscillator.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/recent_presets.h"
#include "shell/settings/settings.h"
#include "shell/window/main_window.h"
#include "shell/window/program_dialog.h"
#include "shell/window/status_line.h"

using namespace quenor;
using namespace quenor::ui;

namespace {

// Answers the modal windows that open, one action each, in order. What each one was is kept.
class ModalScript : public QObject {
 public:
  using Action = std::function<void(QWidget*)>;
  // The timer also fires in the nested event loop of a modal window, which is how a window gets
  // answered while the test itself is stuck in the call that opened it. The script must therefore
  // exist before that call.
  explicit ModalScript(std::deque<Action> actions) : actions_(std::move(actions)) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
    timer_.start();
  }
  QStringList seen;  // "Question|There are unsaved changes. Save now?", "dialog|Save Preset As"
  // An action leaves the queue just before it runs, so this turns true as the last one begins, not
  // when it has finished.
  bool done() const { return actions_.empty(); }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // A window stays active over several polls, and last_ lets it be answered once. With no
    // actions left, a window is neither noted nor answered.
    if (!modal || !modal->isVisible() || modal == last_ || actions_.empty()) return;
    // Set before the action runs: an action may run the event loop itself, and a nested poll must
    // not take the same window again.
    last_ = modal;
    // A message box is noted by title and text, other windows by title alone, after the word
    // dialog.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen << box->windowTitle() + QLatin1Char('|') + box->text();
    } else {
      seen << QStringLiteral("dialog|") + modal->windowTitle();
    }
    // The action is moved out and removed before the call, so if it leads to another modal window,
    // a nested poll finds the next action at the front.
    Action action = std::move(actions_.front());
    actions_.pop_front();
    action(modal);
  }
  QTimer timer_;
  std::deque<Action> actions_;
  // A QPointer becomes null when its window is deleted, so a later dialog created at the same
  // address is not taken for the one already answered.
  QPointer<QWidget> last_;
};

// Gives an action that clicks the visible button with exactly this text once the mnemonic mark is
// dropped: "&No" matches "No".
ModalScript::Action press(const QString& text) {
  return [text](QWidget* modal) {
    for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
      if (b->text().remove(QLatin1Char('&')) == text && b->isVisible()) {
        QTest::mouseClick(b, Qt::LeftButton);
        // Returns at once, because the click may close the window and the rest of the button list
        // need not outlive it.
        return;
      }
    }
    // Fails the test but leaves just this lambda; the modal window stays open.
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
  };
}

ModalScript::Action typeFileName(const QString& path) {
  return [path](QWidget* modal) {
    auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // Typed as a user types: into the focused field, which replaces the offered name.
    modal->activateWindow();
    name->setFocus();
    // Keys go astray without focus. The wait runs the event loop, so the script's timer can fire
    // here; the window is already marked as answered by then.
    QVERIFY(QTest::qWaitFor([name]() { return name->hasFocus(); }));
    name->selectAll();
    QTest::keyClicks(name, path);
    // Return accepts the dialog, as a user would, so the dialog's own handling of the name is part
    // of the test.
    QTest::keyClick(name, Qt::Key_Return);
  };
}

// Closes the dialog through reject(), the same result as its Cancel button, whatever that button
// is called.
ModalScript::Action cancelDialog() {
  return [](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); };
}

// Runs start-up from another current folder; the previous one comes back with the object.
// Takes auditions and notes whether one is still playing (a fake sound never ends by itself).
class AuditionOutput : public SoundOutput {
 public:
  int deviceCount() override { return 1; }
  bool playImage(std::span<const uint8_t>) override { return true; }
  // Marks the sound as playing until stop() is called, so a test can tell a stopped audition from
  // one that merely ran out.
  bool playImageAsync(std::span<const uint8_t>) override {
    playing = true;
    return true;
  }
  void playFileAsync(const std::string&) override {}
  void stop() override { playing = false; }
  bool playing = false;
};

// The current folder belongs to the whole process, so this must be made before the code that
// resolves relative names. Declared after a QTemporaryDir, it leaves that folder before the folder
// is removed.
class CurrentFolder {
 public:
  explicit CurrentFolder(const QString& path) : previous_(QDir::currentPath()) {
    QVERIFY(QDir::setCurrent(path));
  }
  ~CurrentFolder() { QDir::setCurrent(previous_); }

 private:
  QString previous_;
};

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private:
  // Shared by the tests of this class, settings file included, so a test that depends on settings
  // writes its own first.
  QTemporaryDir dir_;
  QString presetFile_;

  // Returns the raw text, empty when there is no file. It serves the checks that a key is absent,
  // which a reader with a fallback value cannot show.
  QString ini() const {
    QFile file(dir_.filePath(QStringLiteral("MORVADEL.INI")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // A fresh settings file; FIRST_TIME=1 keeps the welcome box away unless a test wants it.
  void settings(const QByteArray& body) {
    // Truncates, so no key of an earlier test survives. The body is appended under the section
    // heading and has to be whole lines such as "STEREO=0\n".
    QFile file(dir_.filePath(QStringLiteral("MORVADEL.INI")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Without Make on Change, as the closing and saving questions are asked about here.
    file.write("[Quenor]\nMAKE_ON_CHANGE=0\n" + body);
  }
  // Clicks the x2 switch on the panel: a user's change.
  void userChange(Program& program) {
    // A real click goes through the panel's own handling, which marks the Patch as changed. The
    // closing tests rely on that mark: it is what brings up the question.
    auto* x2 = qobject_cast<QAbstractButton*>(program.panel()->control(synthid::LENGTH_X2));
    QVERIFY(x2);
    QTest::mouseClick(x2, Qt::LeftButton, {}, QPoint(6, x2->height() / 2));  // on its box
    QVERIFY(program.panel()->patch().unsavedChanges);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // Set before any test touches the settings, so they are read and written in the temporary
    // folder and not in the user's own.
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    qputenv("SDL_AUDIODRIVER", "dummy");  // start-up checks for an output device
    // A preset of the default Patch, with a blank in its path.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("my presets")));
    presetFile_ = dir_.filePath(QStringLiteral("my presets/bell.syn"));
    QFile file(presetFile_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Built with the program's own encoder, so the file holds exactly the values of a fresh Patch.
    const std::vector<uint8_t> bytes = encodePreset(Patch());
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  // The notification state is shared by the whole process and would otherwise carry over from one
  // test to the next.
  void init() { resetNotificationState(); }
  void cleanup() {
    // A test may leave something other than a file under the settings name.
    const QString name = dir_.filePath(QStringLiteral("MORVADEL.INI"));
    // A folder left under this name would make the next settings() fail to open its file. rmdir
    // removes it only while it is empty.
    if (QFileInfo(name).isDir()) QDir().rmdir(name);
  }

  // In these rows load and namesPath are never both true: a preset is either loaded or merely
  // named, and the blank argument gives neither.
  void presetChoice_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("settingsBody");
    QTest::addColumn<bool>("load");
    QTest::addColumn<bool>("namesPath");
    QTest::addColumn<QString>("path");
    // The command line wins over USE_DEFAULT, and the second argument is ignored.
    QTest::newRow("first argument")
        << QStringList{QStringLiteral("/p/BELL.SYN"), QStringLiteral("-x")}
        << QByteArray("USE_DEFAULT=1\n") << true << false << QStringLiteral("/p/BELL.SYN");
    QTest::newRow("leading blanks skipped")
        << QStringList{QStringLiteral("  /p/BELL.SYN")} << QByteArray() << true << false
        << QStringLiteral("/p/BELL.SYN");
    // The shell has already taken the quotes off, so the path arrives as one argument and its
    // inner blanks must stay.
    QTest::newRow("quoted path with blanks")
        << QStringList{QStringLiteral("/my presets/a b.syn")} << QByteArray() << true << false
        << QStringLiteral("/my presets/a b.syn");
    // A blank argument is not the same as no argument: it also switches off the preset the
    // settings would have loaded.
    QTest::newRow("blanks only: nothing, no setting")
        << QStringList{QStringLiteral("   ")} << QByteArray("USE_DEFAULT=1\nPATCH=/x.syn\n")
        << false << false << QString();
    QTest::newRow("USE_DEFAULT loads PATCH")
        << QStringList() << QByteArray("USE_DEFAULT=1\nPATCH=/x.syn\n") << true << false
        << QStringLiteral("/x.syn");
    // USE_DEFAULT counts as on with a value other than 1 too, and without PATCH the name falls
    // back to BLANK.SYN.
    QTest::newRow("USE_DEFAULT with the default name")
        << QStringList() << QByteArray("USE_DEFAULT=2\n") << true << false
        << QStringLiteral("BLANK.SYN");
    QTest::newRow("otherwise PATCH only named") << QStringList() << QByteArray("PATCH=/x.syn\n")
                                                << false << true << QStringLiteral("/x.syn");
    // The file still has its heading and MAKE_ON_CHANGE; what is missing are the two keys that
    // choose a preset.
    QTest::newRow("no settings at all")
        << QStringList() << QByteArray() << false << true << QStringLiteral("BLANK.SYN");
  }
  void presetChoice() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, settingsBody);
    QFETCH(bool, load);
    QFETCH(bool, namesPath);
    QFETCH(QString, path);
    settings(settingsBody);
    const StartupPreset choice = chooseStartupPreset(arguments);
    QCOMPARE(choice.load, load);
    QCOMPARE(choice.namesPath, namesPath);
    QCOMPARE(QString::fromStdString(choice.path), path);
  }

  void programDirectoryInBuildTreeOrInstalled() {
    QTemporaryDir tree;
    QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("share/quenor")));
    // An empty reference.html is enough: its presence marks the folder that holds the program's
    // documents.
    QFile reference(tree.filePath(QStringLiteral("share/quenor/reference.html")));
    QVERIFY(reference.open(QIODevice::WriteOnly));
    reference.close();
    // From bin the search reaches the neighbouring share/quenor. The result ends in a slash, so
    // callers can append a file name directly.
    QCOMPARE(findProgramDirectory(tree.filePath(QStringLiteral("bin"))),
             tree.filePath(QStringLiteral("share/quenor")) + QLatin1Char('/'));
    // Documents beside the program win: the build tree.
    QFile beside(tree.filePath(QStringLiteral("bin/reference.html")));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();
    // The same call as before now gives another answer, so the result is worked out anew each
    // time.
    QCOMPARE(findProgramDirectory(tree.filePath(QStringLiteral("bin"))),
             tree.filePath(QStringLiteral("bin")) + QLatin1Char('/'));
  }

  void startupPresetLookUp_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inProgramFolder");  // a file made there first, or none
    QTest::addColumn<QString>("inCurrentFolder");
    QTest::addColumn<QString>("found");  // "<program>/", "<current>/" stand for the folders
    // Both folders hold the file; the name comes back unchanged, which means the one in the
    // current folder.
    QTest::newRow("here first") << QStringLiteral("a.syn") << QStringLiteral("a.syn")
                                << QStringLiteral("a.syn") << QStringLiteral("a.syn");
    QTest::newRow("relative: the program's file")
        << QStringLiteral("BLANK.SYN") << QStringLiteral("BLANK.SYN") << QString()
        << QStringLiteral("<program>/BLANK.SYN");
    QTest::newRow("relative with a folder")
        << QStringLiteral("sub/b.syn") << QStringLiteral("sub/b.syn") << QString()
        << QStringLiteral("<program>/sub/b.syn");
    // An empty expected value stands for no result at all, not for an empty path.
    QTest::newRow("relative, nowhere: nothing")
        << QStringLiteral("BLANK.SYN") << QString() << QString() << QString();
    // The program folder has a file of that name, but an absolute path is not searched for
    // elsewhere. It comes back as given, so that loading it can report the failure.
    QTest::newRow("absolute, missing: loaded and reported")
        << QStringLiteral("<current>/gone.syn") << QStringLiteral("gone.syn") << QString()
        << QStringLiteral("<current>/gone.syn");
    QTest::newRow("absolute, there")
        << QStringLiteral("<current>/c.syn") << QString() << QStringLiteral("c.syn")
        << QStringLiteral("<current>/c.syn");
  }
  void startupPresetLookUp() {
    QFETCH(QString, name);
    QFETCH(QString, inProgramFolder);
    QFETCH(QString, inCurrentFolder);
    QFETCH(QString, found);
    QTemporaryDir program, current;
    // Creates the parent folder as well, which the "sub/b.syn" row needs. The empty file is enough
    // for a search by name.
    const auto make = [](const QTemporaryDir& folder, const QString& file) {
      if (file.isEmpty()) return;
      QVERIFY(QDir(folder.path()).mkpath(QFileInfo(folder.filePath(file)).path()));
      QFile f(folder.filePath(file));
      QVERIFY(f.open(QIODevice::WriteOnly));
    };
    make(program, inProgramFolder);
    make(current, inCurrentFolder);
    // Takes its text by value because replace() changes it in place. The folders get their names
    // at run time, so the rows can carry placeholders only.
    const auto fill = [&](QString text) {
      return text.replace(QStringLiteral("<program>"), program.path())
          .replace(QStringLiteral("<current>"), current.path());
    };
    CurrentFolder here(current.path());
    // The program folder is passed with its closing slash, the form findProgramDirectory returns.
    const auto result = findStartupPreset(fill(name).toStdString(), program.path() + '/');
    if (found.isEmpty()) {
      QVERIFY(!result);
    } else {
      QVERIFY(result);
      // Both sides are cleaned, so a doubled slash or a "./" in the result does not count as a
      // difference.
      QCOMPARE(QDir::cleanPath(QString::fromStdString(*result)), QDir::cleanPath(fill(found)));
    }
  }

  void blankPresetIsTheFreshPatchAndSitsBesideTheProgram() {
    const std::vector<uint8_t> fresh = encodePreset(Patch());
    const QByteArray expected(reinterpret_cast<const char*>(fresh.data()),
                              static_cast<qsizetype>(fresh.size()));
    // Both the copy in the source tree and the one in the build tree are compared byte for byte. A
    // change to the Patch defaults or to the encoding makes this fail until the presets are
    // generated again.
    for (const QString& path : {QStringLiteral(QUENOR_SOURCE_DIR "/presets/BLANK.SYN"),
                                QStringLiteral(QUENOR_BINARY_DIR "/BLANK.SYN")}) {
      QFile file(path);
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
      QVERIFY2(file.readAll() == expected, qPrintable(path + " is stale: run quenor_make_presets"));
    }
  }

  // A preset among the program's files (the installed BLANK.SYN) is a template: its values load,
  // the window's file stays unknown, so Ctrl+S asks for a name and the installed file is never
  // written, listed in Open Recent or taken over by the PATCH setting.
  void presetOfTheProgramFilesIsATemplate_data() {
    // The PATCH line, or ARGUMENT= the command line's preset; "<program>" is the program folder.
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<bool>("inProgramFolder");  // started from the program folder itself
    // With no PATCH line at all, USE_DEFAULT falls back to the name BLANK.SYN, which is then found
    // in the program folder.
    QTest::newRow("the default PATCH, from another folder") << QByteArray() << false;
    QTest::newRow("relative PATCH, from another folder")
        << QByteArray("PATCH=BLANK.SYN\n") << false;
    QTest::newRow("relative PATCH, from the program folder")
        << QByteArray("PATCH=BLANK.SYN\n") << true;
    QTest::newRow("absolute PATCH into the program folder")
        << QByteArray("PATCH=<program>/BLANK.SYN\n") << false;
    // The same for a file named on the command line (an installed example opened from a file
    // manager).
    QTest::newRow("argument in the program folder")
        << QByteArray("ARGUMENT=<program>/BLANK.SYN\n") << false;
  }
  void presetOfTheProgramFilesIsATemplate() {
    QFETCH(QByteArray, patch);
    QFETCH(bool, inProgramFolder);
    // This test program's own folder is the starting point, so the template used is the BLANK.SYN
    // among the built files.
    const QString programFolder = findProgramDirectory(QCoreApplication::applicationDirPath());
    const QString blank = programFolder + QStringLiteral("BLANK.SYN");
    QFile blankFile(blank);
    QVERIFY(blankFile.open(QIODevice::ReadOnly));
    // Kept to prove after the save that the template was not written to.
    const QByteArray blankBytes = blankFile.readAll();
    blankFile.close();
    patch.replace("<program>", QDir::cleanPath(programFolder).toUtf8());
    QStringList arguments;
    if (patch.startsWith("ARGUMENT=")) {
      // "ARGUMENT=" is nine characters long, so mid(9) starts at the path, and trimmed() drops the
      // line end. The line is then cleared so that it does not reach the settings file.
      arguments << QString::fromUtf8(patch.mid(9).trimmed());
      patch.clear();
    }
    settings("FIRST_TIME=1\nUSE_DEFAULT=1\n" + patch);
    QTemporaryDir elsewhere;
    // The folder must be in force before Program is built and started, as a relative PATCH is
    // looked up from it.
    CurrentFolder here(inProgramFolder ? programFolder : elsewhere.path());
    Program program(arguments);
    {
      // No box is expected. The OK press is there so that an unexpected one is noted and closed
      // instead of blocking start(). The block ends this script before the save below, where two
      // scripts would both try to answer the same dialog.
      ModalScript quiet({press(QStringLiteral("OK"))});
      QVERIFY(program.start());
      QCOMPARE(quiet.seen, QStringList());
    }
    QVERIFY(program.panel()->synth().soundMade);  // loaded, and made
    // An empty path is what makes the window treat the Patch as unnamed, although its values came
    // from a file.
    QVERIFY(program.panel()->patch().presetPath.empty());
    QCOMPARE(program.window()->windowTitle(), QStringLiteral("Quenor v1.2[*]"));
    QCOMPARE(program.window()->statusLine()->text(), QStringLiteral("Ready"));
    QVERIFY(recentPresets().empty());

    // Ctrl+S is Save As; the name typed is the window's file from then on. The sound is the
    // template's, made at start-up: nothing asks to make it again.
    const QString target = elsewhere.filePath(QStringLiteral("mine.syn"));
    ModalScript save({typeFileName(target)});
    program.commands()->action(QStringLiteral("save"))->trigger();
    // One window in the list means that neither a question about making the sound nor one about
    // overwriting came up.
    QCOMPARE(save.seen, (QStringList{QStringLiteral("dialog|Save Preset As")}));
    QVERIFY(QFileInfo(target).isFile());
    QCOMPARE(program.panel()->patch().presetPath, target.toStdString());
    QVERIFY(blankFile.open(QIODevice::ReadOnly));
    QCOMPARE(blankFile.readAll(), blankBytes);
    QVERIFY(program.window()->close());
    // Once saved under a name of its own, the Patch has a file, and closing records that file in
    // place of the template.
    QCOMPARE(readSettingString("PATCH", ""), target.toStdString());
  }

  void closingTheWindowStopsTheAudition() {
    settings("FIRST_TIME=1\nUSE_DEFAULT=1\nPATCH=BLANK.SYN\n");
    QTemporaryDir elsewhere;
    CurrentFolder here(elsewhere.path());
    Program program({});
    QVERIFY(program.start());
    AuditionOutput output;
    // The fake replaces the real output after start-up, so the check for a device has already run
    // against the real one.
    SoundOutput* previous = installSoundOutput(&output);
    QVERIFY(auditionWaveImage(program.panel()->synth().renderer));
    QVERIFY(output.playing);
    QVERIFY(program.window()->close());
    QVERIFY(!output.playing);
    // The previous output goes back before the local fake is destroyed, since installSoundOutput
    // was given its plain address.
    installSoundOutput(previous);
  }

  void templateClosedUnsavedKeepsThePatchSetting() {
    settings("FIRST_TIME=1\nUSE_DEFAULT=1\nPATCH=BLANK.SYN\n");
    QTemporaryDir elsewhere;
    CurrentFolder here(elsewhere.path());
    Program program({});
    QVERIFY(program.start());
    QVERIFY(program.panel()->synth().soundMade);
    QVERIFY(program.window()->close());
    // The setting keeps its relative name. Writing the template's full path here would tie the
    // user to one installed folder.
    QCOMPARE(readSettingString("PATCH", ""), std::string("BLANK.SYN"));  // as it was
    QVERIFY(recentPresets().empty());
  }

  void relativePatchFoundNowhereStartsTheFreshPatchQuietly() {
    settings("FIRST_TIME=1\nUSE_DEFAULT=1\nPATCH=nowhere.syn\n");
    QTemporaryDir elsewhere;
    CurrentFolder here(elsewhere.path());
    // The OK press closes and records an unexpected box, so a wrong report shows as a mismatch and
    // does not block start().
    ModalScript script({press(QStringLiteral("OK"))});
    Program program({});
    QVERIFY(program.start());
    QCOMPARE(script.seen, QStringList());
    // Shows that nothing was loaded: the fresh Patch is there without a sound, unlike a template,
    // which is made at start-up.
    QVERIFY(!program.panel()->synth().soundMade);
    QCOMPARE(program.window()->windowTitle(), QStringLiteral("Quenor v1.2[*]"));
    QVERIFY(program.window()->close());
    QCOMPARE(readSettingString("PATCH", ""), std::string("nowhere.syn"));  // as it was
  }

  void patchIsWrittenWithItsAbsolutePath() {
    settings("FIRST_TIME=1\n");
    {
      // The relative name is valid only inside this block. Once the former folder is back, a
      // stored relative path would no longer lead to the preset.
      CurrentFolder here(dir_.path());
      Program program({QStringLiteral("my presets/bell.syn")});
      QVERIFY(program.start());
      QVERIFY(program.panel()->synth().soundMade);
      QVERIFY(program.window()->close());
    }
    QCOMPARE(readSettingString("PATCH", ""), presetFile_.toStdString());
    // The next start from another folder finds it.
    settings("FIRST_TIME=1\nUSE_DEFAULT=1\nPATCH=" + presetFile_.toUtf8() + "\n");
    QTemporaryDir elsewhere;
    CurrentFolder there(elsewhere.path());
    ModalScript script({press(QStringLiteral("OK"))});
    Program next({});
    QVERIFY(next.start());
    QCOMPARE(script.seen, QStringList());
    QVERIFY(next.panel()->synth().soundMade);
  }

  void withoutASoundDeviceEverythingButPlaybackWorks() {
#ifndef QUENOR_HAS_AUDIO
    QSKIP("built without the audio layer (-DQUENOR_AUDIO=OFF): no device to find missing");
#endif
    // With PLAY_ROLLS on, the roll further down would try to play, which makes its silence worth
    // checking.
    settings("FIRST_TIME=1\nPLAY_ROLLS=1\n");
    qputenv("SDL_AUDIODRIVER", "no-such-driver");  // the audio layer finds no device
    ModalScript script({press(QStringLiteral("OK"))});
    Program program({presetFile_});
    // The result is kept and checked after the driver is set back: a failing QVERIFY returns at
    // once and would leave the bad driver name to the tests that follow.
    const bool started = program.start();
    qputenv("SDL_AUDIODRIVER", "dummy");
    QVERIFY(started);
    QCOMPARE(
        script.seen,
        QStringList{QStringLiteral("Quenor|This application requires a waveform output device")});
    QVERIFY(program.window()->isVisible());
    QVERIFY(program.panel()->synth().soundMade);  // the start-up preset was made
    QCOMPARE(program.window()->statusLine()->text(),
             QStringLiteral("No sound device: playback is off"));
    QVERIFY(!program.panel()->control(synthid::TEST)->isEnabled());
    for (const char* name : {"test", "playAfterMake", "playRolls"})
      QVERIFY2(!program.commands()->action(QLatin1String(name))->isEnabled(), name);
    QVERIFY(program.commands()->action(QStringLiteral("make"))->isEnabled());
    // Make, a roll (with Play Rolls on) and a play ask nothing and show no box.
    {
      ModalScript none({press(QStringLiteral("OK"))});
      auto* make = qobject_cast<QAbstractButton*>(program.panel()->control(synthid::MAKE));
      QTest::mouseClick(make, Qt::LeftButton);
      program.commands()->action(QStringLiteral("random.coin"))->trigger();
      // Calls the panel directly, past the disabled action and button, so the play itself has to
      // cope with the missing device.
      program.panel()->playOutput(true);
      // Gives the script's 10 ms timer several turns to notice a box that opens late.
      QTest::qWait(50);
      QCOMPARE(none.seen, QStringList());
    }
    QCOMPARE(program.window()->statusLine()->text(),
             QStringLiteral("No sound device: playback is off"));
    // Exporting works.
    const QString wav = dir_.filePath(QStringLiteral("no-device.wav"));
    ModalScript exportDialog({typeFileName(wav)});
    program.commands()->action(QStringLiteral("export"))->trigger();
    // Proves that the save dialog came up and was answered; the file is then checked by the RIFF
    // mark at its start.
    QVERIFY(exportDialog.done());
    QFile exported(wav);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QCOMPARE(exported.read(4), QByteArray("RIFF"));
    // The designer's Test is off too; its MAKE is not.
    CustomOscillatorDialog designer(*program.panel(), program.window());
    QVERIFY(!designer.control(customid::TEST)->isEnabled());
    QVERIFY(designer.control(customid::MAKE)->isEnabled());
  }

  // The counterpart to the test above: with the dummy driver the same controls are on, so it is
  // the missing device that turns them off.
  void withASoundDevicePlaybackIsOn() {
    settings("FIRST_TIME=1\n");
    Program program({});
    QVERIFY(program.start());
    QVERIFY(program.panel()->control(synthid::TEST)->isEnabled());
    QVERIFY(program.commands()->action(QStringLiteral("test"))->isEnabled());
    CustomOscillatorDialog designer(*program.panel(), program.window());
    QVERIFY(designer.control(customid::TEST)->isEnabled());
  }

  void settingsNameThatIsNoFile_data() {
    QTest::addColumn<bool>("fifo");
    QTest::newRow("folder") << false;
    QTest::newRow("FIFO") << true;
  }
  void settingsNameThatIsNoFile() {
    // Start-up reads nothing from it (the welcome box shows) and never waits; closing says the
    // settings could not be saved, then closes.
    QFETCH(bool, fifo);
    const QString name = dir_.filePath(QStringLiteral("MORVADEL.INI"));
    // A file from an earlier test has to go first, as mkfifo and mkdir both fail on a name that
    // exists. With no settings there is no FIRST_TIME either, hence the welcome box.
    QFile::remove(name);
    if (fifo) {
      // Opening a FIFO for reading normally waits for a writer. There is none here, so a start-up
      // that simply opened it would hang.
      QVERIFY(::mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
    } else {
      QVERIFY(QDir().mkdir(name));
    }
    // One OK for the welcome box at the start, one for the message on closing.
    ModalScript script({press(QStringLiteral("OK")), press(QStringLiteral("OK"))});
    Program program({presetFile_});
    QVERIFY(program.start());
    QVERIFY(program.window()->close());
    QCOMPARE(script.seen.size(), 2);
    QCOMPARE(script.seen[0], QStringLiteral("dialog|Welcome"));
    QCOMPARE(script.seen[1], QStringLiteral("Can't save|The settings could not be saved (%1): %2")
                                 .arg(fifo ? QStringLiteral("not a regular file")
                                           : QStringLiteral("Is a directory"),
                                      name));
    QFileInfo after(name);
    // The name must still be the same kind of thing: closing may not replace it with a regular
    // file.
    QVERIFY(fifo ? !after.isFile() && after.exists() : after.isDir());
    // Removed here because cleanup() deals with a folder only.
    if (fifo) QFile::remove(name);
  }

  void unreachableDisplayGivesTheNoDisplayLine_data() {
    QTest::addColumn<QStringList>("set");  // NAME=value pairs; the others are unset
    QTest::addColumn<QString>("reason");
    // A display number with no server: no socket, no lock file.
    int free = 150;
    // Counts up from 150 until neither the socket nor the lock file exists: if X150 is taken, 151
    // is tried next.
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(free)) ||
           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(free)))
      ++free;
    const QString display = QStringLiteral(":%1").arg(free);
    QTest::newRow("DISPLAY") << QStringList{QStringLiteral("DISPLAY=") + display}
                             << QStringLiteral("DISPLAY=%1 cannot be reached").arg(display);
    QTest::newRow("WAYLAND_DISPLAY")
        << QStringList{QStringLiteral("WAYLAND_DISPLAY=quenor-none")}
        << QStringLiteral("WAYLAND_DISPLAY=quenor-none cannot be reached");
    QTest::newRow("both") << QStringList{QStringLiteral("DISPLAY=") + display,
                                         QStringLiteral("WAYLAND_DISPLAY=quenor-none")}
                          << QStringLiteral(
                                 "DISPLAY=%1 or WAYLAND_DISPLAY=quenor-none cannot be "
                                 "reached")
                                 .arg(display);
    QTest::newRow("neither") << QStringList()
                             << QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
  void unreachableDisplayGivesTheNoDisplayLine() {
    QFETCH(QStringList, set);
    QFETCH(QString, reason);
    // The real program runs as a process of its own, because this test already has a running
    // QApplication with its own platform.
    const QString quenor = QStringLiteral(QUENOR_BINARY_DIR "/quenor");
    if (!QFileInfo(quenor).isExecutable()) QSKIP("the window program is not built");
    // A relative WAYLAND_DISPLAY is looked up in XDG_RUNTIME_DIR, so an empty folder there means
    // that the name cannot be reached. The same folder also keeps the user's settings out of the
    // run.
    QTemporaryDir runtime;  // no Wayland socket in it
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child inherits this test's environment. A QT_QPA_PLATFORM such as offscreen would let it
    // start without any display, so it is removed along with the two display names.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QLatin1String(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.path());
    // Splits at the first equals sign: "DISPLAY=:150" gives the name DISPLAY and the value ":150".
    for (const QString& pair : set)
      env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(quenor, {});
    QVERIFY(process.waitForFinished(30000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // Qt aborts the process when no platform can be started; a normal exit shows that the program
    // noticed the missing display beforehand.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);  // no abort
    QCOMPARE(process.exitCode(), 1);
    // The whole error output is compared, so one extra line, from Qt for instance, fails the test
    // as well.
    QCOMPARE(err, QStringLiteral("quenor: no display (%1). The window needs a desktop; without "
                                 "one, quenor-render makes the same sounds from the command line "
                                 "(quenor-render --help).\n")
                      .arg(reason));
  }

  void presetOnTheCommandLineIsLoadedWithoutQuestions() {
    settings("FIRST_TIME=1\n");
    ModalScript script({});
    Program program({presetFile_});
    QVERIFY(program.start());
    QCOMPARE(script.seen, QStringList());
    // Qt shows the modified mark in place of "[*]"; windowTitle() returns the title with the
    // placeholder still in it.
    QCOMPARE(program.window()->windowTitle(), QStringLiteral("Quenor - [%1][*]").arg(presetFile_));
    QVERIFY(!program.window()->isWindowModified());
    QVERIFY(program.panel()->synth().soundMade);
    QCOMPARE(program.panel()->patch().presetPath, presetFile_.toStdString());
    QCOMPARE(program.panel()->patch().unsavedChanges, int16_t(0));
    // The preset's sound is made: nothing changed since, and a first Save asks nothing.
    QCOMPARE(program.panel()->patch().changedSinceMake, int16_t(0));
    QCOMPARE(program.window()->statusLine()->text(), QStringLiteral("Ready"));
    QCOMPARE(program.panel()->pos(), PANEL_POSITION);
    // An override cursor left over from loading would stay on the whole application.
    QVERIFY(!QApplication::overrideCursor());
    // Saving right after the start succeeds and, as the next line checks, brings up no window.
    QCOMPARE(program.panel()->synth().savePresetReporting(
                 dir_.filePath(QStringLiteral("again.syn")).toStdString()),
             Synth::SaveResult::Saved);
    QCOMPARE(script.seen, QStringList());
  }

  void outputSettingsOutliveTheStartUpPreset() {
    // A preset carries no output format: the one of the settings stays in force after its load.
    settings("FIRST_TIME=1\nOUTPUT_RATE=303\nSTEREO=0\nNUMBITS=1\n");
    Program program({presetFile_});
    QVERIFY(program.start());
    const Patch& patch = program.panel()->patch();
    QCOMPARE(patch.outputRate, int16_t(303));
    QCOMPARE(patch.stereo, int16_t(0));
    QCOMPARE(patch.sixteenBit, int16_t(1));
    // The sound made at start-up is in that format too: 44100 Hz, mono, 16 bits.
    const uint8_t* header = program.panel()->synth().renderer.imageBase;
    QCOMPARE(header[22] | header[23] << 8, 1);
    QCOMPARE(header[24] | header[25] << 8 | header[26] << 16, 44100);
    QCOMPARE(header[34] | header[35] << 8, 16);
  }

  void unreadablePresetIsReportedAndStartUpGoesOn() {
    settings("FIRST_TIME=1\n");
    ModalScript script({press(QStringLiteral("OK"))});
    // An absolute path, so it is not searched for but handed to the loader, which reports that it
    // is missing.
    Program program({dir_.filePath(QStringLiteral("missing.syn"))});
    QVERIFY(program.start());
    QCOMPARE(script.seen.size(), 1);
    QVERIFY2(script.seen[0].startsWith(QStringLiteral("Error|")), qPrintable(script.seen[0]));
    // The failed name does not stay behind: the title is that of an unnamed Patch.
    QCOMPARE(program.window()->windowTitle(), QStringLiteral("Quenor v1.2[*]"));
    QVERIFY(program.window()->isVisible());
  }

  void relativePresetOnTheCommandLineIsNotLookedUpElsewhere() {
    // A name the user typed means the file in the current folder: missing there, it is
    // reported, even when the program's files hold one of that name.
    settings("FIRST_TIME=1\n");
    QTemporaryDir elsewhere;
    CurrentFolder here(elsewhere.path());
    ModalScript script({press(QStringLiteral("OK"))});
    // The program folder does hold a BLANK.SYN, and a PATCH setting of this name would find it
    // there.
    Program program({QStringLiteral("BLANK.SYN")});
    QVERIFY(program.start());
    QCOMPARE(script.seen.size(), 1);
    QVERIFY2(script.seen[0].startsWith(QStringLiteral("Error|")), qPrintable(script.seen[0]));
    QVERIFY(!program.panel()->synth().soundMade);
  }

  void closingRightAfterStartAsksNothingAndWritesTheSettings() {
    // Without USE_DEFAULT the PATCH path is just named. It leads to no file, yet nothing is opened
    // and no error appears.
    settings("FIRST_TIME=1\nPATCH=/never/loaded.syn\nOUTPUT_RATE=301\nSTEREO=0\nNUMBITS=1\n");
    ModalScript script({});
    Program program({});
    QVERIFY(program.start());
    QCOMPARE(program.window()->windowTitle(), QStringLiteral("Quenor v1.2[*]"));
    QVERIFY(!program.panel()->synth().soundMade);
    // Overwrites the file while the program runs, so the values found after closing must come from
    // what it read at the start.
    settings("FIRST_TIME=1\n");  // what closing writes shows alone
    QVERIFY(program.window()->close());
    QCOMPARE(script.seen, QStringList());
    // Each fallback differs from the expected value, so a key that closing failed to write cannot
    // pass by accident.
    QCOMPARE(readSettingString("PATCH", ""), std::string("/never/loaded.syn"));
    QCOMPARE(readSettingInt("OUTPUT_RATE", 0), int16_t(301));
    QCOMPARE(readSettingInt("STEREO", 1), int16_t(0));
    QCOMPARE(readSettingInt("NUMBITS", 0), int16_t(1));
  }

  void blankCommandLineWritesNoPatch() {
    settings("FIRST_TIME=1\nUSE_DEFAULT=1\n");
    Program program({QStringLiteral("  ")});
    QVERIFY(program.start());
    QVERIFY(program.panel()->patch().presetPath.empty());
    QVERIFY(program.window()->close());
    // The raw text is checked because the settings reader would hide a missing key behind its
    // fallback. OUTPUT_RATE below proves that closing did write the file.
    QVERIFY2(!ini().contains(QStringLiteral("PATCH=")), qPrintable(ini()));
    QVERIFY(ini().contains(QStringLiteral("OUTPUT_RATE=302")));
  }

  void welcomeBoxOnTheFirstRunOnly() {
    settings("");
    QString version;
    // The label is read before OK is pressed, while the dialog is sure to exist.
    ModalScript script({[&version](QWidget* modal) {
      auto* dialog = qobject_cast<ProgramDialog*>(modal);
      QVERIFY(dialog);
      version = qobject_cast<QLabel*>(dialog->control(393))->text();
      press(QStringLiteral("OK"))(modal);
    }});
    {
      // The first program is destroyed before the second starts, so the second can learn of the
      // first run from the settings alone.
      Program program({});
      QVERIFY(program.start());
    }
    QCOMPARE(script.seen, QStringList{QStringLiteral("dialog|Welcome")});
    QCOMPARE(version, QStringLiteral("Version 1.2"));
    QCOMPARE(readSettingInt("FIRST_TIME", 0), int16_t(1));
    // The first script is still polling, but its one action is used up, so it leaves any further
    // window to this one.
    ModalScript again({press(QStringLiteral("OK"))});
    Program second({});
    QVERIFY(second.start());
    QCOMPARE(again.seen, QStringList());
  }

  void closingQuestionCancelKeepsEverything() {
    settings("FIRST_TIME=1\n");
    Program program({presetFile_});
    QVERIFY(program.start());
    userChange(program);
    ModalScript script({press(QStringLiteral("Cancel"))});
    // close() returns false when the window refuses to close, which is how Cancel shows from
    // outside.
    QVERIFY(!program.window()->close());
    QCOMPARE(script.seen,
             QStringList{QStringLiteral("Question|There are unsaved changes. Save now?")});
    QVERIFY(program.window()->isVisible());
    QVERIFY(program.panel()->patch().unsavedChanges);
    // Closing writes OUTPUT_RATE, so its absence shows that a cancelled close stops before the
    // settings are written.
    QVERIFY(!ini().contains(QStringLiteral("OUTPUT_RATE")));
  }

  void closingQuestionNoClosesWithoutSaving() {
    settings("FIRST_TIME=1\n");
    // Read before the program starts, so the comparison covers its whole run, from loading to
    // closing.
    const QByteArray before = [this]() {
      QFile f(presetFile_);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Program program({presetFile_});
    QVERIFY(program.start());
    userChange(program);
    ModalScript script({press(QStringLiteral("No"))});
    QVERIFY(program.window()->close());
    QCOMPARE(script.seen.size(), 1);
    QFile after(presetFile_);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    // No drops the edits but not the name: the loaded preset is still recorded for the next start.
    QCOMPARE(readSettingString("PATCH", ""), presetFile_.toStdString());
  }

  void closingQuestionYesSavesThenCloses() {
    settings("FIRST_TIME=1\n");
    const QString target = dir_.filePath(QStringLiteral("saved.syn"));
    Program program({presetFile_});
    QVERIFY(program.start());
    userChange(program);
    // The last answer belongs to a question that follows the choice of a name: the click on x2
    // changed the Patch after its sound was made. No saves without making it again.
    ModalScript script(
        {press(QStringLiteral("Yes")), typeFileName(target), press(QStringLiteral("No"))});
    QVERIFY(program.window()->close());
    QCOMPARE(script.seen,
             (QStringList{QStringLiteral("Question|There are unsaved changes. Save now?"),
                          QStringLiteral("dialog|Save Preset As"),
                          QStringLiteral("Question|Changes have been made since you generated. "
                                         "Make now?")}));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.size(), qint64(PRESET_FILE_BYTES));
    // Six bytes are read and the first five compared, so the sixth may have any value.
    QCOMPARE(saved.read(1 + 5).mid(0, 5), QByteArray("SYNTH"));
    // The newly saved file is recorded, not the preset that was opened at the start.
    QCOMPARE(readSettingString("PATCH", ""), target.toStdString());
  }

  void closingQuestionYesWithAFailedSaveKeepsTheWindow() {
    settings("FIRST_TIME=1\n");
    // The parent folder does not exist, so the dialog hands back a name but the write fails.
    const QString unwritable = dir_.filePath(QStringLiteral("no such folder/x.syn"));
    Program program({presetFile_});
    QVERIFY(program.start());
    userChange(program);
    // The fourth answer closes the error box. The failure comes after the question about making,
    // so that question has to be answered here too.
    ModalScript script({press(QStringLiteral("Yes")), typeFileName(unwritable),
                        press(QStringLiteral("No")), press(QStringLiteral("OK"))});
    const bool closed = program.window()->close();
    QVERIFY2(!closed, qPrintable(script.seen.join(QLatin1Char('\n'))));
    QCOMPARE(script.seen.size(), 4);
    QVERIFY2(script.seen[3].startsWith(QStringLiteral("Error|")), qPrintable(script.seen[3]));
    QVERIFY(program.window()->isVisible());
    // The change still counts as unsaved after the failed write, so the next attempt to close can
    // ask again.
    QVERIFY(program.panel()->patch().unsavedChanges);
  }

  // Yes asked to keep the edits: cancelling the save dialog cancels the close, edits and all.
  void closingQuestionYesWithACancelledDialogKeepsTheWindow() {
    settings("FIRST_TIME=1\n");
    Program program({presetFile_});
    QVERIFY(program.start());
    userChange(program);
    // Taken before the close, so the comparison below would catch a value that was reset or
    // reloaded on the way.
    const PatchValues edited = PatchValues::of(program.panel()->patch());
    ModalScript script({press(QStringLiteral("Yes")), cancelDialog()});
    QVERIFY(!program.window()->close());
    // The question and the dialog, nothing more: after the cancel there is no question about
    // making the sound and no error box.
    QCOMPARE(script.seen.size(), 2);
    QVERIFY(program.window()->isVisible());
    QVERIFY(program.panel()->patch().unsavedChanges);
    QVERIFY(PatchValues::of(program.panel()->patch()) == edited);
    QVERIFY(!ini().contains(QStringLiteral("OUTPUT_RATE=")));
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
