// The panel's controls stand for the parameters their table rows name: the lock a right-click
// toggles, by dialog id and the pages shown.
#include <QtTest>
#include <optional>

#include "patch/randomize.h"
#include "shell/commands/step_names.h"
#include "shell/panel/panel_bindings.h"

using namespace quenor;
using namespace quenor::ui;

class PanelBindingsTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsMapToTheValueTheyShow() {
    struct Row {
      int id, oscPage, envPage;
      std::optional<Lockable> expected;
    };
    const Row rows[] = {
        {110, 102, 777, oscLockable(1, OscParam::Frequency)},
        {610, 101, 777, oscLockable(0, OscParam::Frequency)},  // the value text
        {117, 104, 777, oscLockable(3, OscParam::Mute)},       // MUTE, not the "Frq:" label
        {166, 103, 777, oscLockable(2, OscParam::LfoDepth)},
        {722, 101, 777, oscLockable(0, OscParam::PulseWidth)},
        {107, 103, 777, oscLockable(2, OscParam::Waveform)},
        {69, 101, 777, oscLockable(0, OscParam::Waveform)},
        {116, 101, 777, oscLockable(0, OscParam::Detune)},
        {54, 101, 778, envLockable(1, EnvParam::Time1)},
        {1558, 101, 777, envLockable(0, EnvParam::Level5)},
        {1056, 101, 779, envLockable(2, EnvParam::Level3)},
        {73, 101, 778, envLockable(1, EnvParam::LikeAmp)},
        {63, 101, 777, filterLockable(FilterParam::Cutoff)},
        {986, 101, 777, filterLockable(FilterParam::PreGain)},
        {567, 101, 777, filterLockable(FilterParam::BandMix)},
        {575, 101, 777, wordLockable(WordParam::BaseNote)},
        {8789, 101, 777, wordLockable(WordParam::FilterPosition)},
        {3100, 101, 777, wordLockable(WordParam::Effect)},
        {9052, 101, 777, wordLockable(WordParam::LengthX2)},
        // No sound parameter behind these.
        {101, 101, 777, std::nullopt},
        {777, 101, 777, std::nullopt},
        {234, 101, 777, std::nullopt},
        {235, 101, 777, std::nullopt},
        {301, 101, 777, std::nullopt},
        {79, 101, 777, std::nullopt},
        {85, 101, 777, std::nullopt},
        {84, 101, 777, std::nullopt},
        {10074, 101, 777, std::nullopt},
        {574, 101, 777, std::nullopt},  // 74 is no bar
        {619, 101, 777, std::nullopt},
        {50, 101, 777, std::nullopt},
    };
    for (const Row& row : rows) {
      QVERIFY2(lockableForControl(row.id, row.oscPage, row.envPage) == row.expected,
               qPrintable(QString::number(row.id)));
    }
  }

  // Every parameter the user sets has its control on the panel, and every control that sets one
  // names an undo step.
  void everyParameterHasItsControl() {
    for (const Parameter& p : PARAMETERS) {
      if (p.kind == ParamKind::Hidden) continue;
      bool found = false;
      for (const ControlSpec& c : dialogSynth().controls) found |= c.param == p.key;
      QVERIFY2(found, p.field);
    }
    for (const ControlSpec& c : dialogSynth().controls) {
      if (!c.param) continue;
      QVERIFY2(!stepName(c.id, 102, 778).empty(), qPrintable(QString::number(c.id)));
      if (c.kind == ControlKind::RadioButton) QCOMPARE(buttonFor(*c.param, c.value), c.id);
    }
  }
};

QTEST_MAIN(PanelBindingsTest)
#include "panel_bindings_test.moc"
