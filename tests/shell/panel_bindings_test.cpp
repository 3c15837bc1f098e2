// The panel's controls stand for the parameters their table rows name: the lock a right-click
// toggles, by dialog id and the pages shown.
#include <QtTest>
#include <optional>

#include "patch/randomize.h"
#include "shell/commands/step_names.h"
#include "shell/panel/panel_bindings.h"
#include "shell/panel/panel_table.h"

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
        {110, 102, 777, lockable(Param::OscFrequency, 1)},
        {610, 101, 777, lockable(Param::OscFrequency, 0)},  // the value text
        {117, 104, 777, lockable(Param::OscMute, 3)},       // MUTE, not the "Frq:" label
        {166, 103, 777, lockable(Param::OscLfoDepth, 2)},
        {722, 101, 777, lockable(Param::OscPulseWidth, 0)},
        {107, 103, 777, lockable(Param::OscWaveform, 2)},
        {69, 101, 777, lockable(Param::OscWaveform, 0)},
        {116, 101, 777, lockable(Param::OscDetune, 0)},
        {54, 101, 778, lockable(Param::EnvTime1, 1)},
        {1558, 101, 777, lockable(Param::EnvLevel5, 0)},
        {1056, 101, 779, lockable(Param::EnvLevel3, 2)},
        {73, 101, 778, lockable(Param::EnvLikeAmp, 1)},
        {63, 101, 777, lockable(Param::FilterCutoff, 0)},
        {986, 101, 777, lockable(Param::FilterPreGain, 0)},
        {567, 101, 777, lockable(Param::FilterBandMix, 0)},
        {575, 101, 777, lockable(Param::BaseNote, 0)},
        {8789, 101, 777, lockable(Param::FilterPosition, 0)},
        {3100, 101, 777, lockable(Param::Effect, 0)},
        {9052, 101, 777, lockable(Param::LengthX2, 0)},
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
