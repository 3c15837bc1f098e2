// Export Sound and Sound ▸ Loudness in the window: the menu's five targets kept in the settings,
// the format filters with the last one offered again, and a levelled export from the panel's
// Save... button. Dialogs are answered by the core's recording sink; the files are made by the
// built quenor-encode beside this program.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "output/encoder_process.h"
#include "shell/commands/window_commands.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/settings.h"
#include "shell/settings/sound_export.h"
#include "shell/window/main_window.h"
#include "shell/window/window_sink.h"
#include "tests/shell/support/widget_driver.h"
#include "tests/support/recording_sink.h"

using namespace quenor;
using namespace quenor::ui;
using quenor::testing::RecordingSink;

using quenor::testing::WhenModalOpens;

namespace {

// The buffer is declared before the window, so it exists when the panel is built on its bytes and
// is destroyed after the window.
struct Window {
  Window() : panel(new SynthPanel(buffer.bytes())) {
    window.placePanel(panel);
    commands = std::make_unique<WindowCommands>(&window, panel, nullptr);
  }
  // The commands hold pointers to the window and the panel, so they go while both still exist.
  ~Window() { commands.reset(); }
  QAction* action(const QString& name) const { return commands->action(name); }

  SampleBuffer buffer;
  MainWindow window;
  SynthPanel* panel;
  std::unique_ptr<WindowCommands> commands;
};

// A file that can't be opened gives the same empty vector as an empty file, so callers check the
// content rather than a status.
std::vector<uint8_t> fileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = file.readAll();
  return {all.begin(), all.end()};
}

}  // namespace

class SoundExportTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  // Reads the raw text instead of asking the settings reader, so the tests see the key and value
  // as they stand on disk. A missing file reads as an empty string.
  QString ini() const {
    QFile file(dir_.filePath(QStringLiteral("MORVADEL.INI")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
  }
  // Each test starts without a settings file, which is what makes Off and filter 0 the expected
  // starting state.
  void init() { QFile::remove(dir_.filePath(QStringLiteral("MORVADEL.INI"))); }

  void loudnessMenuKeepsItsChoice() {
    RecordingSink sink;
    {
      // The first window is gone before the second is built, so the check mark found there can
      // have come only from the settings file.
      Window w;
      const QStringList names = {"loudness.off", "loudness.-23", "loudness.-18", "loudness.-16",
                                 "loudness.-14"};
      // The texts use the real minus sign U+2212, while the action names and the stored value use
      // the plain hyphen.
      const QStringList texts = {"&Off", u"\u221223 LUFS"_qs, u"\u221218 LUFS"_qs,
                                 u"\u221216 LUFS"_qs, u"\u221214 LUFS"_qs};
      for (int k = 0; k < names.size(); ++k) {
        QAction* a = w.action(names[k]);
        QVERIFY2(a, qPrintable(names[k]));
        QCOMPARE(a->text(), texts[k]);
        QVERIFY(a->isCheckable());
        QVERIFY(a->actionGroup() && a->actionGroup()->isExclusive());
        QCOMPARE(a->isChecked(), k == 0);  // Off unless chosen
      }
      auto* menu = w.window.findChild<QMenu*>(QStringLiteral("loudnessMenu"));
      QVERIFY(menu);
      QCOMPARE(menu->title(), QStringLiteral("&Loudness"));
      w.action(QStringLiteral("loudness.-16"))->trigger();
      // The file is read while the window is still open: the choice is written on trigger, not on
      // closing.
      QVERIFY(ini().contains(QStringLiteral("LOUDNESS=-16")));
      QVERIFY(!w.action(QStringLiteral("loudness.off"))->isChecked());
    }
    Window again;
    QVERIFY(again.action(QStringLiteral("loudness.-16"))->isChecked());
    again.action(QStringLiteral("loudness.off"))->trigger();
    QVERIFY(ini().contains(QStringLiteral("LOUDNESS=0")));
    // A value the menu does not offer is Off.
    writeSettingInt(LOUDNESS_KEY, -17);
    // A new window is needed after the write, as the check marks are looked at in a freshly built
    // menu.
    Window odd;
    QVERIFY(odd.action(QStringLiteral("loudness.off"))->isChecked());
  }

  void exportOffersTheLastFormatAgain() {
    // The sink is not handed to the window, yet the export's dialogs reach it, so it is declared
    // first and outlives the window.
    RecordingSink sink;
    Window w;
    w.action(QStringLiteral("make"))->trigger();
    const QString ogg = dir_.filePath(QStringLiteral("made.ogg"));
    // The answer must be queued before the trigger, because export asks for its file inside that
    // call. The 2 is the zero-based index of the Ogg filter.
    sink.fileAnswers.push_back(FileDialogResult{ogg.toStdString(), 2});
    w.action(QStringLiteral("export"))->trigger();
    QCOMPARE(sink.dialogs.size(), std::size_t{1});
    QCOMPARE(sink.dialogs[0].filters.size(), std::size_t{6});
    QCOMPARE(sink.dialogs[0].initialFilter, 0);
    const auto bytes = fileBytes(ogg);
    // The size check comes first, as begin() + 4 would run past the end of a short or missing
    // file. An Ogg stream starts with the bytes OggS.
    QVERIFY(bytes.size() > 4 && std::string(bytes.begin(), bytes.begin() + 4) == "OggS");
    QVERIFY(ini().contains(QStringLiteral("EXPORT_FORMAT=ogg")));
    // An empty answer stands for a cancelled dialog; the second export matters just for the
    // request it records.
    sink.fileAnswers.push_back(std::nullopt);
    w.action(QStringLiteral("export"))->trigger();
    QCOMPARE(sink.dialogs.back().initialFilter, 2);
    QCOMPARE(QString::fromStdString(sink.dialogs.back().initialName), QStringLiteral("*.OGG"));
  }

  // The window's dialog opens with the remembered filter in force, and a name typed without
  // an extension gets that filter's.
  void theDialogOpensOnTheRememberedFilter() {
    MainWindow window;
    WindowSink sink(&window, nullptr, nullptr, nullptr);
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.caption = "Save Output As";
    // Filters are added in the order of soundFormats(), so a filter index is also the index of its
    // format.
    for (const SoundFormatInfo& f : soundFormats()) {
      std::string pattern(1, '*');
      pattern.append(f.extension);
      request.filters.push_back({std::string(f.filter), pattern});
    }
    // The default extension disagrees with filter 2: if the filter were ignored, the typed name
    // would not come back as tone.ogg.
    request.defaultExtension = "WAV";
    request.initialFilter = 2;
    QString inForce;
    // Must be set up before chooseFile, which does not return until the dialog is closed by the
    // Return key sent here.
    WhenModalOpens dialogOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      inForce = dialog->selectedNameFilter();
      dialog->setDirectory(dir_.path());
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name);
      name->setText(QStringLiteral("tone"));
      QTest::keyClick(name, Qt::Key_Return);
    });
    const auto chosen = chooseFile(request);
    QVERIFY(chosen);
    QVERIFY2(inForce.startsWith(QStringLiteral("Ogg Vorbis (*.OGG)")), qPrintable(inForce));
    QCOMPARE(chosen->filterIndex, 2);
    QCOMPARE(QString::fromStdString(chosen->path), dir_.filePath(QStringLiteral("tone.ogg")));
  }

  void loudnessLevelsTheExportedFile() {
    RecordingSink sink;
    Window w;
    w.action(QStringLiteral("playAfterMake"))->setChecked(false);  // no sound output here
    w.action(QStringLiteral("make"))->trigger();
    const Renderer& r = w.panel->synth().renderer;
    // A copy, since r refers to the live renderer and the last check compares its image after the
    // export with this one.
    const std::vector<uint8_t> made(r.imageBase, r.imageBase + r.imageSize());
    w.action(QStringLiteral("loudness.-23"))->trigger();
    const QString path = dir_.filePath(QStringLiteral("even.wav"));
    sink.fileAnswers.push_back(FileDialogResult{path.toStdString(), 0});
    sink.boxAnswers.push_back(box::ID_NO);  // the fresh Patch's 8-bit output: kept
    w.action(QStringLiteral("export"))->trigger();
    std::string error;
    const auto m =
        EncoderProcess(QUENOR_BINARY_DIR "/quenor-encode").measure(fileBytes(path), error);
    QVERIFY2(m, error.c_str());
    // Adding 23 gives the distance from the target: -23.1 is off by 0.1 and passes, -22.7 is off
    // by 0.3 and fails.
    QVERIFY(std::abs(m->integratedLufs + 23.0) < 0.2);
    QVERIFY(m->truePeakDbtp < -1.0);
    // The empty case is tested first because back() on an empty list is undefined; a missing
    // question then shows up as a plain mismatch.
    QCOMPARE(QString::fromStdString(sink.boxLines().empty() ? "" : sink.boxLines().back()),
             QStringLiteral("Question|") + QLatin1String(EIGHT_BIT_LEVELLED_QUESTION));
    QCOMPARE(sink.boxLines().size(), std::size_t{1});
    // Levelling works on what is exported: the image in memory keeps its bytes.
    QVERIFY(std::vector<uint8_t>(r.imageBase, r.imageBase + r.imageSize()) == made);
  }
};

QTEST_MAIN(SoundExportTest)
#include "sound_export_test.moc"
