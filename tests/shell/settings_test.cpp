// The settings file: defaults without a file, decimal integer text, the 249-character cut, the
// file's place in the user's configuration folder, and a name that holds no regular file.
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "shell/settings/settings.h"

using namespace quenor;

class SettingsTest : public QObject {
  Q_OBJECT

 private:
  // One folder serves the whole run, so whatever a test leaves beside the INI file is still there
  // for the next.
  QTemporaryDir dir_;
  QString iniPath() const { return dir_.path() + QStringLiteral("/MORVADEL.INI"); }
  // A file that is missing or cannot be opened reads as empty text, which makes the contains()
  // checks fail.
  QString iniText() const {
    QFile file(iniPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
  }
  // Replaces the whole file. The QFile closes on return, so the text is on disk before the caller
  // reads a setting.
  void writeIni(const QByteArray& text) {
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    // The result is ignored because there is often no file yet. This does not remove a folder, so
    // a test that puts one under the name has to take it away.
    QFile::remove(iniPath());
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
  }

  void defaultsWithoutAFile() {
    QCOMPARE(readSettingString("PATCH", "BLANK.SYN"), std::string("BLANK.SYN"));
    QCOMPARE(readSettingInt("OUTPUT_RATE", 302), int16_t(302));
    QCOMPARE(readSettingString("WORK_OSC", "X"), std::string("X"));
    QVERIFY(!QFile::exists(iniPath()));  // reading creates nothing
  }

  void integersAreDecimalTextInSectionQuenor() {
    writeSettingInt("STEREO", 0);
    writeSettingInt("OUTPUT_RATE", 303);
    writeSettingInt("NEGATIVE", -12);
    const QString text = iniText();
    QVERIFY2(text.contains(QStringLiteral("[Quenor]")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("STEREO=0")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("OUTPUT_RATE=303")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("NEGATIVE=-12")), qPrintable(text));
    // The default differs from the stored value, so a read that fell back to it would fail here.
    QCOMPARE(readSettingInt("STEREO", 1), int16_t(0));
    QCOMPARE(readSettingInt("NEGATIVE", 0), int16_t(-12));
  }

  void textRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("/home/ana/presets/BELL.SYN");
    QTest::newRow("blanks") << QStringLiteral("/home/ana/my presets/door bell.syn");
    QTest::newRow("comma and semicolon") << QStringLiteral("/tmp/a,b;c.syn");
    QTest::newRow("equals and quote") << QStringLiteral("/tmp/x=\"1\".syn");
    QTest::newRow("non-ASCII") << QStringLiteral("/tmp/Glöckchen.syn");
    // A stored empty text must come back empty and not as the default BLANK.SYN.
    QTest::newRow("empty") << QString();
  }
  void textRoundTrip() {
    QFETCH(QString, value);
    writeSettingString("PATCH", value.toStdString());
    QCOMPARE(QString::fromStdString(readSettingString("PATCH", "BLANK.SYN")), value);
  }

  void handWrittenFileIsRead() {
    // A comma without quotes, a value that only ends in a digit, blanks around a number and a
    // second section: text as a person might type it.
    writeIni(
        "[Quenor]\nUSE_DEFAULT=1\nPATCH=/data/a,b.syn\nFIRST_TIME=x1\nSTEREO= 0 \n"
        "[Other]\nNUMBITS=1\n");
    QCOMPARE(readSettingInt("USE_DEFAULT", 0), int16_t(1));
    QCOMPARE(readSettingString("PATCH", "BLANK.SYN"), std::string("/data/a,b.syn"));
    QCOMPARE(readSettingInt("FIRST_TIME", 0), int16_t(0));  // not a number: the default
    QCOMPARE(readSettingInt("STEREO", 1), int16_t(0));
    QCOMPARE(readSettingInt("NUMBITS", 0), int16_t(0));  // another section's key is not ours
  }

  void longTextIsCutTo249() {
    const std::string longText(300, 'p');
    writeSettingString("PATCH", longText);
    const std::string read = readSettingString("PATCH", "");
    QCOMPARE(read.size(), std::size_t(249));
    QCOMPARE(read, longText.substr(0, 249));
    // The default is cut as well: NONE is not in the file, and 260 characters come back as 249.
    QCOMPARE(readSettingString("NONE", std::string(260, 'd').c_str()).size(), std::size_t(249));
    // Exactly 249 characters is the longest text that comes back whole.
    writeSettingString("PATCH", std::string(249, 'q'));
    QCOMPARE(readSettingString("PATCH", "").size(), std::size_t(249));
  }

  // The cut falls at a character boundary: 249 bytes would end in half an "é".
  void longTextIsCutBetweenCharacters() {
    std::string accents;
    // Each é takes two bytes in UTF-8, so the text is 400 bytes long.
    for (int i = 0; i < 200; ++i) accents += "\u00e9";
    writeSettingString("PATCH", accents);
    const std::string read = readSettingString("PATCH", "");
    // 249 / 2 leaves 124 whole characters, which is 248 bytes; byte 249 would be the first half of
    // the next one.
    QCOMPARE(read, accents.substr(0, 124 * 2));
    QCOMPARE(QString::fromStdString(read), QString(124, QChar(0xE9)));
  }

  void firstWriteCreatesTheFolder() {
    // Neither "fresh" nor "config" exists yet, so the write has to make both levels.
    const QString nested = dir_.path() + QStringLiteral("/fresh/config");
    qputenv("XDG_CONFIG_HOME", nested.toLocal8Bit());
    writeSettingInt("FIRST_TIME", 1);
    QVERIFY(QFile::exists(nested + QStringLiteral("/MORVADEL.INI")));
    QCOMPARE(readSettingInt("FIRST_TIME", 0), int16_t(1));
  }

  // Something else under the settings name never makes a read wait (a FIFO without a writer,
  // /dev/zero that never ends) and is never replaced by a write: reads give the defaults, writes
  // fail with the reason.
  void specialFileIsAnUnreadableSettingsFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
    QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("not a regular file");
    QTest::newRow("link to a FIFO")
        << QStringLiteral("link to fifo") << QStringLiteral("not a regular file");
    QTest::newRow("link to a device")
        << QStringLiteral("link to /dev/zero") << QStringLiteral("not a regular file");
    QTest::newRow("link to a folder")
        << QStringLiteral("link to folder") << QStringLiteral("Is a directory");
  }
  void specialFileIsAnUnreadableSettingsFile() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir other;
    const QByteArray path = QFile::encodeName(iniPath());
    const QString fifo = other.filePath(QStringLiteral("fifo"));
    // Made for each row, though just the "link to fifo" row points at it.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    if (kind == QLatin1String("folder")) {
      QVERIFY(QDir().mkdir(iniPath()));
    } else if (kind == QLatin1String("fifo")) {
      QVERIFY(::mkfifo(path.constData(), 0600) == 0);
    } else if (kind == QLatin1String("link to fifo")) {
      QVERIFY(QFile::link(fifo, iniPath()));
    } else if (kind == QLatin1String("link to /dev/zero")) {
      QVERIFY(QFile::link(QStringLiteral("/dev/zero"), iniPath()));
    } else {
      QVERIFY(QFile::link(other.path(), iniPath()));
    }
    // Opening a FIFO for reading blocks until a writer comes, so a read that did not check the
    // file type first would hang here.
    QCOMPARE(readSettingInt("FIRST_TIME", 0), int16_t(0));
    QCOMPARE(readSettingString("PATCH", "BLANK.SYN"), std::string("BLANK.SYN"));
    std::string why;
    QVERIFY(!writeSettingInt("STEREO", 0, &why));
    QCOMPARE(QString::fromStdString(why), reason);
    // Emptied so that the second reason must come from the second write.
    why.clear();
    QVERIFY(!writeSettingString("PATCH", "/a.syn", &why));
    QCOMPARE(QString::fromStdString(why), reason);
    // Nothing was put in its place.
    struct stat st {};
    // lstat looks at the entry itself, so a link replaced by a regular file would show, whatever
    // the link pointed to.
    QVERIFY(::lstat(path.constData(), &st) == 0);
    QVERIFY(!S_ISREG(st.st_mode));
    // unlink removes a FIFO or a link and fails on a folder, which rmdir then takes. Left in
    // place, the entry would block the next row.
    QVERIFY(::unlink(path.constData()) == 0 || ::rmdir(path.constData()) == 0);
  }

  void writesReportSuccess() {
    // A successful write leaves the reason text alone, and the pointer to it may be left out.
    std::string why = "untouched";
    QVERIFY(writeSettingInt("STEREO", 1, &why));
    QVERIFY(writeSettingString("PATCH", "/b.syn"));
    QCOMPARE(why, std::string("untouched"));
  }

  void folderThatCannotBeMadeIsReported() {
    // XDG_CONFIG_HOME names a regular file: there is no folder for the settings to go in.
    writeIni("not a folder");
    // The settings path now runs through a regular file, which the system refuses with "Not a
    // directory".
    qputenv("XDG_CONFIG_HOME", iniPath().toLocal8Bit());
    std::string why;
    QVERIFY(!writeSettingInt("FIRST_TIME", 1, &why));
    QCOMPARE(why, std::string("Not a directory"));
    QCOMPARE(readSettingInt("FIRST_TIME", 0), int16_t(0));
  }

  // A write the system refuses once the store has the file open: the reason is the system's,
  // and the file keeps its bytes. Reads then give what the file holds, not the refused value, and
  // once the write can be made again, neither a read nor the next write stores the refused one.
  // The file size limit and an immutable file hold for root too.
  void refusedWriteLeavesTheFileAsItWas_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<std::string>("reason");
    QTest::newRow("read-only file")
        << QStringLiteral("read-only") << std::string("Permission denied");
    QTest::newRow("immutable file")
        << QStringLiteral("immutable") << std::string("Operation not permitted");
    QTest::newRow("file size limit")
        << QStringLiteral("size limit") << std::string("File too large");
  }
  void refusedWriteLeavesTheFileAsItWas() {
    QFETCH(QString, obstacle);
    QFETCH(std::string, reason);
    const QByteArray stored = "[Quenor]\nSTEREO=1\n";
    writeIni(stored);
    QCOMPARE(readSettingInt("STEREO", 9), int16_t(1));  // the store has read the file
    const QByteArray ini = iniPath().toLocal8Bit();
    rlimit sizeLimit{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &sizeLimit) == 0);
    if (obstacle == QLatin1String("read-only")) {
      if (::geteuid() == 0) QSKIP("root writes a read-only file");
      QVERIFY(QFile::setPermissions(iniPath(), QFileDevice::ReadOwner));
    } else if (obstacle == QLatin1String("immutable")) {
      if (std::system(("chattr +i '" + ini + "' 2>/dev/null").constData()) != 0)
        QSKIP("the file system or the user cannot make a file immutable");
    } else {
      // Files of at most 8 bytes: the new file cannot be written, and SIGXFSZ does not end
      // the test.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit small{8, sizeLimit.rlim_max};
      QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    }
    std::string why;
    const bool written = writeSettingInt("STEREO", 0, &why);
    const int16_t readWhileRefused = readSettingInt("STEREO", 9);
    const bool addedKeyWritten = writeSettingInt("NUMBITS", 1);
    const int16_t addedKeyRead = readSettingInt("NUMBITS", 9);
    // The obstacle is taken away.
    if (obstacle == QLatin1String("read-only"))
      QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    else if (obstacle == QLatin1String("immutable"))
      QVERIFY(std::system(("chattr -i '" + ini + "'").constData()) == 0);
    else
      QVERIFY(::setrlimit(RLIMIT_FSIZE, &sizeLimit) == 0);
    QVERIFY(!written);
    QCOMPARE(why, reason);
    QCOMPARE(readWhileRefused, int16_t(1));
    QVERIFY(!addedKeyWritten);
    QCOMPARE(addedKeyRead, int16_t(9));
    QCOMPARE(readSettingInt("STEREO", 9), int16_t(1));
    QCOMPARE(iniText().toUtf8(), stored);
    QVERIFY(writeSettingInt("OUTPUT_RATE", 303));
    QCOMPARE(readSettingInt("STEREO", 9), int16_t(1));
    QCOMPARE(readSettingInt("NUMBITS", 9), int16_t(9));
    const QString text = iniText();
    QVERIFY2(text.contains(QStringLiteral("STEREO=1")) && !text.contains(QStringLiteral("NUMBITS")),
             qPrintable(text));
  }

  // An XDG_CONFIG_HOME that is not an absolute path is invalid and ignored, as the XDG rules
  // say: the settings go to ~/.config, and nothing is made beside the working folder.
  void withoutXdgTheHomeConfigFolder_data() {
    // Tells a variable that is not set from one set to an empty text; both have an empty xdg
    // value.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("xdg");
    QTest::newRow("unset") << false << QByteArray();
    QTest::newRow("empty") << true << QByteArray();
    QTest::newRow("relative") << true << QByteArray("relative/config");
  }
  void withoutXdgTheHomeConfigFolder() {
    QFETCH(bool, set);
    QFETCH(QByteArray, xdg);
    const QByteArray home = qgetenv("HOME");
    const QString workingFolder = QDir::currentPath();
    // A folder wrongly made from the relative path would land in the temporary folder, where the
    // stray check looks.
    QDir::setCurrent(dir_.path());
    if (set)
      qputenv("XDG_CONFIG_HOME", xdg);
    else
      qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", dir_.path().toLocal8Bit());
    const QString expected = dir_.path() + QStringLiteral("/.config/MORVADEL.INI");
    QFile::remove(expected);
    writeSettingString("WORK_OSC", "/tmp/organ.osc");
    const bool written = QFile::exists(expected);
    const QString path = QString::fromStdString(settingsFilePath());
    // Has to run before the working folder is restored, because the relative path is resolved
    // against it.
    const bool strayFile = !xdg.isEmpty() && QFile::exists(QString::fromLocal8Bit(xdg));
    const std::string read = readSettingString("WORK_OSC", "");
    // The results are collected first and the environment is put back before the checks, as a
    // failing QVERIFY would skip the rest.
    qputenv("HOME", home);
    QDir::setCurrent(workingFolder);
    QVERIFY(written);
    QCOMPARE(path, expected);
    QCOMPARE(read, std::string("/tmp/organ.osc"));
    QVERIFY(!strayFile);
  }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
