// The synth panel driven through its real widgets: pages that keep their edits, the enabling
// rules, the File waveform's dialog, the dispatcher's change marks, the preset and output
// buttons, the save-before-load question, every value text whole at the font size, and a Make
// that matches quenor-render byte for byte.
#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/renderer.h"
#include "patch/preset_file.h"
#include "patch/synth.h"
#include "shell/dialogs/labeled_slider.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/settings.h"
#include "tests/shell/support/test_files.h"
#include "tests/shell/support/widget_driver.h"
#include "tests/support/recording_sink.h"

using namespace quenor;
using namespace quenor::ui::synthid;
using quenor::testing::chosen;
using quenor::testing::clickButton;
using quenor::testing::clickScrollBar;
using quenor::testing::fileBytes;
using quenor::testing::imageBytes;
using quenor::testing::RecordingSink;
using quenor::testing::writeBytes;
using quenor::ui::LabeledSlider;
using quenor::ui::SynthPanel;
using quenor::ui::VALUE_TEXT_OFFSET;

namespace {

// Asks the accessibility interface that a screen reader would ask. A widget without one yields an
// empty string, so the comparison in the test fails with both names printed instead of crashing.
QString accessibleName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QString();
}

// Tells whether a Make ran by looking for its status text among the recorded events. The whole
// entry has to match, so another status such as "status:Saved" does not count.
bool madeSound(const RecordingSink& sink) {
  for (const auto& e : sink.events)
    if (e == "status:Generating") return true;
  return false;
}

// One panel on its own buffer, with a recording sink installed for its life.
struct PanelRig {
  // The panel reads its output settings while it is constructed, so a test that needs other
  // settings has to write them before it creates a rig. The panel is shown at once because the
  // tests click on its widgets.
  PanelRig() : panel(buffer.bytes()) { panel.show(); }
  // Ends the program when the id is unknown or belongs to something other than a button: a wrong
  // id is a mistake in the test, and every caller uses the pointer unchecked.
  QAbstractButton* button(int id) const {
    auto* b = qobject_cast<QAbstractButton*>(panel.control(id));
    if (!b) qFatal("no button %d", id);
    return b;
  }
  // Null when the control is not a scroll bar; the callers use the result without a check, so pass
  // only the ids of bars.
  QScrollBar* bar(int id) const { return qobject_cast<QScrollBar*>(panel.control(id)); }
  // The text comes back exactly as the label holds it, trailing blank or unit included: "+0255 ",
  // "+0050 %". The id is that of the value text, not of its bar.
  QString text(int id) const { return qobject_cast<QLabel*>(panel.control(id))->text(); }
  // Goes through the mouse, so the widget's own signals and the panel's dispatcher run as they do
  // for a user; a disabled button would not react.
  void click(int id) { clickButton(button(id)); }
  // One click on the arrow towards higher values.
  void raise(int barId) {
    // On a vertical bar SubLine is the upper arrow, and up is where this panel has its higher
    // values. A horizontal bar has them to the right, which is AddLine.
    QScrollBar* b = bar(barId);
    clickScrollBar(b, b->orientation() == Qt::Horizontal ? QStyle::SC_ScrollBarAddLine
                                                         : QStyle::SC_ScrollBarSubLine);
  }
  // Reads the LabeledSlider and not its scroll bar. The two differ for a value beyond the range: a
  // loaded gain of 400 gives 400 here while the bar stands at its maximum.
  int value(int barId) const { return panel.slider(barId)->value(); }
  bool enabled(int id) const { return panel.control(id)->isEnabled(); }
  bool checked(int id) const { return button(id)->isChecked(); }
  // The five time and five level sliders must be enabled or disabled together, so the sum of the
  // ten flags is either 0 or 10.
  bool stagesEnabled() const {
    int on = 0;
    for (int s = 0; s < 5; ++s)
      on += enabled(STAGE_TIME_FIRST + s) + enabled(STAGE_LEVEL_FIRST + s);
    // A mixture such as 7 would otherwise come back as plain "disabled" and let a test pass that
    // expects just that.
    if (on != 0 && on != 10) qFatal("stage sliders half enabled");
    return on == 10;
  }

  // The order of the members matters. The sink is constructed before the panel and destroyed after
  // it, so it is in place for all the panel does, and the buffer has to exist before the panel is
  // built on its bytes.
  RecordingSink sink;
  SampleBuffer buffer;
  SynthPanel panel;
};

}  // namespace

// QtTest runs the slots in the order declared here, init() before each of them and before each
// data row. Every test builds its own PanelRig, so no panel state passes from one to the next;
// only the two directories are shared.
class SynthPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void startsWithTheDefaults();
  void tabGoesThroughEveryControlInReadingOrder();
  void aScreenReadersToggleIsAnEdit();
  void outputSettingsReadAtCreation();
  void editsKeptAcrossOscillatorPages();
  void everyUserChangeIsInThePatchAtOnce();
  void makeUsesEditsOfTheShownPage();
  void lfoPageDisablesLfoAndAmp();
  void likeAmpDisablesTheStageSliders();
  void fileWithNaOffersWavAndKeepsItWhenCancelled();
  void chooseKeepsTheFileWaveform();
  void choosingFollowsTheShownWaveform();
  void loadPuttingLikeAmpOnTheShownPageKeepsStagesDisabled();
  void switchesAndRadiosMarkWithoutMake();
  void dispatcherTable_data();
  void dispatcherTable();
  void helpGoesToTheMainWindow();
  void loadKeepsTheOutputSettings();
  void shortPresetShowsWhatArrivedOnEveryPage();
  void outOfRangeValuesAreShownAndKept();
  void failedSaveBeforeLoadStopsTheLoad();
  void cancelledSaveBeforeLoadCancelsIt();
  void refusedSaveBeforeLoadStopsTheLoad();
  void outputSaveWritesTheImage();
  void slidersNamedByLabelAndPage();
  void valueTextsShowWholeAtTheFontSize_data();
  void valueTextsShowWholeAtTheFontSize();
  void makeMatchesQuenorRender_data();
  void makeMatchesQuenorRender();

 private:
  // Both directories vanish with the test object. config_ stands in for the user's configuration
  // directory, files_ takes the presets and sounds; the tests share files_, so each uses file
  // names of its own.
  QTemporaryDir config_;
  QTemporaryDir files_;
};

// The variable is set before any test touches the settings, and programs started from a test
// inherit it. If the check fails here, QtTest runs none of the tests.
void SynthPanelTest::initTestCase() {
  QVERIFY(config_.isValid() && files_.isValid());
  qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

// Some tests write the rate, stereo and bit settings. Without this removal the next panel would
// start with them, and the tests that count on the defaults would fail depending on the order. A
// missing file is no error.
void SynthPanelTest::init() { QFile::remove(QString::fromStdString(settingsFilePath())); }

// A new panel has to show a fresh Patch, and showing it must not count as editing it.
void SynthPanelTest::startsWithTheDefaults() {
  PanelRig rig;
  // 101 is the page of the first oscillator and 777 that of the Amp envelope; both are the pages
  // shown at the start.
  QVERIFY(rig.checked(101) && rig.checked(WAVE_SAW) && rig.checked(777));
  QVERIFY(rig.checked(FILTER_NORMAL) && rig.checked(EFFECT_OFF) && rig.checked(RATE_22050));
  QVERIFY(rig.checked(STEREO) && !rig.checked(SIXTEEN_BIT) && rig.checked(OPT_AMP));
  QVERIFY(!rig.checked(BOOST_AMP) && !rig.checked(LENGTH_X2) && !rig.checked(MUTE));
  // The numbers are ids of value texts, a bar's id plus VALUE_TEXT_OFFSET. The default note is 48,
  // and 48 / 12 is 4 with nothing left over, hence "C 4".
  QCOMPARE(rig.text(575), QStringLiteral("C 4"));
  QCOMPARE(rig.text(722), QStringLiteral("+0050 %"));
  QCOMPARE(rig.text(611), QStringLiteral("+0255 "));
  // 555 shows the time of the second stage and 1554, below, the level of the first.
  QCOMPARE(rig.text(555), QStringLiteral("+0400 "));
  QCOMPARE(rig.text(1554), QStringLiteral("+0255 "));
  QCOMPARE(rig.text(563), QStringLiteral("+0064 "));
  QCOMPARE(rig.text(566), QStringLiteral("-0128 "));
  // Choose needs the File waveform and Like Amp needs a page other than Amp, so neither is enabled
  // yet, while the Amp page's own stages are.
  QVERIFY(!rig.enabled(CHOOSE) && !rig.enabled(LIKE_AMP) && rig.stagesEnabled());
  // Filling the controls sets their values too. If that went through the path of a user's edit,
  // the marks would already be 1 here.
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 0);
  QCOMPARE(int(rig.panel.patch().changedSinceMake), 0);
  QCOMPARE(int(rig.panel.patch().reserved), 1);
}

// The settings must be written before the rig exists, since the panel takes them over in its
// constructor.
void SynthPanelTest::outputSettingsReadAtCreation() {
  // The rate is stored as the id of its radio button, not in hertz, and the Patch holds the same
  // id.
  writeSettingInt("OUTPUT_RATE", RATE_44100);
  writeSettingInt("STEREO", 0);
  writeSettingInt("NUMBITS", 1);
  PanelRig rig;
  QVERIFY(rig.checked(RATE_44100) && !rig.checked(STEREO) && rig.checked(SIXTEEN_BIT));
  QCOMPARE(int(rig.panel.patch().outputRate), int(RATE_44100));
  QCOMPARE(int(rig.panel.patch().stereo), 0);
  QCOMPARE(int(rig.panel.patch().sixteenBit), 1);
}

// No Make and no change of page comes between an edit and its check, so an edit that waited for
// either before reaching the Patch would fail here. The reference p follows the live Patch.
void SynthPanelTest::everyUserChangeIsInThePatchAtOnce() {
  PanelRig rig;
  const Patch& p = rig.panel.patch();
  rig.click(103);  // the third oscillator's record
  // One arrow click is one step: the default pulse width of 50 becomes 51.
  rig.raise(OSC_PULSE_WIDTH);
  QCOMPARE(p.oscillators[2].pulseWidth, int16_t{51});
  // The third oscillator starts muted, so the click takes the mute off and the word goes to 0.
  rig.click(MUTE);
  QCOMPARE(p.oscillators[2].mute, int16_t{0});
  rig.click(WAVE_NOISE);
  QCOMPARE(p.oscillators[2].waveform, wave::NOISE);
  rig.click(779);  // the Filters envelope
  // Like Amp is on for this page at first and keeps the stage sliders disabled. It has to go off
  // before the level below can be raised.
  rig.click(LIKE_AMP);
  QCOMPARE(p.envelopes[2].likeAmp, int16_t{0});
  rig.raise(STAGE_LEVEL_FIRST + 1);
  QCOMPARE(p.envelopes[2].level[1], int16_t{1});
  rig.raise(FILTER_PRE);
  QCOMPARE(p.filter.preGain, int16_t{1});
  rig.raise(BASE_NOTE);
  QCOMPARE(p.baseNote, int16_t{49});
  rig.click(BOOST_AMP);
  QCOMPARE(p.boostAmp, int16_t{1});
  rig.click(FILTER_POST);
  QCOMPARE(p.filterPosition, filterpos::POST);
  rig.click(RATE_11025);
  // As with the other radio buttons, the click stores a code for the rate in the Patch, not a
  // flag.
  QCOMPARE(p.outputRate, rate::HZ_11025);
  // A toggle that comes without a click (a screen reader's) reaches the Patch too.
  rig.button(LENGTH_X2)->toggle();
  QCOMPARE(p.lengthX2, int16_t{1});
  // Nothing else moved: the first oscillator and the Amp envelope are a fresh Patch's.
  QCOMPARE(p.oscillators[0].pulseWidth, int16_t{50});
  // Pages share their controls, so an edit written to the wrong record would show up in these
  // first records, which were on display before the pages changed.
  QCOMPARE(p.envelopes[0].level[1], int16_t{0});
  QVERIFY(!rig.panel.synth().soundMade);
}

// One set of controls serves all oscillator pages. The test edits the first page, goes to the
// second and comes back, and checks the Patch while the edited page is out of sight.
void SynthPanelTest::editsKeptAcrossOscillatorPages() {
  PanelRig rig;
  // Three clicks of one step each take the frequency from 0 to 3.
  for (int i = 0; i < 3; ++i) rig.raise(OSC_FREQUENCY);
  rig.click(OCTAVE_UP);
  rig.click(WAVE_PULSE);
  QCOMPARE(rig.text(610), QStringLiteral("+0003 khz"));

  // The second oscillator must show its own defaults, muted and Saw, and nothing left over from
  // the first page.
  rig.click(102);
  QCOMPARE(rig.text(610), QStringLiteral("+0000 khz"));
  QVERIFY(!rig.checked(OCTAVE_UP) && rig.checked(MUTE) && rig.checked(WAVE_SAW));
  // The second page is on display now, so these values can only come from the record of the first
  // one. Waveform 0 is the pulse.
  QCOMPARE(rig.panel.patch().oscillators[0].frequency, int16_t{3});
  QCOMPARE(rig.panel.patch().oscillators[0].waveform, int16_t{0});

  // Coming back has to refill every control from the record, the switches and the waveform radio
  // as well as the bars.
  rig.click(101);
  QCOMPARE(rig.text(610), QStringLiteral("+0003 khz"));
  QVERIFY(rig.checked(OCTAVE_UP) && !rig.checked(MUTE) && rig.checked(WAVE_PULSE));
  QCOMPARE(rig.panel.shownOscPage(), 101);
}

// Edits an oscillator, the filter and an envelope without leaving their pages, then makes the
// sound and compares it with one made without a panel.
void SynthPanelTest::makeUsesEditsOfTheShownPage() {
  PanelRig rig;
  rig.raise(OSC_FREQUENCY);
  rig.raise(FILTER_CUTOFF);
  rig.raise(STAGE_TIME_FIRST + 1);
  rig.click(MAKE);
  const Patch& p = rig.panel.patch();
  QCOMPARE(p.oscillators[0].frequency, int16_t{1});
  QCOMPARE(p.filter.cutoff, int16_t{65});
  QCOMPARE(p.envelopes[0].time[1], int16_t{401});
  QVERIFY(rig.panel.synth().soundMade);
  // A Make clears the mark for changes since the last Make.
  QCOMPARE(int(p.changedSinceMake), 0);

  // The same Patch made by the core alone gives the same image.
  SampleBuffer other;
  // This Synth gets a buffer of its own, so neither sound overwrites the other. The images agree
  // only while the panel's output settings equal those of a fresh Patch, which init() ensures by
  // removing the settings file.
  Synth core(other.bytes());
  core.patch.oscillators[0].frequency = 1;
  core.patch.filter.cutoff = 65;
  core.patch.envelopes[0].time[1] = 401;
  core.make();
  QVERIFY(imageBytes(core.renderer) == imageBytes(rig.panel.synth().renderer));
}

// On the LFO page the LFO depth and the amplitude are disabled, while frequency and pulse width
// stay in use. Going back to an ordinary oscillator has to enable the two again.
void SynthPanelTest::lfoPageDisablesLfoAndAmp() {
  PanelRig rig;
  rig.click(OSC_PAGE_LFO);
  QVERIFY(!rig.enabled(OSC_LFO_DEPTH) && !rig.enabled(OSC_AMPLITUDE));
  QVERIFY(rig.enabled(OSC_FREQUENCY) && rig.enabled(OSC_PULSE_WIDTH));
  QCOMPARE(rig.text(610), QStringLiteral("+0012 khz"));  // the LFO's rate
  QVERIFY(rig.checked(WAVE_TRI));
  rig.click(103);
  QVERIFY(rig.enabled(OSC_LFO_DEPTH) && rig.enabled(OSC_AMPLITUDE));
}

// The stage sliders follow two things, the page shown and its Like Amp switch, so the test changes
// both in turn.
void SynthPanelTest::likeAmpDisablesTheStageSliders() {
  PanelRig rig;
  rig.click(778);  // the Osc envelope uses the Amp envelope by default
  QVERIFY(rig.enabled(LIKE_AMP) && rig.checked(LIKE_AMP));
  QVERIFY(!rig.stagesEnabled());
  rig.click(LIKE_AMP);
  QVERIFY(rig.stagesEnabled());
  QCOMPARE(rig.panel.patch().envelopes[1].likeAmp, int16_t{0});
  rig.click(LIKE_AMP);
  QVERIFY(!rig.stagesEnabled());
  // The Osc envelope is left with Like Amp on. The Amp page must neither take over the check mark
  // nor the disabled sliders.
  rig.click(777);
  QVERIFY(!rig.enabled(LIKE_AMP) && !rig.checked(LIKE_AMP));
  QVERIFY(rig.stagesEnabled());
  QCOMPARE(rig.text(555), QStringLiteral("+0400 "));
}

// No answer is queued for the file dialog, which the recording sink takes as a cancel. The
// waveform still becomes File, with the "*.WAV" that the dialog offered as its path.
void SynthPanelTest::fileWithNaOffersWavAndKeepsItWhenCancelled() {
  PanelRig rig;
  rig.click(WAVE_FILE);
  QCOMPARE(rig.sink.dialogs.size(), std::size_t{1});
  const FileDialogRequest& request = rig.sink.dialogs[0];
  QCOMPARE(request.mode, FileDialogRequest::Mode::Open);
  QCOMPARE(request.caption, std::string("Specify .WAV"));
  QCOMPARE(request.initialName, std::string("*.WAV"));
  QCOMPARE(request.defaultExtension, std::string("WAV"));
  QCOMPARE(request.filters.size(), std::size_t{2});
  QCOMPARE(request.filters[0].description, std::string("Oscillator (*.OSC)"));
  QCOMPARE(request.filters[0].pattern, std::string("*.OSC *.osc"));
  QCOMPARE(request.filters[1].description, std::string("Windows .WAV file"));
  QCOMPARE(request.filters[1].pattern, std::string("*.WAV *.wav"));
  QCOMPARE(rig.panel.fileName(), std::string("*.WAV"));
  // Choose is enabled although the dialog was cancelled, so the user can still pick a file later.
  QVERIFY(rig.enabled(CHOOSE));

  rig.click(MAKE);
  // The placeholder goes into the record like any path, and the File waveform is stored as 4.
  QCOMPARE(rig.panel.patch().oscillators[0].path(), std::string("*.WAV"));
  QCOMPARE(rig.panel.patch().oscillators[0].waveform, int16_t{4});
  // The WAV source reports that it cannot read "*.WAV".
  bool reported = false;
  // A Make may show several boxes, so the name is looked for in all of them and not just in the
  // first.
  for (const auto& b : rig.sink.boxes) reported |= b.text.find("*.WAV") != std::string::npos;
  QVERIFY(reported);
}

// Choosing another file must change the path alone and leave the waveform on File. The paths need
// not exist, as nothing is made here.
void SynthPanelTest::chooseKeepsTheFileWaveform() {
  PanelRig rig;
  // The dialog runs inside the click, so its answer has to be queued before it.
  rig.sink.fileAnswers.push_back(chosen(QStringLiteral("/sounds/first.wav")));
  rig.click(WAVE_FILE);
  rig.sink.fileAnswers.push_back(chosen(QStringLiteral("/sounds/BELL.OSC")));
  rig.click(CHOOSE);
  // The second dialog starts from the file chosen first, and its default extension follows that
  // name: "wav" here, where "*.WAV" gave "WAV".
  QCOMPARE(rig.sink.dialogs[1].initialName, std::string("/sounds/first.wav"));
  QCOMPARE(rig.sink.dialogs[1].defaultExtension, std::string("wav"));
  QCOMPARE(rig.panel.fileName(), std::string("/sounds/BELL.OSC"));
  QVERIFY(rig.checked(WAVE_FILE));
  QCOMPARE(rig.panel.patch().oscillators[0].waveform, int16_t{4});
  QCOMPARE(rig.panel.patch().oscillators[0].path(), std::string("/sounds/BELL.OSC"));
}

// Choose depends on the waveform of the page on display, so it has to be updated by a change of
// page as well as by a click on a waveform.
void SynthPanelTest::choosingFollowsTheShownWaveform() {
  PanelRig rig;
  rig.sink.fileAnswers.push_back(chosen(QStringLiteral("/sounds/a.wav")));
  rig.click(WAVE_FILE);
  QVERIFY(rig.enabled(CHOOSE));
  rig.click(102);  // a Saw page
  QVERIFY(!rig.enabled(CHOOSE));
  rig.click(101);
  QVERIFY(rig.enabled(CHOOSE) && rig.checked(WAVE_FILE));
  rig.click(WAVE_NOISE);
  QVERIFY(!rig.enabled(CHOOSE));
}

// The load switches Like Amp on without a click. The panel therefore has to disable the stage
// sliders itself while it refreshes the page, even though it also puts new values into them.
void SynthPanelTest::loadPuttingLikeAmpOnTheShownPageKeepsStagesDisabled() {
  PanelRig rig;
  rig.click(778);
  rig.click(LIKE_AMP);  // own stages now
  QVERIFY(rig.stagesEnabled());

  Patch preset;
  preset.envelopes[1].likeAmp = 1;
  preset.envelopes[1].time = {5, 6, 7, 8, 9};
  const QString path = files_.filePath(QStringLiteral("likeamp.syn"));
  writeBytes(path, encodePreset(preset));
  // The click on Like Amp above left an unsaved change, so Load asks first. The answer has to be
  // queued before the click.
  rig.sink.boxAnswers.push_back(box::ID_NO);  // unsaved changes: do not save
  rig.sink.fileAnswers.push_back(chosen(path));
  rig.click(PRESET_LOAD);

  QVERIFY(rig.checked(LIKE_AMP) && rig.enabled(LIKE_AMP));
  QVERIFY(!rig.stagesEnabled());
  // 558 is the time of the fifth stage, the 9 of the preset's {5, 6, 7, 8, 9}: a disabled slider
  // still shows the value loaded.
  QCOMPARE(rig.text(558), QStringLiteral("+0009 "));
  QCOMPARE(rig.panel.shownEnvPage(), 778);
  // Refreshing the controls from the preset must not look like an edit, so both marks are clear
  // after the load.
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 0);
  QCOMPARE(int(rig.panel.patch().changedSinceMake), 0);
}

void SynthPanelTest::switchesAndRadiosMarkWithoutMake() {
  // Every id has to change something. The default choices, such as the normal filter and the 22050
  // rate, are left out because they are already checked.
  for (int id : {3100, 3104, FILTER_POST, FILTER_OFF, RATE_11025, RATE_44100, STEREO, SIXTEEN_BIT,
                 BOOST_AMP, MUTE, DETUNE}) {
    // A new rig for each id, since a mark set by one click would hide that the next one sets none.
    PanelRig rig;
    rig.click(id);
    QVERIFY2(rig.panel.patch().unsavedChanges == 1, qPrintable(QString::number(id)));
    QVERIFY2(rig.panel.patch().changedSinceMake == 1, qPrintable(QString::number(id)));
    // The flag and the recorded status are both checked: the first shows that no sound is held,
    // the second that no Make was even started.
    QVERIFY2(!rig.panel.synth().soundMade && !madeSound(rig.sink), qPrintable(QString::number(id)));
  }
  // The radio's value goes into the Patch with the click, and the Make uses it.
  PanelRig rig;
  // The effect is stored as the id of its radio button, so 3101 is both the button and the
  // expected value.
  rig.click(3101);
  QCOMPARE(int(rig.panel.patch().effect), 3101);
  rig.click(MAKE);
  QCOMPARE(int(rig.panel.patch().effect), 3101);
}

// Lists what a command does to the Patch's marks, what onCommand returns and which box it shows.
// Marking and being handled are independent: "+1 oct" marks and returns false, "page 2" returns
// true and marks nothing, and an id that no control has still marks.
void SynthPanelTest::dispatcherTable_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<bool>("marks");
  QTest::addColumn<bool>("handled");
  QTest::addColumn<QString>("box");  // "caption|text" of a box it shows, if any
  // Both Save buttons refuse with this same text when there is no sound yet.
  const QString cantSave =
      QStringLiteral("Can't save|You must first generate a sound with the MAKE button");
  QTest::newRow("Stereo") << 79 << true << true << "";
  QTest::newRow("16 bit") << 85 << true << true << "";
  QTest::newRow("rate 303") << 303 << true << true << "";
  QTest::newRow("+1 oct") << 114 << true << false << "";
  QTest::newRow("MUTE") << 117 << true << false << "";
  QTest::newRow("Chorus") << 3101 << true << false << "";
  QTest::newRow("Post") << 8789 << true << false << "";
  QTest::newRow("Boost Amp") << 9051 << true << false << "";
  QTest::newRow("Saw") << 106 << true << true << "";
  QTest::newRow("unknown id") << 4242 << true << false << "";
  QTest::newRow("page 2") << 102 << false << true << "";
  QTest::newRow("Osc envelope") << 778 << false << true << "";
  QTest::newRow("Help") << 456 << false << true << "";
  QTest::newRow("output Save before Make") << 84 << false << true << cantSave;
  QTest::newRow("preset Save before Make") << 74 << false << true << cantSave;
  QTest::newRow("Test before Make")
      << 235 << false << true << "Can't play|You must first generate a sound with the MAKE button";
}

// Calls onCommand directly instead of clicking, because the return value is under test and the
// table also holds an id without a widget.
void SynthPanelTest::dispatcherTable() {
  QFETCH(int, id);
  QFETCH(bool, marks);
  QFETCH(bool, handled);
  QFETCH(QString, box);
  PanelRig rig;
  // The call with code 1 comes first, on an untouched panel, so that a mark it set would be seen
  // in the next line.
  QCOMPARE(rig.panel.onCommand(id, 1), false);  // only clicks count
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 0);
  QCOMPARE(rig.panel.onCommand(id, 0), handled);
  QCOMPARE(rig.panel.patch().unsavedChanges == 1, marks);
  QCOMPARE(rig.panel.patch().changedSinceMake == 1, marks);
  const auto lines = rig.sink.boxLines();
  // Without an expected box there must be none at all; otherwise exactly one, compared as
  // "caption|text".
  if (box.isEmpty())
    QVERIFY(lines.empty());
  else
    QVERIFY(lines.size() == 1 && QString::fromStdString(lines[0]) == box);
}

// The panel only emits the signal with the id of the button and shows no help itself. Asking for
// help is not an edit, so no mark is set.
void SynthPanelTest::helpGoesToTheMainWindow() {
  PanelRig rig;
  QSignalSpy spy(&rig.panel, &SynthPanel::helpRequested);
  rig.click(HELP);
  QCOMPARE(spy.size(), 1);
  QCOMPARE(spy[0][0].toInt(), HELP);
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 0);
}

// Rate, bits and channels belong to the panel's settings, not to the sound in the preset. The
// preset differs from the panel in all three, so taking over any of them would show.
void SynthPanelTest::loadKeepsTheOutputSettings() {
  PanelRig rig;
  rig.click(RATE_44100);
  rig.click(SIXTEEN_BIT);
  Patch preset;
  preset.outputRate = RATE_11025;
  preset.sixteenBit = 0;
  preset.stereo = 0;
  preset.effect = 3103;
  preset.filterPosition = FILTER_POST;
  preset.baseNote = 25;
  preset.boostAmp = 1;
  const QString path = files_.filePath(QStringLiteral("rates.syn"));
  writeBytes(path, encodePreset(preset));
  // The two clicks above count as unsaved changes, hence the question and the No.
  rig.sink.boxAnswers.push_back(box::ID_NO);
  rig.sink.fileAnswers.push_back(chosen(path));
  rig.click(PRESET_LOAD);
  QVERIFY(rig.checked(RATE_44100) && rig.checked(SIXTEEN_BIT) && rig.checked(STEREO));
  QVERIFY(rig.checked(3103) && rig.checked(FILTER_POST) && rig.checked(BOOST_AMP));
  // 25 is 2 * 12 + 1: the second note of octave 2, "C#2".
  QCOMPARE(rig.text(575), QStringLiteral("C#2"));
  // Loading also makes the sound, and that sound has to be in the format that was kept, not in the
  // preset's.
  QCOMPARE(int(rig.panel.synth().renderer.waveFormat.nSamplesPerSec), 44100);
  QCOMPARE(int(rig.panel.synth().renderer.waveFormat.wBitsPerSample), 16);
}

// A preset that ends early leaves in the Patch what arrived, as for every other caller of the
// core, whichever pages are shown; the panel shows it.
void SynthPanelTest::shortPresetShowsWhatArrivedOnEveryPage() {
  Patch preset;
  preset.baseNote = 60;
  preset.filter.cutoff = 200;
  preset.oscillators[0].frequency = 77;
  preset.oscillators[1].frequency = 55;
  preset.effect = 3104;
  auto bytes = encodePreset(preset);
  bytes.resize(975);  // ends inside the output words, after baseNote
  const QString path = files_.filePath(QStringLiteral("short.syn"));
  writeBytes(path, bytes);
  Patch expected;
  // The core reads the same shortened bytes into a Patch of its own, which serves as the
  // reference. The panel must end up with the same records.
  readPreset(bytes, expected);

  // The preset gives the first two oscillators different frequencies, so each pass shows whether
  // the refresh used the record of the page on display.
  for (int page : {OSC_PAGE_FIRST, OSC_PAGE_FIRST + 1}) {
    PanelRig rig;
    rig.click(page);
    rig.sink.fileAnswers.push_back(chosen(path));
    rig.click(PRESET_LOAD);
    QVERIFY(rig.panel.patch().encodeRecordBlock() == expected.encodeRecordBlock());
    QCOMPARE(rig.panel.patch().baseNote, int16_t{60});
    QCOMPARE(rig.panel.patch().effect, int16_t{3097});  // did not arrive
    // 60 is 5 * 12, so the note is "C 5"; the note lies before the cut and did arrive.
    QCOMPARE(rig.text(575), QStringLiteral("C 5"));
    QCOMPARE(rig.text(563), QStringLiteral("+0200 "));
    QCOMPARE(rig.text(610),
             page == OSC_PAGE_FIRST ? QStringLiteral("+0077 khz") : QStringLiteral("+0055 khz"));
    QVERIFY(rig.checked(EFFECT_OFF));
    // A preset that could not be read to its end must not start a Make.
    QVERIFY(!madeSound(rig.sink));
  }
}

// Values beyond the controls' ranges are shown as they are and stay in the Patch; only what the
// user changes is written, in range.
void SynthPanelTest::outOfRangeValuesAreShownAndKept() {
  // Each value below lies outside what its control can express. Loading, showing and changing
  // pages must leave them alone; only the last two steps are edits.
  PanelRig rig;
  Patch preset;
  preset.filter.preGain = 400;
  preset.oscillators[0].amplitude = 300;
  preset.oscillators[0].octaveUp = 5;
  preset.envelopes[1].likeAmp = 2;  // not 1: Make uses the Osc envelope's own stages
  preset.envelopes[1].level = {-20, 0, 0, 0, 0};
  preset.filterPosition = 8790;
  preset.baseNote = 100;
  const QString path = files_.filePath(QStringLiteral("beyond.syn"));
  writeBytes(path, encodePreset(preset));
  rig.sink.fileAnswers.push_back(chosen(path));
  rig.click(PRESET_LOAD);

  QCOMPARE(rig.text(986), QStringLiteral("+0400 "));
  // The bar can go no further than its maximum, while the slider keeps the real value for its text
  // and for the Patch.
  QCOMPARE(rig.bar(FILTER_PRE)->value(), rig.bar(FILTER_PRE)->maximum());
  QCOMPARE(rig.value(FILTER_PRE), 400);
  QCOMPARE(rig.text(611), QStringLiteral("+0300 "));
  // 100 is 8 * 12 + 4, the fifth note of octave 8: "E 8".
  QCOMPARE(rig.text(575), QStringLiteral("E 8"));
  // A switch is shown on for 5 as it is for 1.
  QVERIFY(rig.checked(OCTAVE_UP));
  // 8790 is no button's id, so all three radio buttons must be off. Leaving the old one checked
  // would show a position the Patch does not have.
  QVERIFY(!rig.checked(FILTER_OFF) && !rig.checked(FILTER_NORMAL) && !rig.checked(FILTER_POST));
  rig.click(ENV_PAGE_FIRST + 1);
  QVERIFY(!rig.checked(LIKE_AMP) && rig.stagesEnabled());
  QCOMPARE(rig.text(1554), QStringLiteral("-0020 "));
  // Leaving a page and coming back must not write the clipped values of the controls over the
  // record.
  rig.click(OSC_PAGE_FIRST + 1);
  rig.click(OSC_PAGE_FIRST);
  const Patch& p = rig.panel.patch();
  QCOMPARE(p.filter.preGain, int16_t{400});
  QCOMPARE(p.oscillators[0].amplitude, uint16_t{300});
  QCOMPARE(p.oscillators[0].octaveUp, int16_t{5});
  QCOMPARE(p.envelopes[1].likeAmp, int16_t{2});
  QCOMPARE(p.envelopes[1].level[0], int16_t{-20});
  QCOMPARE(p.filterPosition, int16_t{8790});
  QCOMPARE(p.baseNote, int16_t{100});
  QCOMPARE(int(p.unsavedChanges), 0);

  // A user's move from the end: an in-range value.
  rig.raise(FILTER_PRE);
  // The bar already stood at its maximum and could not move, yet the click has to bring the Patch
  // from 400 to the end of the range and not to 401.
  QCOMPARE(rig.panel.patch().filter.preGain, int16_t{255});
  QCOMPARE(rig.text(986), QStringLiteral("+0255 "));
  rig.click(OCTAVE_UP);
  // The switch was shown on for 5, so the click turns it off and the word becomes 0.
  QCOMPARE(rig.panel.patch().oscillators[0].octaveUp, int16_t{0});
}

// The user wants the edits saved first and the write fails. Loading anyway would destroy them.
void SynthPanelTest::failedSaveBeforeLoadStopsTheLoad() {
  PanelRig rig;
  rig.click(MAKE);
  rig.raise(OSC_FREQUENCY);
  Patch other;
  other.oscillators[0].frequency = 500;
  const QString preset = files_.filePath(QStringLiteral("other.syn"));
  writeBytes(preset, encodePreset(other));

  // The answers are used up in order: one for the question about saving, one for the question
  // about a Make, which comes because the sound is older than the edit.
  rig.sink.boxAnswers = {box::ID_YES, box::ID_NO};  // save now; no Make first
  // The directory does not exist, so the file cannot be created.
  rig.sink.fileAnswers.push_back(chosen(files_.filePath(QStringLiteral("no/such/dir/x.syn"))));
  // This answer should stay unused. If a load dialog did open, it would pick the preset with
  // frequency 500, and the checks below would catch it.
  rig.sink.fileAnswers.push_back(chosen(preset));
  rig.click(PRESET_LOAD);

  const auto lines = rig.sink.boxLines();
  // rfind with position 0 looks only at the start of the line, so this compares the caption and
  // leaves the wording of the message open.
  QVERIFY(!lines.empty() && lines.back().rfind("Error|", 0) == 0);
  QCOMPARE(rig.sink.dialogs.size(), std::size_t{1});  // no load dialog after the failure
  QCOMPARE(rig.text(610), QStringLiteral("+0001 khz"));
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 1);
}

// The same start as for the failed save, but this time the save dialog itself is cancelled.
void SynthPanelTest::cancelledSaveBeforeLoadCancelsIt() {
  PanelRig rig;
  rig.click(MAKE);
  rig.raise(OSC_FREQUENCY);
  Patch other;
  other.oscillators[0].frequency = 500;
  const QString preset = files_.filePath(QStringLiteral("other2.syn"));
  writeBytes(preset, encodePreset(other));

  // One answer is enough: the question about a Make would come only after a file was chosen.
  rig.sink.boxAnswers = {box::ID_YES};
  rig.sink.fileAnswers.push_back(std::nullopt);  // the save dialog cancelled
  rig.sink.fileAnswers.push_back(chosen(preset));
  // Taken as a copy, since a reference would follow the Patch and always compare equal.
  const std::string pathBefore = rig.panel.patch().presetPath;
  rig.click(PRESET_LOAD);

  // Yes asked to keep the edits: the cancelled save leaves them, and no preset loads over them.
  QCOMPARE(rig.sink.dialogs.size(), std::size_t{1});
  QCOMPARE(rig.sink.dialogs[0].caption, std::string("Save Preset As"));
  QCOMPARE(rig.sink.boxLines().size(), std::size_t{1});  // the question once, no second one
  QCOMPARE(rig.text(610), QStringLiteral("+0001 khz"));
  QCOMPARE(rig.panel.patch().presetPath, pathBefore);
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 1);
}

// The refusal must stop the load in the same way as a failed or a cancelled save, before any file
// dialog opens.
void SynthPanelTest::refusedSaveBeforeLoadStopsTheLoad() {
  PanelRig rig;  // no Make yet: the save is refused with "Can't save"
  rig.raise(OSC_FREQUENCY);
  rig.sink.boxAnswers = {box::ID_YES};
  rig.click(PRESET_LOAD);
  const auto lines = rig.sink.boxLines();
  // The first box is the question about saving, the second the refusal.
  QCOMPARE(lines.size(), std::size_t{2});
  QVERIFY(lines[1].rfind("Can't save|", 0) == 0);
  QVERIFY(rig.sink.dialogs.empty());
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 1);

  // Cancelling the load dialog after answering No keeps the mark too.
  rig.sink.boxAnswers = {box::ID_NO};
  // With No the load goes on to its dialog, which has no queued answer and so counts as cancelled.
  // Answering No must not clear the mark by itself, because nothing has replaced the edits yet.
  rig.click(PRESET_LOAD);
  QCOMPARE(rig.sink.dialogs.size(), std::size_t{1});
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 1);
}

// The file has to be the image in the renderer byte for byte, header included. Neither the Make
// nor saving the sound counts as an edit.
void SynthPanelTest::outputSaveWritesTheImage() {
  PanelRig rig;
  rig.click(MAKE);
  const QString path = files_.filePath(QStringLiteral("made.wav"));
  rig.sink.fileAnswers.push_back(chosen(path));
  rig.click(OUTPUT_SAVE);
  QVERIFY(fileBytes(path) == imageBytes(rig.panel.synth().renderer));
  QCOMPARE(int(rig.panel.patch().unsavedChanges), 0);
}

// The controls are shared between pages, so their names have to be built anew with each change of
// page. The filter and note sliders belong to no page and carry no page name.
void SynthPanelTest::slidersNamedByLabelAndPage() {
  PanelRig rig;
  QCOMPARE(accessibleName(rig.bar(OSC_FREQUENCY)), QStringLiteral("Osc 1 Frq"));
  QCOMPARE(accessibleName(rig.bar(STAGE_TIME_FIRST)), QStringLiteral("Amp Env Stage 1 Time"));
  // The note slider carries its note in the name: a screen reader reads no value text.
  QCOMPARE(accessibleName(rig.bar(BASE_NOTE)), QStringLiteral("Base Frq, C 4"));
  QCOMPARE(accessibleName(rig.bar(FILTER_CUTOFF)), QStringLiteral("Filter Cut"));
  // Both page groups change here. The names below would still say "Osc 1" and "Amp Env" if they
  // were set only when the panel was created.
  rig.click(OSC_PAGE_LFO);
  rig.click(779);
  QCOMPARE(accessibleName(rig.bar(OSC_FREQUENCY)), QStringLiteral("LFO Frq"));
  QCOMPARE(accessibleName(rig.bar(STAGE_LEVEL_FIRST + 4)),
           QStringLiteral("Filters Env Stage 5 Level"));
  QCOMPARE(accessibleName(rig.panel.control(MAKE)), QStringLiteral("Make"));
  QCOMPARE(accessibleName(rig.panel.control(TEST)), QStringLiteral("Play"));
  // Switches and choices say whose they are; buttons of the same text say what they save; the
  // description and the tooltip give the range, the unit as it is meant and the meaning.
  QCOMPARE(accessibleName(rig.panel.control(MUTE)), QStringLiteral("LFO Mute"));
  QCOMPARE(accessibleName(rig.panel.control(LIKE_AMP)), QStringLiteral("Filters Env Like Amp"));
  QCOMPARE(accessibleName(rig.panel.control(PRESET_SAVE)), QStringLiteral("Save preset..."));
  QCOMPARE(accessibleName(rig.panel.control(OUTPUT_SAVE)), QStringLiteral("Save sound..."));
  QVERIFY(rig.panel.control(MUTE)->accessibleDescription().contains(QStringLiteral("LFO off")));
  // The value text reads "khz" on both kinds of page. The tooltip gives no unit for the LFO right
  // after the range, and cents for an oscillator.
  QVERIFY(rig.bar(OSC_FREQUENCY)->toolTip().startsWith(QStringLiteral("LFO Frq: -2400 to 2400.")));
  rig.click(OSC_PAGE_FIRST);
  QVERIFY(rig.bar(OSC_FREQUENCY)
              ->toolTip()
              .startsWith(QStringLiteral("Osc 1 Frq: -2400 to 2400 cents.")));
  QVERIFY(rig.bar(STAGE_TIME_FIRST)->toolTip().contains(QStringLiteral("milliseconds")));
}

void SynthPanelTest::valueTextsShowWholeAtTheFontSize_data() {
  QTest::addColumn<QByteArray>("scale");
  QTest::newRow("as run") << QByteArray();
  QTest::newRow("QT_SCALE_FACTOR=2") << QByteArray("2");
}

// Runs every slider through its whole range and measures each text against the width of its label,
// then does the same once for all other labels.
void SynthPanelTest::valueTextsShowWholeAtTheFontSize() {
  QFETCH(QByteArray, scale);
  // The child runs the row without a scale and so never starts a child of its own. If the program
  // already runs at the wanted scale, the measuring happens right here.
  if (!scale.isEmpty() && qgetenv("QT_SCALE_FACTOR") != scale) {
    // The scale is fixed when the application starts: the "as run" row again in a program of
    // its own at that scale.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    child.setProcessEnvironment(environment);
    // Error output is merged into the normal output, so the failure message below carries all that
    // the child printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("valueTextsShowWholeAtTheFontSize:as run")});
    QVERIFY(child.waitForStarted());
    if (!child.waitForFinished(60000)) {
      // The process is ended and waited for before the test leaves, because child must not be
      // destroyed while it is still running.
      child.kill();
      child.waitForFinished();
      QFAIL("the test at the other scale did not finish");
    }
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             child.readAll().constData());
    return;
  }

  PanelRig rig;
  // The bars whose value texts each page shows; the filter's and the note's show on every page.
  const struct {
    std::vector<int> pages;
    std::vector<int> bars;
  } areas[] = {
      {{OSC_PAGE_FIRST, OSC_PAGE_FIRST + 1, OSC_PAGE_FIRST + 2, OSC_PAGE_LFO},
       {OSC_PULSE_WIDTH, OSC_FREQUENCY, OSC_AMPLITUDE, OSC_LFO_DEPTH, OSC_ENV_DEPTH}},
      {{ENV_PAGE_FIRST, ENV_PAGE_FIRST + 1, ENV_PAGE_LAST},
       {54, 55, 56, 57, 58, 1054, 1055, 1056, 1057, 1058}},
      {{OSC_PAGE_FIRST},
       {FILTER_PRE, FILTER_CUTOFF, FILTER_EMPHASIS, FILTER_ENV_DEPTH, FILTER_LFO_DEPTH,
        FILTER_LOW_HIGH, FILTER_BAND_MIX, BASE_NOTE}},
  };
  // Drawn in the panel's own font as long as it fits: a text shrinks only when not.
  const QFontMetrics metrics(rig.panel.font());
  // Faults are collected instead of failing at the first, so one run names every text that is too
  // wide.
  QStringList faults;
  for (const auto& area : areas) {
    for (int page : area.pages) {
      rig.click(page);
      for (int barId : area.bars) {
        auto* text = qobject_cast<QLabel*>(rig.panel.control(barId + VALUE_TEXT_OFFSET));
        LabeledSlider* slider = rig.panel.slider(barId);
        QVERIFY(text && slider);
        const int room = text->contentsRect().width();
        int widest = 0;
        QString widestText;
        // Tries every value, as the widest text need not be at either end: a note with a sharp can
        // be wider than the last one.
        for (int v = slider->start(); v <= slider->end(); ++v) {
          slider->setValue(v);
          // The trailing blank of texts like "+0255 " takes no visible room, so it is not
          // measured.
          const QString shown = text->text().trimmed();
          if (metrics.horizontalAdvance(shown) > widest) {
            widest = metrics.horizontalAdvance(shown);
            widestText = shown;
          }
        }
        if (widest > room)
          faults << QStringLiteral("%1 \"%2\" needs %3 pixels, has %4")
                        .arg(text->objectName(), widestText)
                        .arg(widest)
                        .arg(room);
        // Its room is its own: no control but a frame around it lies in it.
        for (QWidget* other : rig.panel.controls().widgets()) {
          // A frame holds the whole text inside its own rectangle and is passed over. A neighbour
          // that covers only part of the text is a fault.
          if (other == text || other->geometry().contains(text->geometry())) continue;
          if (other->geometry().intersects(text->geometry()))
            faults << text->objectName() + QStringLiteral(" runs into ") + other->objectName();
        }
      }
    }
  }
  // And every label beside them.
  std::vector<QWidget*> valueTexts;
  for (int barId : rig.panel.sliderIds())
    valueTexts.push_back(rig.panel.control(barId + VALUE_TEXT_OFFSET));
  for (QWidget* widget : rig.panel.controls().widgets()) {
    auto* label = qobject_cast<QLabel*>(widget);
    // The value texts were measured above at their widest, and a label that wraps may well be
    // longer than one line.
    if (!label || label->text().isEmpty() || label->wordWrap() ||
        std::find(valueTexts.begin(), valueTexts.end(), widget) != valueTexts.end())
      continue;
    const int needed = metrics.horizontalAdvance(label->text());
    if (needed > label->contentsRect().width())
      faults << QStringLiteral("\"%1\" needs %2 pixels, has %3")
                    .arg(label->text())
                    .arg(needed)
                    .arg(label->contentsRect().width());
  }
  // The same overlap is found again on every page, so repeated entries are dropped before they are
  // printed.
  faults.removeDuplicates();
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The pages shown at the load and those switched to before the second Make; out: a preset with
// values beyond the controls' ranges.
void SynthPanelTest::makeMatchesQuenorRender_data() {
  // The first rows vary the output format and stay on the first pages. The others load values
  // beyond the ranges and change pages between the load and the second Make, where a page writing
  // back its clipped controls would alter the sound.
  QTest::addColumn<int>("rate");
  QTest::addColumn<bool>("stereo");
  QTest::addColumn<bool>("sixteen");
  QTest::addColumn<bool>("out");
  QTest::addColumn<int>("loadOsc");
  QTest::addColumn<int>("loadEnv");
  QTest::addColumn<int>("makeOsc");
  QTest::addColumn<int>("makeEnv");
  const int osc1 = OSC_PAGE_FIRST, osc2 = OSC_PAGE_FIRST + 1, osc3 = OSC_PAGE_FIRST + 2;
  const int amp = ENV_PAGE_FIRST, oscEnv = ENV_PAGE_FIRST + 1, filters = ENV_PAGE_LAST;
  QTest::newRow("22050 stereo 8 bit")
      << int(RATE_22050) << true << false << false << osc1 << amp << osc1 << amp;
  QTest::newRow("44100 stereo 16 bit")
      << int(RATE_44100) << true << true << false << osc1 << amp << osc1 << amp;
  QTest::newRow("11025 mono 8 bit")
      << int(RATE_11025) << false << false << false << osc1 << amp << osc1 << amp;
  QTest::newRow("out of range, first pages, then 2 and Osc")
      << int(RATE_22050) << true << false << true << osc1 << amp << osc2 << oscEnv;
  QTest::newRow("out of range, 2 and Osc, then LFO and Filters")
      << int(RATE_44100) << true << true << true << osc2 << oscEnv << int(OSC_PAGE_LFO) << filters;
  QTest::newRow("out of range, 3 and Filters, then 1 and Amp")
      << int(RATE_11025) << false << true << true << osc3 << filters << osc1 << amp;
}

// Renders one preset with the command-line program and with the panel and expects identical files,
// once for the sound made by the load and once for a Make after a change of pages.
void SynthPanelTest::makeMatchesQuenorRender() {
  QFETCH(int, rate);
  QFETCH(bool, stereo);
  QFETCH(bool, sixteen);
  QFETCH(bool, out);
  QFETCH(int, loadOsc);
  QFETCH(int, loadEnv);
  QFETCH(int, makeOsc);
  QFETCH(int, makeEnv);
  // The format is set through the settings and not by clicks, so the panel has no unsaved changes
  // and Load asks no question.
  writeSettingInt("OUTPUT_RATE", static_cast<int16_t>(rate));
  writeSettingInt("STEREO", stereo);
  writeSettingInt("NUMBITS", sixteen);

  // A preset saved by the core with a little of everything.
  Patch preset;
  preset.oscillators[0].waveform = 0;
  preset.oscillators[0].pulseWidth = 30;
  preset.oscillators[1].mute = 0;
  preset.oscillators[1].frequency = 700;
  preset.oscillators[1].lfoDepth = 40;
  // The fourth record is the LFO's, the one its page shows.
  preset.oscillators[3].frequency = -300;
  preset.envelopes[0].time = {10, 300, 200, 0, 0};
  preset.envelopes[0].level = {255, 120, 0, 0, 0};
  preset.filter.cutoff = 90;
  preset.filter.emphasis = 100;
  preset.effect = 3101;
  preset.lengthX2 = 1;
  preset.baseNote = 40;
  if (out) {
    // Beyond the ranges on every page: numbers, switches that Make reads otherwise than 0 or 1,
    // a filter position no button stands for, the word no control shows.
    preset.filter.preGain = 400;
    preset.filter.lowHigh = -300;
    preset.oscillators[0].pulseWidth = 120;
    preset.oscillators[0].octaveUp = 5;
    preset.oscillators[1].envDepth = 900;
    preset.oscillators[1].amplitude = 300;
    preset.oscillators[1].detune = -1;
    preset.oscillators[2].mute = 0;
    preset.oscillators[2].waveform = wave::NOISE;
    preset.oscillators[2].frequency = -3000;
    preset.oscillators[3].frequency = 2600;
    preset.oscillators[3].envDepth = -700;
    preset.envelopes[0].time = {10, 2300, 200, 0, 0};
    preset.envelopes[0].level = {300, 120, -20, 0, 0};
    preset.envelopes[1].likeAmp = 2;  // Make uses the Osc envelope's own stages
    preset.envelopes[1].time = {0, 500, 0, 0, 0};
    preset.envelopes[1].level = {400, 0, 0, 0, 0};
    preset.envelopes[2].likeAmp = 0;
    preset.envelopes[2].level = {270, 0, 0, 0, 0};
    preset.filterPosition = filterpos::POST + 1;
    preset.reserved = 77;
    preset.boostAmp = 2;
    preset.baseNote = 100;
  }
  // Builds a file name for each row from its tag, as in "render-22050-stereo-8-bit", so the rows
  // do not overwrite each other's files.
  const QString name = QStringLiteral("render-%1").arg(QTest::currentDataTag()).replace(' ', '-');
  const QString path = files_.filePath(name + QStringLiteral(".syn"));
  writeBytes(path, encodePreset(preset));

  const QString wav = files_.filePath(name + QStringLiteral(".wav"));
  const QString renderer = QStringLiteral(QUENOR_BINARY_DIR "/quenor-render");
  QProcess process;
  // The panel knows the rate as a button id, the program expects hertz, hence the translation.
  process.start(renderer, {QStringLiteral("-q"), QStringLiteral("--rate"),
                           QString::number(rate == RATE_11025   ? 11025
                                           : rate == RATE_22050 ? 22050
                                                                : 44100),
                           QStringLiteral("--channels"), stereo ? "2" : "1",
                           QStringLiteral("--bits"), sixteen ? "16" : "8", path, wav});
  QVERIFY2(process.waitForStarted(), qPrintable(renderer));
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    QFAIL("quenor-render did not finish");
  }
  QCOMPARE(process.exitCode(), 0);
  const std::vector<uint8_t> rendered = fileBytes(wav);
  // A WAV header takes 44 bytes, so more than that means there are samples to compare. Two images
  // without sound would match and prove nothing.
  QVERIFY(rendered.size() > 44);

  PanelRig rig;
  // The pages are chosen before the load, so the refresh has to fill pages other than the first
  // ones in some rows. Changing pages sets no mark, and so no box answer is needed.
  rig.click(loadOsc);
  rig.click(loadEnv);
  rig.sink.fileAnswers.push_back(chosen(path));
  rig.click(PRESET_LOAD);
  // No click on Make yet: the load itself made this sound.
  QVERIFY(imageBytes(rig.panel.synth().renderer) == rendered);
  // The Patch keeps what the file holds, whichever pages show it.
  QVERIFY(rig.panel.patch().encodeRecordBlock() == preset.encodeRecordBlock());
  QCOMPARE(rig.panel.patch().filterPosition, preset.filterPosition);
  QCOMPARE(rig.panel.patch().reserved, preset.reserved);
  QCOMPARE(rig.panel.patch().boostAmp, preset.boostAmp);
  QCOMPARE(rig.panel.patch().baseNote, preset.baseNote);
  // And a Make after other pages were shown gives the same again.
  rig.click(makeOsc);
  rig.click(makeEnv);
  rig.click(MAKE);
  // The records are compared again after this, so that a sound which matches by chance cannot hide
  // a changed Patch.
  QVERIFY(imageBytes(rig.panel.synth().renderer) == rendered);
  QVERIFY(rig.panel.patch().encodeRecordBlock() == preset.encodeRecordBlock());
}

// Walks the focus once round the panel with Tab and once back, and compares the object names, "id"
// followed by the number, with the expected order.
void SynthPanelTest::tabGoesThroughEveryControlInReadingOrder() {
  PanelRig rig;
  // Key presses move the focus only in the active window, so the test waits until it is active.
  rig.panel.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&rig.panel));
  rig.button(OSC_PAGE_FIRST)->setFocus(Qt::TabFocusReason);
  const auto idOf = [](QWidget* w) { return w ? w->objectName() : QStringLiteral("none"); };
  QStringList forward{idOf(QApplication::focusWidget())};
  // The walk ends when it reaches its first control again. The limit, well above the 44 controls
  // expected, ends it too if the focus gets caught somewhere.
  for (int i = 0; i < 80; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QString id = idOf(QApplication::focusWidget());
    if (id == forward.front()) break;
    forward << id;
  }
  // Every enabled control, the switches beside the sliders included, row by row; of a radio
  // group its selected button (the arrows go through the group).
  QStringList expected;
  // Choose and Like Amp do not appear, because both are disabled on a new panel and Tab passes
  // them by.
  for (int id :
       {101, 106,  222, 110,  111, 117,  166,   114,  113,  115,  116,  8788, 486, 63, 65,
        64,  68,   66,  67,   234, 456,  10074, 74,   75,   9052, 9051, 9053, 777, 54, 1054,
        55,  1055, 56,  1056, 57,  1057, 58,    1058, 3097, 235,  302,  79,   85,  84})
    expected << QStringLiteral("id%1").arg(id);
  QCOMPARE(forward.join(" "), expected.join(" "));
  // Shift+Tab goes back the same way.
  QStringList backward;  // from the first control back round to it, read from its end
  // The forward walk ended on the first control, so the first step back lands on the last one.
  // Prepending each name gives a list in forward order that ends, at its front, with the control
  // the walk started from.
  for (qsizetype i = 0; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    backward.prepend(idOf(QApplication::focusWidget()));
  }
  QCOMPARE(backward.join(" "), expected.join(" "));
  // On a switch the arrows go through the switches and buttons in that order: Down from MUTE is
  // +1 oct, Up goes back.
  rig.button(MUTE)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(rig.button(MUTE), Qt::Key_Down);
  QCOMPARE(idOf(QApplication::focusWidget()), QStringLiteral("id%1").arg(OCTAVE_UP));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  QCOMPARE(idOf(QApplication::focusWidget()), QStringLiteral("id%1").arg(MUTE));
  // Puts the focus on a known control outside the switches first, so that a focus moved by the
  // click below can be told apart.
  rig.button(OSC_PAGE_FIRST)->setFocus(Qt::TabFocusReason);
  // A click on a switch leaves the focus where it was.
  rig.click(BOOST_AMP);
  QCOMPARE(idOf(QApplication::focusWidget()), expected.front());
}

// A screen reader changes a control through its accessibility interface, with no mouse event at
// all. An edit noticed only through clicks would be shown by the control and be absent from the
// marks.
void SynthPanelTest::aScreenReadersToggleIsAnEdit() {
  PanelRig rig;
  for (int id : {BOOST_AMP, LENGTH_X2}) {
    // Cleared in each pass, so that the second switch has to set the mark itself.
    rig.panel.patch().unsavedChanges = 0;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(rig.button(id));
    QVERIFY(face && face->actionInterface());
    QCOMPARE(face->role(), QAccessible::CheckBox);
    QVERIFY(face->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    const bool before = rig.button(id)->isChecked();
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(rig.button(id)->isChecked(), !before);
    // The state reported back to the screen reader must change along with the button.
    QVERIFY(face->state().checked == !before);
    QCOMPARE(rig.panel.patch().unsavedChanges, int16_t{1});
  }
  // A slider's value set by a screen reader is an edit too, and is the value it shows.
  rig.panel.patch().unsavedChanges = 0;
  QAccessibleInterface* cut = QAccessible::queryAccessibleInterface(rig.bar(FILTER_CUTOFF));
  // 100 lies within the range and differs from the default of 64, so it is both a real change and
  // a value shown unclipped.
  cut->valueInterface()->setCurrentValue(100);
  QCOMPARE(rig.text(FILTER_CUTOFF + VALUE_TEXT_OFFSET).trimmed(), QStringLiteral("+0100"));
  QCOMPARE(rig.panel.patch().unsavedChanges, int16_t{1});
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below it
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(SynthPanelTest)
#include "synth_panel_test.moc"
