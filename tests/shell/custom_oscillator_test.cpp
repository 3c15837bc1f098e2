// The custom oscillator designer on the real panel: MAKE in the panel's output format and as
// quenor-render --harmonics makes it, nothing for all-zero levels, the oscillator file's load and
// save with their statuses and dialogs, and the last file name kept in WORK_OSC.
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/renderer.h"
#include "shell/designer/custom_oscillator.h"
#include "shell/dialogs/labeled_slider.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/settings.h"
#include "tests/shell/support/test_files.h"
#include "tests/shell/support/widget_driver.h"
#include "tests/support/recording_sink.h"

using namespace quenor;
using namespace quenor::ui::customid;
using quenor::testing::chosen;
using quenor::testing::clickButton;
using quenor::testing::clickScrollBar;
using quenor::testing::fileBytes;
using quenor::testing::imageBytes;
using quenor::testing::RecordingSink;
using quenor::testing::writeBytes;
using quenor::ui::CustomOscillatorDialog;
using quenor::ui::SynthPanel;

namespace {

// Keeps the events that start with "status:" and cuts off those 7 characters, so "status:Ready"
// comes out as "Ready". The recorded order is kept, so back() is the latest status; it needs at
// least one status in the list.
std::vector<std::string> statuses(const RecordingSink& sink) {
  std::vector<std::string> out;
  for (const auto& e : sink.events)
    if (e.rfind("status:", 0) == 0) out.push_back(e.substr(7));
  return out;
}

// A shown panel with the designer on top of it, built afresh by each test that needs one. Settings
// the panel should start with have to be written before the rig is declared.
struct DesignerRig {
  DesignerRig() : panel(buffer.bytes()), dialog(panel, &panel) {
    panel.show();
    dialog.show();
  }
  // The cast gives null for a control that is not a button, so the id has to be one of the
  // designer's button ids.
  QAbstractButton* button(int id) const {
    return qobject_cast<QAbstractButton*>(dialog.control(id));
  }
  // Harmonics count from 0 here, while the accessible names count from 1: bar(0) is "Harmonic 1".
  QScrollBar* bar(int harmonic) const {
    return qobject_cast<QScrollBar*>(dialog.control(HARMONIC_FIRST + harmonic));
  }
  // A value text has its bar's id plus 500. The cast result is used unchecked, so harmonic must
  // lie in 0 to HARMONICS - 1.
  QString text(int harmonic) const {
    return qobject_cast<QLabel*>(dialog.control(HARMONIC_FIRST + 500 + harmonic))->text();
  }
  // Page clicks above the thumb until the slider stands at 99, the way a user pushes it up.
  void toTop(int harmonic) {
    // The bar runs downwards, so a click above the thumb raises the level by one page of 9. From
    // level 0 eleven clicks reach 99, and the twelfth is spare.
    for (int i = 0; i < 12; ++i) clickScrollBar(bar(harmonic), QStyle::SC_ScrollBarSubPage);
  }
  // Sets the sliders directly, which reaches any level at once; page clicks reach just multiples
  // of 9 from 0.
  void set(const HarmonicLevels& levels) {
    for (int i = 0; i < HARMONICS; ++i) dialog.slider(i)->setValue(levels[i]);
  }

  // Members are built in this order and destroyed in reverse: the sink is there before the panel
  // and dialog exist, the panel works on the buffer's bytes, and the dialog goes before the panel
  // it refers to.
  RecordingSink sink;
  SampleBuffer buffer;
  SynthPanel panel;
  CustomOscillatorDialog dialog;
};

// Runs f on the designer once runCustomOscillatorDialog has opened it, then closes it.
void whenOpen(const std::function<void(CustomOscillatorDialog&)>& f) {
  // A zero timer fires once an event loop runs, so this has to be called before the blocking
  // runCustomOscillatorDialog, whose loop then fires it. f is captured by value because it must
  // outlive this call.
  QTimer::singleShot(0, [f] {
    auto* dialog = qobject_cast<CustomOscillatorDialog*>(QApplication::activeModalWidget());
    // The designer is not the active modal window yet, so another try is queued for a later pass.
    // Without it nobody would close the dialog and the test would hang.
    if (!dialog) {
      whenOpen(f);
      return;
    }
    // f runs to its end while the dialog is open; closing it afterwards ends the modal loop and
    // lets runCustomOscillatorDialog return to the test.
    f(*dialog);
    dialog->close();
  });
}

}  // namespace

// Qt Test runs the private slots in the order declared: initTestCase once at the start, init
// before each test and each data row. A slot ending in _data fills the rows for the test of the
// same name.
class CustomOscillatorTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void opensWithSlidersAtZero();
  void allZeroMakeChangesNothing();
  void makeInThePanelsOutputFormat();
  void makeReplacesThePanelsSound();
  void makeMatchesQuenorRender();
  void saveThenLoadRestoresTheLevels();
  void loadFailuresKeepTheSliders_data();
  void loadFailuresKeepTheSliders();
  void cancelledDialogsChangeNothing();
  void saveErrorWritesNoFile();
  void loadedLevelsOutOfRangeClampTheThumbs();
  void workOscKeptAcrossOpenings();

 private:
  // Settings and oscillator files live in separate directories, both removed with the test object.
  // files_ is shared by all tests, so each one uses file names of its own.
  QTemporaryDir config_;
  QTemporaryDir files_;
};

// A failed check here makes Qt Test skip the tests, so none of them runs without its directories.
void CustomOscillatorTest::initTestCase() {
  QVERIFY(config_.isValid() && files_.isValid());
  // Has to happen before the first settings access, so that reads and writes land in the temporary
  // directory and the user's own configuration stays out of the test.
  qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

// Each test starts without a settings file, or the format set in makeInThePanelsOutputFormat and a
// kept WORK_OSC would leak into the tests after it. A missing file makes remove return false,
// which does not matter here.
void CustomOscillatorTest::init() { QFile::remove(QString::fromStdString(settingsFilePath())); }

void CustomOscillatorTest::opensWithSlidersAtZero() {
  DesignerRig rig;
  QCOMPARE(rig.dialog.windowTitle(), QStringLiteral("Custom Oscillator"));
  for (int i = 0; i < HARMONICS; ++i) {
    QCOMPARE(int(rig.dialog.slider(i)->value()), 0);
    QCOMPARE(rig.text(i), QStringLiteral("+00 "));
    QCOMPARE(rig.bar(i)->value(), LEVEL_MAX);  // thumb at the bottom
    // toTop relies on this step: with pages of 8, its twelve clicks would stop at level 96.
    QCOMPARE(rig.bar(i)->pageStep(), 9);
  }
  QCOMPARE(rig.bar(0)->accessibleName(), QStringLiteral("Harmonic 1"));
  QCOMPARE(rig.button(MAKE)->text(), QStringLiteral("MAKE"));
  QCOMPARE(rig.dialog.palette().color(QPalette::Window), QColor(192, 192, 192));
}

void CustomOscillatorTest::allZeroMakeChangesNothing() {
  DesignerRig rig;
  // The panel makes its sound first, so the buffer holds an image that a wrongly made tone would
  // overwrite.
  clickButton(qobject_cast<QAbstractButton*>(rig.panel.control(ui::synthid::MAKE)));
  const std::vector<uint8_t> before = imageBytes(rig.panel.synth().renderer);
  // The panel's MAKE may have recorded statuses of its own; the check at the end is about the
  // designer's click alone.
  rig.sink.events.clear();
  clickButton(rig.button(MAKE));
  QVERIFY(imageBytes(rig.panel.synth().renderer) == before);
  QCOMPARE(int(waitDepth()), 0);
  QCOMPARE(rig.sink.waitOnCount, rig.sink.waitOffCount);
  QVERIFY(statuses(rig.sink).empty());
}

void CustomOscillatorTest::makeReplacesThePanelsSound() {
  DesignerRig rig;
  clickButton(qobject_cast<QAbstractButton*>(rig.panel.control(ui::synthid::MAKE)));
  // The panel's own MAKE leaves the mark at 0, which gives the two clicks below a known start.
  QCOMPARE(int(rig.panel.patch().changedSinceMake), 0);
  clickButton(rig.button(MAKE));  // every level 0: no tone, the panel's sound stays
  QCOMPARE(int(rig.panel.patch().changedSinceMake), 0);
  rig.toTop(0);
  clickButton(rig.button(MAKE));
  // The block holds the test tone now: saving or exporting the panel's sound asks for a Make.
  QCOMPARE(int(rig.panel.patch().changedSinceMake), 1);
  // The test tone replaces the sound but edits nothing in the patch, so there is nothing new to
  // save.
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 0);
}

void CustomOscillatorTest::makeInThePanelsOutputFormat() {
  // Written before the rig, because the panel takes its format from the settings: 301 gives 11025
  // Hz, and the two zeros give one channel and 8 bits.
  writeSettingInt("OUTPUT_RATE", 301);
  writeSettingInt("STEREO", 0);
  writeSettingInt("NUMBITS", 0);
  DesignerRig rig;
  // Encoded before the click, so that the whole patch can be compared byte for byte afterwards.
  const auto patchBefore = rig.panel.patch().encodeRecordBlock();
  rig.toTop(0);
  QCOMPARE(int(rig.dialog.slider(0)->value()), 99);
  QCOMPARE(rig.text(0), QStringLiteral("+99 "));
  clickButton(rig.button(MAKE));

  const Renderer& r = rig.panel.synth().renderer;
  QCOMPARE(int(r.waveFormat.nChannels), 1);
  QCOMPARE(int(r.waveFormat.wBitsPerSample), 8);
  QCOMPARE(int(r.waveFormat.nSamplesPerSec), 11025);
  // One second of sound: 11025 frames of one channel at one byte each.
  QCOMPARE(r.dataBytes(), uint32_t{11025});
  // The capacity still counts the whole buffer, although the converted tone fills just a part of
  // it.
  QCOMPARE(r.frameCapacity, SAMPLE_BUFFER_FRAMES);
  // Both views drawn from the 44.1 kHz data, before the conversion.
  QCOMPARE(rig.sink.waves[0].size(), std::size_t{1});
  QCOMPARE(rig.sink.waves[1].size(), std::size_t{1});
  QCOMPARE(statuses(rig.sink).back(), std::string("Ready"));
  QCOMPARE(int(waitDepth()), 0);
  // The Patch, its marks and the panel's flag stay as they were.
  QVERIFY(rig.panel.patch().encodeRecordBlock() == patchBefore);
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 0);
  QVERIFY(!rig.panel.synth().soundMade);
}

// The same levels go through the command line tool and through the dialog, and the panel's image
// in memory must equal the tool's WAV file byte for byte, header included.
void CustomOscillatorTest::makeMatchesQuenorRender() {
  const HarmonicLevels levels = {99, 0, 50, 0, 33, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 7};
  QStringList list;
  // The tool gets the levels as one argument joined by commas, starting "99,0,50,0,33".
  for (int16_t level : levels) list << QString::number(level);
  const QString out = files_.filePath(QStringLiteral("tone.wav"));
  QProcess render;
  render.start(QStringLiteral(QUENOR_BINARY_DIR "/quenor-render"),
               {QStringLiteral("-q"), QStringLiteral("--harmonics"), list.join(u','), out});
  QVERIFY(render.waitForStarted());
  // After a minute the process is killed and waited for, so that it is gone before QFAIL leaves
  // the function and destroys render.
  if (!render.waitForFinished(60000)) {
    render.kill();
    render.waitForFinished();
    QFAIL("quenor-render did not finish");
  }
  QCOMPARE(render.exitCode(), 0);

  DesignerRig rig;  // the panel's defaults: 22050 Hz, stereo, 8 bit, as quenor-render's
  rig.set(levels);
  clickButton(rig.button(MAKE));
  QVERIFY(imageBytes(rig.panel.synth().renderer) == fileBytes(out));
}

void CustomOscillatorTest::saveThenLoadRestoresTheLevels() {
  const HarmonicLevels levels = {1, 2, 3, 99, 0, 98, 50, 49, 7, 0, 0, 11, 22, 33, 44, 55};
  const QString path = files_.filePath(QStringLiteral("bell.osc"));
  {
    // The inner block ends this rig before the second one is built. The second starts with its
    // sliders at 0, so the levels it shows must come from the file.
    DesignerRig rig;
    rig.set(levels);
    rig.sink.fileAnswers.push_back(chosen(path));
    clickButton(rig.button(SAVE));
    const FileDialogRequest& request = rig.sink.dialogs.at(0);
    QCOMPARE(request.mode, FileDialogRequest::Mode::Save);
    QCOMPARE(request.caption, std::string("Save Oscillator"));
    QCOMPARE(request.initialName, std::string("*.OSC"));
    QCOMPARE(request.filters.size(), std::size_t{1});
    QCOMPARE(request.filters[0].description, std::string("Oscillator (*.osc)"));
    QCOMPARE(statuses(rig.sink).back(), std::string("Saved"));
    QCOMPARE(rig.dialog.oscFileName(), path.toStdString());
    QVERIFY(fileBytes(path) == encodeOscillatorFile(levels));
    // The next Save.. offers the file just saved.
    clickButton(rig.button(SAVE));
    // No answer is queued for this second dialog, so it counts as cancelled; the test looks just
    // at the name it offers.
    QCOMPARE(rig.sink.dialogs.at(1).initialName, path.toStdString());
    QVERIFY(rig.sink.boxes.empty());
  }
  DesignerRig rig;
  rig.sink.fileAnswers.push_back(chosen(path));
  clickButton(rig.button(LOAD));
  QCOMPARE(rig.sink.dialogs.at(0).caption, std::string("Load Oscillator"));
  QCOMPARE(rig.sink.dialogs.at(0).initialName, std::string("*.OSC"));
  QCOMPARE(statuses(rig.sink).back(), std::string("Loaded"));
  QVERIFY(rig.dialog.levels() == levels);
  QCOMPARE(rig.text(3), QStringLiteral("+99 "));
  QCOMPARE(rig.dialog.oscFileName(), path.toStdString());
  QVERIFY(rig.sink.boxes.empty());
  QCOMPARE(int(waitDepth()), 0);
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 0);
}

void CustomOscillatorTest::loadFailuresKeepTheSliders_data() {
  QTest::addColumn<QByteArray>("content");  // empty: no file at all
  // A whole file is the 4-byte tag and 16 levels of 2 bytes, 36 bytes in all. Bytes of 1 make each
  // level 257 in either byte order, so a load that wrongly went through would move the sliders to
  // 99.
  QByteArray valid("OSC ");
  valid.append(QByteArray(32, '\x01'));
  QTest::newRow("missing file") << QByteArray();
  // One byte short of a whole file, with the tag intact, so the length alone must refuse it.
  QTest::newRow("35 bytes") << valid.left(35);
  QTest::newRow("wrong tag") << QByteArray("OSX ").append(QByteArray(32, '\x01'));
}

void CustomOscillatorTest::loadFailuresKeepTheSliders() {
  QFETCH(QByteArray, content);
  // The row's tag goes into the name, so no row finds the file of another and "missing file"
  // really has none.
  const QString path = files_.filePath(QStringLiteral("bad-%1.osc").arg(QTest::currentDataTag()));
  if (!content.isEmpty()) writeBytes(path, {content.begin(), content.end()});
  DesignerRig rig;
  // A level and a file name that differ from the opening state, so that a load that resets or half
  // fills the dialog shows up as well.
  rig.dialog.slider(5)->setValue(42);
  rig.dialog.setOscFileName("/kept.osc");
  rig.sink.fileAnswers.push_back(chosen(path));
  clickButton(rig.button(LOAD));
  QCOMPARE(statuses(rig.sink).back(), std::string("Load error"));
  QCOMPARE(int(rig.dialog.slider(5)->value()), 42);
  QCOMPARE(int(rig.dialog.slider(0)->value()), 0);
  QCOMPARE(rig.dialog.oscFileName(), std::string("/kept.osc"));
  QVERIFY(rig.sink.boxes.empty());
  QCOMPARE(int(waitDepth()), 0);
}

void CustomOscillatorTest::cancelledDialogsChangeNothing() {
  DesignerRig rig;
  rig.dialog.slider(2)->setValue(30);
  // With no answer queued in the sink, both file dialogs come back cancelled.
  clickButton(rig.button(LOAD));
  clickButton(rig.button(SAVE));
  QCOMPARE(rig.sink.dialogs.size(), std::size_t{2});
  QVERIFY(statuses(rig.sink).empty());
  QCOMPARE(int(rig.dialog.slider(2)->value()), 30);
  QVERIFY(rig.dialog.oscFileName().empty());
  QCOMPARE(rig.sink.waitOnCount, rig.sink.waitOffCount);
  QCOMPARE(int(waitDepth()), 0);
}

void CustomOscillatorTest::saveErrorWritesNoFile() {
  DesignerRig rig;
  // The directories in this path are not created, so the file cannot be opened for writing.
  const QString path = files_.filePath(QStringLiteral("no/such/dir/x.osc"));
  rig.sink.fileAnswers.push_back(chosen(path));
  clickButton(rig.button(SAVE));
  QCOMPARE(statuses(rig.sink).back(), std::string("Save error"));
  QVERIFY(!QFile::exists(path));
  // The name is taken over after a successful save, not when it is chosen.
  QVERIFY(rig.dialog.oscFileName().empty());
  QVERIFY(rig.sink.boxes.empty());
  QCOMPARE(int(waitDepth()), 0);
}

void CustomOscillatorTest::loadedLevelsOutOfRangeClampTheThumbs() {
  // The file holds the levels as they are, also beyond the sliders' range. On loading, 150 and
  // 32767 become 99, -3 and -32768 become 0, and 5 stays 5.
  const HarmonicLevels levels = {150, -3, 99, 0, 32767, -32768, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const QString path = files_.filePath(QStringLiteral("wide.osc"));
  writeBytes(path, encodeOscillatorFile(levels));
  DesignerRig rig;
  rig.sink.fileAnswers.push_back(chosen(path));
  clickButton(rig.button(LOAD));
  const HarmonicLevels shown = rig.dialog.levels();
  QCOMPARE(int(shown[0]), 99);
  QCOMPARE(int(shown[1]), 0);
  QCOMPARE(int(shown[4]), 99);
  QCOMPARE(int(shown[5]), 0);
  QCOMPARE(int(shown[6]), 5);
  // Bar value 0 is the top of the slider, which is level 99.
  QCOMPARE(rig.bar(0)->value(), 0);
  QCOMPARE(rig.text(0), QStringLiteral("+99 "));
}

void CustomOscillatorTest::workOscKeptAcrossOpenings() {
  // No DesignerRig here: runCustomOscillatorDialog opens and closes a designer of its own, and
  // that is where WORK_OSC is read and kept.
  RecordingSink sink;
  SampleBuffer buffer;
  SynthPanel panel(buffer.bytes());
  panel.show();
  const QString path = files_.filePath(QStringLiteral("kept.osc"));

  // First opening without WORK_OSC: "*.OSC" is offered; the saved name is kept on closing.
  sink.fileAnswers.push_back(chosen(path));
  whenOpen([](CustomOscillatorDialog& d) {
    d.slider(0)->setValue(60);
    clickButton(qobject_cast<QAbstractButton*>(d.control(SAVE)));
  });
  ui::runCustomOscillatorDialog(panel);
  QCOMPARE(sink.dialogs.at(0).initialName, std::string("*.OSC"));
  QCOMPARE(readSettingString("WORK_OSC", "X"), path.toStdString());

  // Second opening: the sliders are back at 0 and Save.. offers the kept name.
  HarmonicLevels reopened{};
  // A value no slider shows. If the function given to whenOpen did not run, the comparison with
  // all zeros below would fail.
  reopened[0] = -1;
  whenOpen([&reopened](CustomOscillatorDialog& d) {
    reopened = d.levels();
    clickButton(qobject_cast<QAbstractButton*>(d.control(SAVE)));
  });
  ui::runCustomOscillatorDialog(panel);
  QVERIFY(reopened == HarmonicLevels{});
  QCOMPARE(sink.dialogs.at(1).initialName, path.toStdString());
  // The second Save.. was cancelled for want of an answer, so closing keeps the name from the
  // first opening.
  QCOMPARE(readSettingString("WORK_OSC", "X"), path.toStdString());

  // A stored "X" means no name.
  writeSettingString("WORK_OSC", "X");
  whenOpen([](CustomOscillatorDialog& d) {
    clickButton(qobject_cast<QAbstractButton*>(d.control(SAVE)));
  });
  ui::runCustomOscillatorDialog(panel);
  QCOMPARE(sink.dialogs.at(2).initialName, std::string("*.OSC"));
  QCOMPARE(readSettingString("WORK_OSC", "X"), std::string());
}

// Creates the QApplication the widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(CustomOscillatorTest)
#include "custom_oscillator_test.moc"
