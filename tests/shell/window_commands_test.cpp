// The window's menu bar and what it adds to the panel, driven as a user drives it: slider drags,
// wheel turns, clicks, right-clicks, double-clicks, typed keys, shortcuts and drops on the real
// widgets. Boxes and file dialogs are answered by the core's recording sink; Test plays into a
// fake output.
#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/renderer.h"
#include "output/playback.h"
#include "patch/preset_file.h"
#include "patch/preset_text.h"
#include "patch/randomize.h"
#include "patch/sound_export.h"
#include "shell/app/app.h"
#include "shell/commands/window_commands.h"
#include "shell/designer/custom_oscillator.h"
#include "shell/dialogs/announcer.h"
#include "shell/dialogs/labeled_slider.h"
#include "shell/help/help_menu.h"
#include "shell/panel/panel_bindings.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/recent_presets.h"
#include "shell/settings/settings.h"
#include "shell/settings/sound_export.h"
#include "shell/window/main_window.h"
#include "shell/window/sound_dock.h"
#include "shell/window/wave_view.h"
#include "tests/shell/support/widget_driver.h"
#include "tests/support/recording_sink.h"

using namespace quenor;
using namespace quenor::ui;
using quenor::testing::clickButton;
using quenor::testing::clickScrollBar;
using quenor::testing::RecordingSink;
using quenor::testing::ThumbDrag;
using quenor::testing::WhenModalOpens;

namespace {

// Plays nothing. An audition it starts goes on until it is stopped, as a long sound would; every
// play stops it first, as a real output does.
class FakeOutput : public SoundOutput {
 public:
  int deviceCount() override { return 1; }
  bool playImage(std::span<const uint8_t> image) override {
    stop();
    plays += image.empty() ? 0 : 1;
    return true;
  }
  bool playImageAsync(std::span<const uint8_t> image) override {
    stop();
    plays += image.empty() ? 0 : 1;
    ++auditions;
    auditioning = true;
    return true;
  }
  void playFileAsync(const std::string&) override {}
  void stop() override {
    cutOff += auditioning ? 1 : 0;
    auditioning = false;
  }
  void reset() { *this = FakeOutput(); }
  int plays = 0;      // every sound played, in the foreground or not
  int auditions = 0;  // those started in the background
  int cutOff = 0;     // auditions stopped while they played
  bool auditioning = false;
};

// The window as the program builds it: panel at (8, 86), Help commands, the menu bar.
struct Window {
  Window() : panel(new SynthPanel(buffer.bytes())) {
    window.placePanel(panel);
    commands = std::make_unique<WindowCommands>(&window, panel, &help);
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);  // shortcuts go to the active window
  }
  ~Window() { commands.reset(); }

  QScrollBar* bar(int id) const { return panel->controls().find<QScrollBar>(id); }
  QAbstractButton* button(int id) const { return panel->controls().find<QAbstractButton>(id); }
  QString undoText() const { return commands->action(QStringLiteral("undo"))->text(); }
  QString redoText() const { return commands->action(QStringLiteral("redo"))->text(); }
  void trigger(const char* name) const { commands->action(QString::fromLatin1(name))->trigger(); }
  int value(int id) const { return panel->slider(id)->value(); }
  // A slider's value as a load shows it: put into the Patch, then shown. A slider of the
  // designer holds its own value.
  void showLoaded(LabeledSlider* slider, int value) const {
    for (int id : panel->sliderIds()) {
      if (panel->slider(id) != slider) continue;
      const Parameter& p = parameter(*boundControl(id)->param);
      p.set(panel->patch(), shownRecord(p.group, panel->shownOscPage(), panel->shownEnvPage()),
            value);
      panel->showPatch();
      return;
    }
    slider->setValue(value);
  }
  // The widget that Qt gives a mouse event at the control's centre (the panel's texts let the
  // mouse through to what lies beneath them), and the point in its coordinates.
  std::pair<QWidget*, QPoint> under(QWidget* control) const {
    const QPoint at = control->mapTo(&window, control->rect().center());
    QWidget* target = window.childAt(at);
    if (!target) target = const_cast<MainWindow*>(&window);
    return {target, target->mapFrom(&window, at)};
  }
  void rightClick(QWidget* control) const {
    const auto [target, at] = under(control);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &menu);
  }
  void doubleClick(QWidget* control) const {
    const auto [target, at] = under(control);
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
  }

  SampleBuffer buffer;
  MainWindow window;
  SynthPanel* panel;
  HelpCommands help{&window, QString()};
  std::unique_ptr<WindowCommands> commands;
};

// Pixels of the lock mark's colour inside the rectangle (panel coordinates) and a margin of 4.
int lockPixels(SynthPanel* panel, QWidget* control) {
  const QImage shot = panel->grab().toImage();
  const double scale = shot.devicePixelRatio();
  const QRect box =
      QRect(control->mapTo(panel, QPoint(0, 0)), control->size()).adjusted(-4, -8, 4, 4);
  int count = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor c = shot.pixelColor(int(x * scale), int(y * scale));
      count += c.red() > 180 && c.green() > 70 && c.green() < 130 && c.blue() < 40;
    }
  return count;
}

// One notch of the mouse wheel over the bar's middle (up for a positive count), stamped with the
// time the window system would give it.
void wheelTick(QScrollBar* bar, int notches, quint64 milliseconds) {
  const QPointF at = QRectF(bar->rect()).center();
  QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  wheel.setTimestamp(milliseconds);
  QApplication::sendEvent(bar, &wheel);
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePreset(const QString& path, const Patch& patch) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  const std::vector<uint8_t> bytes = encodePreset(patch);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

}  // namespace

class WindowCommandsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  FakeOutput output_;
  SoundOutput* previousOutput_ = nullptr;

  QString ini() const {
    QFile file(dir_.filePath(QStringLiteral("MORVADEL.INI")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    previousOutput_ = installSoundOutput(&output_);
  }
  void cleanupTestCase() { installSoundOutput(previousOutput_); }
  void init() {
    installSoundOutput(&output_);  // a program's start installs its own
    QFile::remove(dir_.filePath(QStringLiteral("MORVADEL.INI")));
    QFile::remove(dir_.filePath(QLatin1String(SOUND_LIST_FILE)));
    output_.reset();
  }

  void menuBarAboveTheClientArea() {
    Window w;
    QMenuBar* bar = w.window.menuBar();
    QStringList titles;
    for (QAction* menu : bar->actions()) titles << menu->text();
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&Sound", "&Help"}));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // The client area starts below the bar and still shows the whole panel.
    QCOMPARE(w.window.client()->y(), bar->height());
    QCOMPARE(w.panel->pos(), PANEL_POSITION);
    const QRect controls = w.panel->childrenRect();
    QVERIFY(w.window.client()->height() >= PANEL_POSITION.y() + controls.bottom() + 1);
    // The Help menu: the Help button's five commands in its order.
    QStringList help;
    for (QAction* a : bar->actions().back()->menu()->actions())
      if (!a->isSeparator()) help << a->text();
    QCOMPARE(help, QStringList({"About", "&Parameter Reference", "&Introduction", "&How to",
                                "&Make a custom oscillator..."}));
    int designer = 0;
    w.help.customOscillator = [&designer]() { ++designer; };
    w.trigger("help.10005");
    QCOMPARE(designer, 1);
  }

  void aDragIsOneStepAndUndoRedoRestoreIt() {
    RecordingSink sink;
    Window w;
    QScrollBar* cutoff = w.bar(synthid::FILTER_CUTOFF);
    w.showLoaded(w.panel->slider(synthid::FILTER_CUTOFF), 100);  // as a load would show it
    w.commands->resetHistory();
    const int start = w.value(synthid::FILTER_CUTOFF);
    QCOMPARE(w.undoText(), QStringLiteral("&Undo"));
    QVERIFY(!w.commands->action(QStringLiteral("undo"))->isEnabled());
    {
      ThumbDrag drag(cutoff);
      for (int i = 0; i < 3; ++i) drag.moveBy(2);
      QCOMPARE(w.commands->history().size(), 0u);  // nothing until the release
    }
    const int dragged = w.value(synthid::FILTER_CUTOFF);
    QVERIFY(dragged > start && dragged < 200);
    QCOMPARE(w.commands->history().size(), 1u);
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Cut-off"));
    clickScrollBar(cutoff, QStyle::SC_ScrollBarAddLine);  // an arrow click: a step of its own
    clickScrollBar(cutoff, QStyle::SC_ScrollBarAddPage);  // a page click: another
    QCOMPARE(w.commands->history().size(), 3u);
    const int last = w.value(synthid::FILTER_CUTOFF);
    QCOMPARE(last, dragged + 1 + 16);

    w.panel->patch().unsavedChanges = 0;
    w.trigger("undo");
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), dragged + 1);
    QCOMPARE(w.panel->patch().unsavedChanges, int16_t{1});  // undo is a change of the patch
    w.trigger("undo");
    w.trigger("undo");
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), start);
    QCOMPARE(w.panel->patch().filter.cutoff, int16_t(start));
    QCOMPARE(w.panel->controls().find<QLabel>(563)->text(), w.panel->slider(63)->text());
    QCOMPARE(w.redoText(), QStringLiteral("&Redo Cut-off"));
    w.trigger("redo");
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), dragged);
    // A new change drops what was undone.
    clickButton(w.button(synthid::LENGTH_X2));
    QVERIFY(!w.commands->history().canRedo());
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Length x2"));
  }

  void wheelTicksCloseTogetherAreOneStep() {
    RecordingSink sink;
    Window w;
    QScrollBar* cutoff = w.bar(synthid::FILTER_CUTOFF);
    QScrollBar* emphasis = w.bar(synthid::FILTER_EMPHASIS);
    w.showLoaded(w.panel->slider(synthid::FILTER_CUTOFF), 100);
    w.showLoaded(w.panel->slider(synthid::FILTER_EMPHASIS), 100);
    w.commands->resetHistory();
    const struct {
      QScrollBar* bar;
      quint64 ms;
      std::size_t steps;  // in the history after the tick
    } ticks[] = {
        // The time stamps are the events' own (ms), as the window system gives them.
        {cutoff, 1000, 1},    // a burst: each tick less than 0.5 s after the one before
        {cutoff, 1300, 1},    // 0.3 s
        {cutoff, 1799, 1},    // 0.499 s: the last stamp that still joins
        {cutoff, 2299, 2},    // exactly 0.5 s: a new step
        {cutoff, 2300, 2},    // 1 ms: joins that one
        {cutoff, 2801, 3},    // 0.501 s: a new step
        {emphasis, 2900, 4},  // another slider: its own step
        {cutoff, 3000, 5},    // and it ended the cut-off's burst
    };
    std::vector<int> shown;  // the cut-off after each of its ticks
    for (const auto& t : ticks) {
      wheelTick(t.bar, -1, t.ms);
      QCOMPARE(w.commands->history().size(), t.steps);
      if (t.bar == cutoff) shown.push_back(w.value(synthid::FILTER_CUTOFF));
    }
    for (std::size_t i = 1; i < shown.size(); ++i) QVERIFY(shown[i] != shown[i - 1]);
    QVERIFY(shown[0] != 100);
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Cut-off"));
    w.trigger("undo");
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), shown[5]);
    w.trigger("undo");
    QCOMPARE(w.value(synthid::FILTER_EMPHASIS), 100);
    w.trigger("undo");  // the tick 0.501 s on
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), shown[4]);
    w.trigger("undo");  // the step begun exactly 0.5 s on, with the tick that joined it
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), shown[2]);
    w.trigger("undo");  // the whole first burst
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 100);
    QCOMPARE(w.panel->patch().filter.cutoff, int16_t{100});

    // A burst that ends where it began leaves no step, and drops what Redo could have done.
    wheelTick(cutoff, 1, 5000);
    wheelTick(cutoff, -1, 5100);
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 100);
    QVERIFY(!w.commands->history().canUndo() && !w.commands->history().canRedo());
    // An arrow click between ticks is a step of its own and ends the burst.
    wheelTick(cutoff, 1, 6000);
    clickScrollBar(cutoff, QStyle::SC_ScrollBarAddLine);
    wheelTick(cutoff, 1, 6100);
    QCOMPARE(w.commands->history().size(), 3u);
  }

  void heldArrowKeysOnASliderAreOneStep() {
    RecordingSink sink;
    Window w;
    QScrollBar* cutoff = w.bar(synthid::FILTER_CUTOFF);
    w.showLoaded(w.panel->slider(synthid::FILTER_CUTOFF), 100);
    w.commands->resetHistory();
    cutoff->setFocus();  // as after a typed value
    for (int i = 0; i < 5; ++i) QTest::keyClick(cutoff, Qt::Key_Right);
    const int moved = w.value(synthid::FILTER_CUTOFF);
    QCOMPARE(moved, 105);
    QCOMPARE(w.commands->history().size(), 1u);
    clickScrollBar(w.bar(synthid::FILTER_EMPHASIS), QStyle::SC_ScrollBarAddLine);
    QTest::keyClick(cutoff, Qt::Key_End);
    QCOMPARE(w.commands->history().size(), 3u);
    w.trigger("undo");
    w.trigger("undo");
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), moved);
    w.trigger("undo");
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 100);
  }

  // Keys and the wheel move every kind of slider towards the value they name, whichever way
  // its bar lies, and each move is an undo step named after the slider (the designer's
  // harmonics change nothing in the Patch and leave no step).
  void keysAndWheelMoveTheValueTheirWay() {
    RecordingSink sink;
    Window w;
    CustomOscillatorDialog designer(*w.panel, &w.window);
    designer.show();
    const struct {
      LabeledSlider* slider;
      int from;
      const char* step;  // the undo step it makes; null for none
    } sliders[] = {
        {w.panel->slider(synthid::FILTER_CUTOFF), 100, "&Undo Cut-off"},  // 0 ... 255, page 16
        {w.panel->slider(synthid::STAGE_TIME_FIRST + 1), 1000, "&Undo Amp Env Stage 2 Time"},
        {w.panel->slider(synthid::BASE_NOTE), 48, "&Undo Base Note"},  // page 12
        {designer.slider(0), 50, nullptr},                             // vertical, 0 ... 99, page 9
    };
    const int lines = QApplication::wheelScrollLines();
    const struct {
      const char* what;
      Qt::Key key;  // Qt::Key_unknown: a wheel notch of angle delta `wheel`
      QPoint wheel;
      int singles;  // the change in single steps
      int pages;    // and in page steps
      int end;      // or -1 the lowest value, +1 the highest
    } moves[] = {
        {"Right", Qt::Key_Right, {}, 1, 0, 0},
        {"Up", Qt::Key_Up, {}, 1, 0, 0},
        {"Left", Qt::Key_Left, {}, -1, 0, 0},
        {"Down", Qt::Key_Down, {}, -1, 0, 0},
        {"PgUp", Qt::Key_PageUp, {}, 0, 1, 0},
        {"PgDown", Qt::Key_PageDown, {}, 0, -1, 0},
        {"Home", Qt::Key_Home, {}, 0, 0, -1},
        {"End", Qt::Key_End, {}, 0, 0, 1},
        {"wheel up", Qt::Key_unknown, {0, 120}, lines, 0, 0},
        {"wheel down", Qt::Key_unknown, {0, -120}, -lines, 0, 0},
        {"swipe right", Qt::Key_unknown, {-120, 0}, lines, 0, 0},
        {"swipe left", Qt::Key_unknown, {120, 0}, -lines, 0, 0},
    };
    quint64 ms = 1000;
    for (const auto& s : sliders) {
      QScrollBar* bar = s.slider->bar();
      for (const auto& m : moves) {
        w.showLoaded(s.slider, s.from);
        w.commands->resetHistory();
        const QString label = QStringLiteral("%1 on %2").arg(m.what, bar->accessibleName());
        if (m.key == Qt::Key_unknown) {
          const QPointF at = QRectF(bar->rect()).center();
          QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), m.wheel, Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
          wheel.setTimestamp(ms += 1000);
          QApplication::sendEvent(bar, &wheel);
        } else {
          bar->setFocus();
          QTest::keyClick(bar, m.key);
        }
        const int expected = m.end < 0   ? s.slider->start()
                             : m.end > 0 ? s.slider->end()
                                         : s.from + m.singles + m.pages * bar->pageStep();
        QVERIFY2(
            s.slider->value() == expected,
            qPrintable(
                QStringLiteral("%1: %2, not %3").arg(label).arg(s.slider->value()).arg(expected)));
        if (!s.step) {
          QVERIFY2(!w.commands->history().canUndo(), qPrintable(label));
          continue;
        }
        QVERIFY2(w.undoText() == QString::fromLatin1(s.step), qPrintable(label + w.undoText()));
        w.trigger("undo");
        QVERIFY2(s.slider->value() == s.from, qPrintable(label));
      }
    }
  }

  void stepsAreNamedForTheShownPage() {
    RecordingSink sink;
    Window w;
    clickButton(w.button(synthid::OSC_PAGE_FIRST + 1));
    clickButton(w.button(synthid::ENV_PAGE_FIRST + 2));
    clickButton(w.button(synthid::ENV_PAGE_FIRST));
    QCOMPARE(w.commands->history().size(), 0u);  // page switches are no steps
    const struct {
      int bar;
      const char* name;
    } cases[] = {{synthid::OSC_FREQUENCY, "&Undo Osc 2 Frequency"},
                 {synthid::STAGE_TIME_FIRST + 2, "&Undo Amp Env Stage 3 Time"},
                 {synthid::BASE_NOTE, "&Undo Base Note"}};
    for (const auto& c : cases) {
      QScrollBar* bar = w.bar(c.bar);
      clickScrollBar(bar, bar->orientation() == Qt::Horizontal ? QStyle::SC_ScrollBarAddLine
                                                               : QStyle::SC_ScrollBarSubLine);
      QCOMPARE(w.undoText(), QString::fromLatin1(c.name));
    }
    // Each undo takes back its own step: the note, the stage time, then osc 2's frequency, which
    // page "2" shows again as it was; osc 1 is untouched throughout.
    const Patch fresh;
    w.trigger("undo");
    QCOMPARE(w.value(synthid::BASE_NOTE), int(fresh.baseNote));
    QVERIFY(w.panel->patch().envelopes[0].time[2] != fresh.envelopes[0].time[2]);
    w.trigger("undo");
    QCOMPARE(w.panel->patch().envelopes[0].time[2], fresh.envelopes[0].time[2]);
    QVERIFY(w.panel->patch().oscillators[1].frequency != fresh.oscillators[1].frequency);
    w.trigger("undo");
    QCOMPARE(w.panel->patch().oscillators[1].frequency, fresh.oscillators[1].frequency);
    QCOMPARE(w.value(synthid::OSC_FREQUENCY), int(fresh.oscillators[1].frequency));
    QCOMPARE(w.panel->shownOscPage(), synthid::OSC_PAGE_FIRST + 1);
    QCOMPARE(w.panel->patch().oscillators[0].frequency, fresh.oscillators[0].frequency);
  }

  void typedValues() {
    RecordingSink sink;
    Window w;
    auto* text = w.panel->controls().find<QLabel>(synthid::FILTER_CUTOFF + 500);
    const struct {
      const char* typed;
      int key;
      int expected;  // -1: unchanged
    } cases[] = {{"200", Qt::Key_Return, 200},
                 {"12.7", Qt::Key_Return, 13},  // a number that is not whole: the nearest step
                 {"3.9", Qt::Key_Return, 4},
                 {"12,6", Qt::Key_Return, 13},  // a decimal comma
                 {"1e2", Qt::Key_Return, 100},
                 {"9999", Qt::Key_Enter, 255},  // clamped to 0 ... 255
                 {"-40", Qt::Key_Return, 0},
                 {"17", Qt::Key_Escape, -1}};
    std::size_t steps = 0;
    for (const auto& c : cases) {
      const int before = w.value(synthid::FILTER_CUTOFF);
      w.doubleClick(text);
      QLineEdit* editor = w.commands->valueEditor();
      QVERIFY(editor && editor->isVisible());
      QCOMPARE(editor->text(), QString::number(before));
      editor->selectAll();
      QTest::keyClicks(editor, QString::fromLatin1(c.typed));
      w.panel->patch().unsavedChanges = 0;
      QTest::keyClick(editor, static_cast<Qt::Key>(c.key));
      QVERIFY(!w.commands->valueEditor());
      if (c.expected < 0) {
        QCOMPARE(w.value(synthid::FILTER_CUTOFF), before);
        QCOMPARE(w.panel->patch().unsavedChanges, int16_t{0});
        QCOMPARE(w.commands->history().size(), steps);
      } else {
        QCOMPARE(w.value(synthid::FILTER_CUTOFF), c.expected);
        QCOMPARE(text->text(), QStringLiteral("%1 ")
                                   .arg(c.expected, 4, 10, QLatin1Char('0'))
                                   .prepend(QLatin1Char('+')));
        QCOMPARE(w.panel->patch().unsavedChanges, int16_t{1});
        QCOMPARE(w.commands->history().size(), ++steps);
        QCOMPARE(w.undoText(), QStringLiteral("&Undo Cut-off"));
      }
    }
    // The keyboard is back on the slider, as before the editor opened.
    QVERIFY(QTest::qWaitFor([&w]() { return w.bar(synthid::FILTER_CUTOFF)->hasFocus(); }));
    w.trigger("undo");
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 255);
    // A click elsewhere on the panel leaves the value as it was.
    w.doubleClick(text);
    QVERIFY(w.commands->valueEditor());
    QTest::keyClicks(w.commands->valueEditor(), QStringLiteral("5"));
    clickScrollBar(w.bar(synthid::FILTER_EMPHASIS), QStyle::SC_ScrollBarAddLine);
    QVERIFY(!w.commands->valueEditor());
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 255);
    // Text that is no number is refused with the range, and the editor stays for a correction.
    w.doubleClick(text);
    w.commands->valueEditor()->selectAll();
    QTest::keyClicks(w.commands->valueEditor(), QStringLiteral("1e"));
    QTest::keyClick(w.commands->valueEditor(), Qt::Key_Return);
    QVERIFY(w.commands->valueEditor());
    QCOMPARE(sink.events.back(), std::string("status:Type a number from 0 to 255"));
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 255);
    // The focus going elsewhere (a Tab, another window) leaves the value as it was, as a click
    // elsewhere does.
    w.commands->valueEditor()->selectAll();
    QTest::keyClicks(w.commands->valueEditor(), QStringLiteral("7"));
    w.bar(synthid::FILTER_EMPHASIS)->setFocus(Qt::TabFocusReason);
    QVERIFY(QTest::qWaitFor([&w]() { return !w.commands->valueEditor(); }));
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 255);
    // The base note takes a note name too; a disabled slider opens no editor.
    const struct {
      const char* typed;
      int note;
    } notes[] = {{"A#3", 3 * 12 + 10}, {"F3", 41}, {"c4", 48}, {"B 2", 35}, {"g#1", 20}};
    for (const auto& n : notes) {
      w.doubleClick(w.panel->controls().find<QLabel>(synthid::BASE_NOTE + 500));
      QVERIFY(w.commands->valueEditor());
      w.commands->valueEditor()->selectAll();
      QTest::keyClicks(w.commands->valueEditor(), QString::fromLatin1(n.typed));
      QTest::keyClick(w.commands->valueEditor(), Qt::Key_Return);
      QVERIFY2(w.value(synthid::BASE_NOTE) == n.note, n.typed);
    }
    clickButton(w.button(synthid::OSC_PAGE_LFO));
    QVERIFY(!w.commands->editValue(synthid::OSC_AMPLITUDE + 500));
  }

  // The keys for a double click on a slider's value: F2, Return and Enter open its editor;
  // with a modifier they are left to the window's shortcuts.
  void keysOnASliderOpenItsValueEditor() {
    RecordingSink sink;
    Window w;
    QScrollBar* cutoff = w.bar(synthid::FILTER_CUTOFF);
    w.showLoaded(w.panel->slider(synthid::FILTER_CUTOFF), 120);
    w.commands->resetHistory();
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      bool opens;
    } keys[] = {{Qt::Key_F2, Qt::NoModifier, true},
                {Qt::Key_Return, Qt::NoModifier, true},
                {Qt::Key_Enter, Qt::NoModifier, true},
                {Qt::Key_F2, Qt::ShiftModifier, false},
                {Qt::Key_Return, Qt::ControlModifier, false}};
    for (const auto& k : keys) {
      cutoff->setFocus();
      QTest::keyClick(cutoff, k.key, k.modifiers);
      QLineEdit* editor = w.commands->valueEditor();
      QVERIFY2(bool(editor) == k.opens, qPrintable(QKeySequence(k.key | k.modifiers).toString()));
      if (!editor) continue;
      QVERIFY(editor->isVisible());
      QCOMPARE(editor->text(), QStringLiteral("120"));
      editor->selectAll();
      QTest::keyClicks(editor, QStringLiteral("77"));
      QTest::keyClick(editor, Qt::Key_Return);
      QVERIFY(!w.commands->valueEditor());
      QCOMPARE(w.value(synthid::FILTER_CUTOFF), 77);
      w.trigger("undo");
      QCOMPARE(w.value(synthid::FILTER_CUTOFF), 120);
    }
  }

  // Test tells a screen reader what starts playing, with the length the facts line shows.
  void testSaysWhatPlays() {
    RecordingSink sink;
    Window w;
    auto* announcer = w.window.findChild<Announcer*>();
    QVERIFY(announcer);
    w.trigger("make");
    const Renderer& r = w.panel->synth().renderer;
    const std::optional<SoundFacts> facts = soundFactsOf(r.imageBase, r.imageSize());
    QVERIFY(facts);
    const int plays = output_.plays;
    w.trigger("test");
    QCOMPARE(output_.plays, plays + 1);
    const QString said = announcer->said();
    QVERIFY2(said.startsWith(QLatin1String("Playing")), qPrintable(said));
    QVERIFY2(said.endsWith(QStringLiteral(", %1 ms").arg(soundMilliseconds(*facts))),
             qPrintable(said));
  }

  // Each text has a notification of its own, shown so that a screen reader reads it, until
  // four texts later: an Undo's step is still heard when the Make after it speaks.
  void eachAnnouncementHasAVoiceOfItsOwn() {
    RecordingSink sink;
    Window w;
    auto* announcer = w.window.findChild<Announcer*>();
    QVERIFY(announcer);
    announcer->say(QStringLiteral("Undo Cut-off"));
    announcer->say(QStringLiteral("Made"));
    QStringList heard;
    for (QWidget* voice : announcer->findChildren<QWidget*>()) {
      if (!voice->isVisibleTo(announcer)) continue;
      heard << voice->accessibleName();
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(voice);
      QVERIFY(face && face->role() == QAccessible::Notification);
    }
    QVERIFY2(
        heard.contains(QStringLiteral("Undo Cut-off")) && heard.contains(QStringLiteral("Made")),
        qPrintable(heard.join(QLatin1Char('|'))));
    announceSaved(dir_.filePath(QStringLiteral("bell.syn")).toStdString());
    QCOMPARE(announcer->said(), QStringLiteral("Saved bell.syn"));
  }

  void aPresetLoadIsOneStepAndIsRemembered() {
    RecordingSink sink;
    Window w;
    Patch other;
    other.filter.cutoff = 33;
    other.oscillators[0].frequency = 1234;
    other.baseNote = 60;
    const QString path = dir_.filePath(QStringLiteral("other.syn"));
    writePreset(path, other);

    clickScrollBar(w.bar(synthid::FILTER_CUTOFF), QStyle::SC_ScrollBarAddPage);
    const int edited = w.value(synthid::FILTER_CUTOFF);
    sink.boxAnswers = {box::ID_NO};  // "There are unsaved changes. Save now?"
    sink.fileAnswers = {FileDialogResult{path.toStdString(), 0}};
    QTest::keyClick(&w.window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(sink.dialogs.size(), 1u);
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 33);
    QCOMPARE(w.value(synthid::OSC_FREQUENCY), 1234);
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Load Preset"));
    QCOMPARE(recentPresets().front(), QFileInfo(path).absoluteFilePath().toStdString());

    w.trigger("undo");
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), edited);
    QCOMPARE(w.value(synthid::OSC_FREQUENCY), int(Patch().oscillators[0].frequency));
    QCOMPARE(w.value(synthid::BASE_NOTE), 48);
    QCOMPARE(w.panel->patch().unsavedChanges, int16_t{1});
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Quenor v1.2[*]"));  // the file went too
    QVERIFY(w.panel->patch().presetPath.empty());
    w.trigger("redo");
    QCOMPARE(w.value(synthid::BASE_NOTE), 60);
    QCOMPARE(w.window.windowTitle(), QStringLiteral("Quenor - [%1][*]").arg(path));

    // The recent menu loads it again, through the same question.
    QMenu* recent = w.commands->recentMenu();
    emit recent->aboutToShow();
    QAction* first = recent->actions().front();
    QCOMPARE(first->text(), QStringLiteral("&1 ") + QFileInfo(path).absoluteFilePath());
    clickScrollBar(w.bar(synthid::FILTER_CUTOFF), QStyle::SC_ScrollBarAddPage);
    sink.boxAnswers = {box::ID_NO};
    first->trigger();
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 33);
    QCOMPARE(sink.boxLines().back(), std::string("Question|There are unsaved changes. Save now?"));
    // A value being typed when a preset is opened is left, as a click elsewhere leaves it: the
    // loaded sound has nothing unsaved to ask about.
    w.doubleClick(w.panel->controls().find<QLabel>(synthid::FILTER_CUTOFF + VALUE_TEXT_OFFSET));
    QVERIFY(w.commands->valueEditor());
    w.commands->valueEditor()->selectAll();
    QTest::keyClicks(w.commands->valueEditor(), QStringLiteral("7"));
    const std::size_t boxes = sink.boxLines().size();
    // The load before refilled the menu, so its entries are new ones.
    emit recent->aboutToShow();
    recent->actions().front()->trigger();
    QCOMPARE(sink.boxLines().size(), boxes);
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 33);

    // Save writes the loaded file again without a dialog; Save As asks.
    clickScrollBar(w.bar(synthid::FILTER_CUTOFF), QStyle::SC_ScrollBarAddLine);
    QTest::keyClick(&w.window, Qt::Key_F5);
    const std::size_t dialogs = sink.dialogs.size();
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(sink.dialogs.size(), dialogs);
    QCOMPARE(w.panel->patch().unsavedChanges, int16_t{0});
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const std::vector<uint8_t> expected = encodePreset(w.panel->patch());
    QCOMPARE(saved.readAll(), QByteArray(reinterpret_cast<const char*>(expected.data()),
                                         static_cast<qsizetype>(expected.size())));
    QCOMPARE(w.panel->patch().filter.cutoff, int16_t{34});
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(sink.dialogs.size(), dialogs + 1);
    QCOMPARE(sink.dialogs.back().initialName, path.toStdString());
  }

  void makeOnChangeMakesAndPlaysWhenAChangeEnds() {
    Window w;
    QAction* makeOnChange = w.commands->action(QStringLiteral("makeOnChange"));
    QVERIFY(makeOnChange && makeOnChange->isChecked());  // on by default
    Patch& patch = w.panel->patch();
    // A click.
    clickButton(w.button(synthid::LENGTH_X2));
    QVERIFY(w.panel->synth().soundMade);
    QCOMPARE(patch.changedSinceMake, int16_t{0});
    QCOMPARE(patch.unsavedChanges, int16_t{1});
    QCOMPARE(output_.plays, 1);
    // A drag: nothing while the thumb is held, Make and play once when it is let go.
    {
      ThumbDrag drag(w.bar(synthid::FILTER_CUTOFF));
      drag.moveBy(-10);
      drag.moveBy(-10);
      QCOMPARE(output_.plays, 1);
      QCOMPARE(patch.changedSinceMake, int16_t{1});
      drag.release();
    }
    QCOMPARE(output_.plays, 2);
    QCOMPARE(patch.changedSinceMake, int16_t{0});
    // An undo.
    w.trigger("undo");
    QCOMPARE(output_.plays, 3);
    QCOMPARE(patch.changedSinceMake, int16_t{0});
    // Off: the change waits for Make, as without it; the choice is kept.
    makeOnChange->trigger();
    QCOMPARE(readSettingInt(MAKE_ON_CHANGE_KEY, 1), int16_t{0});
    clickButton(w.button(synthid::BOOST_AMP));
    QCOMPARE(output_.plays, 3);
    QCOMPARE(patch.changedSinceMake, int16_t{1});
  }

  // A turn of the wheel or a run of key presses on a slider is one change: made and heard once,
  // when the ticks stop. The sound plays while the window goes on; the next change stops it and
  // plays its own, and Test stops it before it plays.
  void aBurstOfTicksIsMadeAndHeardOnce() {
    RecordingSink sink;
    Window w;
    QScrollBar* cutoff = w.bar(synthid::FILTER_CUTOFF);
    w.showLoaded(w.panel->slider(synthid::FILTER_CUTOFF), 100);
    w.commands->resetHistory();
    const auto makes = [&sink]() { return sink.waves[0].size(); };  // a Make draws the view
    const std::size_t before = makes();
    for (int i = 0; i < 8; ++i) wheelTick(cutoff, -1, 1000 + 30 * i);
    QCOMPARE(makes(), before);  // the burst goes on
    QCOMPARE(output_.auditions, 0);
    QTRY_COMPARE(output_.auditions, 1);
    QCOMPARE(makes(), before + 1);
    QCOMPARE(w.panel->patch().changedSinceMake, int16_t{0});
    QCOMPARE(w.commands->history().size(), 1u);  // one step, as before
    QVERIFY(output_.auditioning);

    // Held arrow keys: the same.
    cutoff->setFocus();
    for (int i = 0; i < 5; ++i) QTest::keyClick(cutoff, Qt::Key_Right);
    QCOMPARE(output_.auditions, 1);
    QTRY_COMPARE(output_.auditions, 2);
    QCOMPARE(makes(), before + 2);
    QCOMPARE(output_.cutOff, 1);  // the burst's sound gave way to the keys'
    w.panel->setFocus();

    // A click ends its change at once, and its sound replaces the one playing.
    clickButton(w.button(synthid::LENGTH_X2));
    QCOMPARE(output_.auditions, 3);
    QCOMPARE(output_.cutOff, 2);
    QVERIFY(output_.auditioning);
    // Test plays in the foreground, once the audition is stopped.
    QTest::keyClick(&w.window, Qt::Key_Space);
    QCOMPARE(output_.cutOff, 3);
    QVERIFY(!output_.auditioning);
    QCOMPARE(output_.plays, 4);
    QCOMPARE(output_.auditions, 3);
  }

  void startUpSoundCanBeTurnedOff() {
    Window w;
    QAction* startSound = w.commands->action(QStringLiteral("startSound"));
    QVERIFY(startSound && startSound->isCheckable() && startSound->isChecked());
    startSound->trigger();
    QCOMPARE(readSettingInt(START_SOUND_KEY, 1), int16_t{0});
    Window again;
    QVERIFY(!again.commands->action(QStringLiteral("startSound"))->isChecked());
  }

  void undoOfALoadBringsBackItsFile() {
    RecordingSink sink;
    Window w;
    Patch a, b;
    a.filter.cutoff = 11;
    b.filter.cutoff = 22;
    const QString pathA = dir_.filePath(QStringLiteral("a.syn"));
    const QString pathB = dir_.filePath(QStringLiteral("b.syn"));
    writePreset(pathA, a);
    writePreset(pathB, b);
    QVERIFY(!w.window.isWindowModified());
    sink.fileAnswers = {FileDialogResult{pathA.toStdString(), 0}};
    QTest::keyClick(&w.window, Qt::Key_O, Qt::ControlModifier);
    sink.fileAnswers = {FileDialogResult{pathB.toStdString(), 0}};
    QTest::keyClick(&w.window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.panel->patch().presetPath, pathB.toStdString());
    w.window.setWindowTitle(QStringLiteral("Quenor - [b][*]"));

    // Undone, the load takes its file along: Save writes a.syn again, not b.syn.
    w.trigger("undo");
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 11);
    QCOMPARE(w.panel->patch().presetPath, pathA.toStdString());
    QVERIFY(w.window.isWindowModified());
    const std::size_t dialogs = sink.dialogs.size();
    QTest::keyClick(&w.window, Qt::Key_F5);
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(sink.dialogs.size(), dialogs);
    QVERIFY(!w.window.isWindowModified());
    QFile savedB(pathB);
    QVERIFY(savedB.open(QIODevice::ReadOnly));
    const std::vector<uint8_t> untouched = encodePreset(b);
    QCOMPARE(savedB.readAll(), QByteArray(reinterpret_cast<const char*>(untouched.data()),
                                          static_cast<qsizetype>(untouched.size())));
    // Redone, it is b's again, with the caption it had.
    w.trigger("redo");
    QCOMPARE(w.panel->patch().presetPath, pathB.toStdString());
    QCOMPARE(w.value(synthid::FILTER_CUTOFF), 22);
    QVERIFY(w.window.isWindowModified());
  }

  // The mark follows the history: undone back to the saved values, nothing is left to save.
  void undoBackToTheSaveClearsTheMark() {
    RecordingSink sink;
    Window w;
    w.window.setWindowTitle(QStringLiteral("Quenor[*]"));
    clickButton(w.button(synthid::LENGTH_X2));
    QVERIFY(w.window.isWindowModified());
    const QString path = dir_.filePath(QStringLiteral("clean.syn"));
    sink.fileAnswers = {FileDialogResult{path.toStdString(), 0}};
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(w.panel->patch().presetPath, path.toStdString());
    QVERIFY(!w.window.isWindowModified());
    clickScrollBar(w.bar(synthid::FILTER_CUTOFF), QStyle::SC_ScrollBarAddPage);
    QVERIFY(w.window.isWindowModified());

    w.trigger("undo");
    QVERIFY(!w.window.isWindowModified());
    QCOMPARE(w.panel->patch().unsavedChanges, int16_t{0});
    w.trigger("undo");  // before the save's values: changed again
    QVERIFY(w.window.isWindowModified());
    w.trigger("redo");
    QVERIFY(!w.window.isWindowModified());
    w.trigger("redo");
    QVERIFY(w.window.isWindowModified());
    QCOMPARE(w.panel->patch().unsavedChanges, int16_t{1});
  }

  // A roll after a load is a new sound: Save asks for a name, and Undo brings the file back.
  void aRollAfterALoadStartsAnUnnamedSound() {
    RecordingSink sink;
    Window w;
    const QString path = dir_.filePath(QStringLiteral("coin.syn"));
    writePreset(path, Patch());
    sink.fileAnswers = {FileDialogResult{path.toStdString(), 0}};
    QTest::keyClick(&w.window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.panel->patch().presetPath, path.toStdString());
    w.commands->seedSource = []() { return 11; };
    for (const char* roll : {"random.jump", "mutate"}) {
      w.trigger(roll);
      QCOMPARE(w.panel->patch().presetPath, std::string());
      QVERIFY(!w.window.windowTitle().contains(QStringLiteral("coin")));
      QCOMPARE(exportNameFor(w.panel->patch(), "ogg"), std::string());
    }
    const std::size_t dialogs = sink.dialogs.size();
    sink.fileAnswers = {std::nullopt};
    QTest::keyClick(&w.window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(sink.dialogs.size(), dialogs + 1);  // asks for a name
    QCOMPARE(sink.dialogs.back().initialName, std::string("*.SYN"));
    w.trigger("undo");
    QCOMPARE(w.panel->patch().presetPath, std::string());  // the mutate's step: still unnamed
    w.trigger("undo");
    QCOMPARE(w.panel->patch().presetPath, path.toStdString());
  }

  // The sound list: rolls, loads and changed Makes add entries (never one twice in a row); a
  // click brings an older one back as one step; favourites, names and the list itself last.
  void theSoundListKeepsTheSessionsSounds() {
    RecordingSink sink;
    Window w;
    w.window.installCommands([&w](const QString& name) { return w.commands->action(name); });
    SoundDock* dock = w.commands->soundDock();
    QVERIFY(dock);
    w.window.viewAction(QStringLiteral("sounds"))->setChecked(true);
    QVERIFY(dock->isVisible());
    uint64_t seed = 40;
    w.commands->seedSource = [&seed]() { return seed++; };
    w.trigger("random.coin");
    const PatchValues coin = PatchValues::of(w.panel->patch());
    w.trigger("random.laser");
    QTest::keyClick(&w.window, Qt::Key_F5);  // Make of an unchanged sound: no entry
    const std::vector<SoundEntry>& entries = w.commands->sounds().entries();
    QCOMPARE(entries.size(), std::size_t{2});
    QCOMPARE(entries[0].name, std::string("Laser"));
    QCOMPARE(entries[0].kind, std::string("laser"));
    QCOMPARE(entries[1].seed, std::optional<uint64_t>(40));
    QCOMPARE(dock->tree()->topLevelItemCount(), 2);
    QCOMPARE(dock->tree()->topLevelItem(1)->text(NAME_COLUMN), QStringLiteral("Coin"));
    QVERIFY(dock->tree()->topLevelItem(1)->text(KIND_COLUMN).contains(QStringLiteral("#40")));
    QVERIFY(dock->tree()->topLevelItem(1)->toolTip(KIND_COLUMN).contains(QStringLiteral("40")));

    // A click on the older entry's name brings it back: one step, no new entry.
    QTreeWidgetItem* older = dock->tree()->topLevelItem(1);
    QTest::mouseClick(dock->tree()->viewport(), Qt::LeftButton, {},
                      dock->tree()->visualItemRect(older).center());
    QVERIFY(PatchValues::of(w.panel->patch()) == coin);
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Sound Coin"));
    QCOMPARE(dock->currentIndex(), 1);  // the row brought back stays the chosen one
    QCOMPARE(w.commands->sounds().size(), std::size_t{2});
    QVERIFY(w.panel->synth().soundMade);
    w.trigger("undo");
    QVERIFY(PatchValues::of(w.panel->patch()) != coin);
    // A change made: an entry of its own.
    clickButton(w.button(synthid::LENGTH_X2));
    QCOMPARE(w.commands->sounds().size(), std::size_t{3});
    QCOMPARE(w.commands->sounds().entries()[0].kind, std::string("edit"));
    // A row shows its star and its length to the hundredth of a second; the buttons act on the
    // chosen row, the first too; a click on the star marks it and brings nothing back.
    const QString star = QString::fromUtf8("\u2605"), noStar = QString::fromUtf8("\u2606");
    QCOMPARE(dock->tree()->topLevelItem(0)->text(STAR_COLUMN), noStar);
    const QString length = dock->tree()->topLevelItem(0)->text(LENGTH_COLUMN);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d s$")).match(length).hasMatch(),
             qPrintable(length));
    QVERIFY(std::abs(length.chopped(2).toDouble() * 1000 -
                     w.commands->sounds().entries()[0].lengthMs) <= 5);
    // The row's length is the facts line's of the sound it holds, by the same rounding.
    const int lengthMs = w.commands->sounds().entries()[0].lengthMs;
    const Renderer& made = w.panel->synth().renderer;
    const QString factsLine = soundFactsText(*soundFactsOf(made.imageBase, made.imageSize()));
    QVERIFY2(factsLine.startsWith(QString::number(lengthMs) + QStringLiteral(" ms,")),
             qPrintable(factsLine));
    QCOMPARE(length, QString::fromStdString(soundLengthText(lengthMs)));
    dock->tree()->setCurrentItem(dock->tree()->topLevelItem(0));
    const int playsBefore = output_.plays;
    clickButton(dock->button(QStringLiteral("play")));
    QCOMPARE(output_.plays, playsBefore + 1);
    clickButton(dock->button(QStringLiteral("star")));
    QVERIFY(w.commands->sounds().entries()[0].favourite);
    QCOMPARE(dock->tree()->topLevelItem(0)->text(STAR_COLUMN), star);
    clickButton(dock->button(QStringLiteral("star")));
    QVERIFY(!w.commands->sounds().entries()[0].favourite);
    const std::size_t stepsBeforeStar = w.commands->history().size();
    const QRect starCell = dock->tree()->visualRect(dock->tree()->model()->index(1, STAR_COLUMN));
    QTest::mouseClick(dock->tree()->viewport(), Qt::LeftButton, {}, starCell.center());
    QVERIFY(w.commands->sounds().entries()[1].favourite);
    QCOMPARE(w.commands->history().size(), stepsBeforeStar);
    QTest::mouseClick(dock->tree()->viewport(), Qt::LeftButton, {}, starCell.center());
    QVERIFY(!w.commands->sounds().entries()[1].favourite);

    // The keyboard: Ctrl+D marks a favourite, Delete removes, Space plays it.
    dock->tree()->setFocus();
    dock->tree()->setCurrentItem(dock->tree()->topLevelItem(2));
    QTest::keyClick(dock->tree(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(w.commands->sounds().entries()[2].favourite);
    QTest::keyClick(dock->tree(), Qt::Key_D);  // a plain D is no shortcut
    QVERIFY(w.commands->sounds().entries()[2].favourite);
    const int plays = output_.plays;
    QTest::keyClick(dock->tree(), Qt::Key_Space);
    QCOMPARE(output_.plays, plays + 1);
    dock->tree()->setCurrentItem(dock->tree()->topLevelItem(0));
    QTest::keyClick(dock->tree(), Qt::Key_Delete);
    QCOMPARE(w.commands->sounds().size(), std::size_t{2});
    // F2 opens the name for editing; Return renames.
    dock->tree()->setCurrentItem(dock->tree()->topLevelItem(0));
    QTest::keyClick(dock->tree(), Qt::Key_F2);
    auto* nameEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(nameEditor);
    nameEditor->selectAll();
    QTest::keyClicks(nameEditor, QStringLiteral("zap"));
    QTest::keyClick(nameEditor, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&w]() { return w.commands->sounds().entries()[0].name == "zap"; }));
    QCOMPARE(dock->tree()->topLevelItem(0)->text(NAME_COLUMN), QStringLiteral("zap"));
    QCOMPARE(dock->tree()->accessibleName(), QStringLiteral("Sounds"));
    auto* cap = dock->findChild<QSpinBox*>(QStringLiteral("sounds.cap"));
    QCOMPARE(cap->value(), static_cast<int>(w.commands->sounds().cap()));
    QCOMPARE(cap->accessibleName(), QStringLiteral("Sounds to keep"));

    // Export Favourites writes the favourite under its name; Export All every entry.
    const QString folder = dir_.filePath(QStringLiteral("exported"));
    QVERIFY(QDir().mkpath(folder));
    sink.fileAnswers = {FileDialogResult{(folder + QStringLiteral("/x.wav")).toStdString(), 0}};
    QCOMPARE(w.commands->exportEntries(true), 1);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Coin.wav")));
    sink.fileAnswers = {FileDialogResult{(folder + QStringLiteral("/x.wav")).toStdString(), 0}};
    QCOMPARE(w.commands->exportEntries(false), 2);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/zap.wav")));
    // The buttons: Export Favourites the one favourite, Export All every entry.
    for (const bool favourites : {true, false}) {
      const QString into =
          dir_.filePath(favourites ? QStringLiteral("starred") : QStringLiteral("all"));
      QVERIFY(QDir().mkpath(into));
      sink.fileAnswers = {FileDialogResult{(into + QStringLiteral("/x.wav")).toStdString(), 0}};
      clickButton(dock->button(favourites ? QStringLiteral("exportFavourites")
                                          : QStringLiteral("exportAll")));
      QCOMPARE(QDir(into).entryList(QDir::Files).size(), favourites ? 1 : 2);
    }

    // Dragged out, an entry is its preset file, named as the entry, and its text.
    const QModelIndex row = dock->tree()->model()->index(0, NAME_COLUMN);
    std::unique_ptr<QMimeData> dragged(dock->tree()->model()->mimeData({row}));
    QVERIFY(dragged && dragged->hasUrls());
    const QString file = dragged->urls().front().toLocalFile();
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("zap.syn"));
    const std::vector<uint8_t>& zap = w.commands->sounds().entries()[0].preset;
    QCOMPARE(fileBytes(file), QByteArray(reinterpret_cast<const char*>(zap.data()),
                                         static_cast<qsizetype>(zap.size())));
    QCOMPARE(dragged->text().toStdString(), presetText(zap));
    // F6 takes the keyboard from the panel to the list and back.
    w.button(synthid::MAKE)->setFocus(Qt::TabFocusReason);
    QVERIFY(QTest::qWaitFor([&w]() { return w.button(synthid::MAKE)->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QCOMPARE(QApplication::focusWidget(), dock->tree());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QVERIFY(w.panel->isAncestorOf(QApplication::focusWidget()));

    // The next run finds the list as it was left.
    // A seed up to six digits stands beside the kind, a longer one only in the tooltip.
    QCOMPARE(w.commands->makeVariations(1, std::nullopt, SHOWN_SEED_MAX, false), 1);
    QVERIFY(dock->tree()->topLevelItem(0)->text(KIND_COLUMN).endsWith(QStringLiteral("#999999")));
    QCOMPARE(w.commands->makeVariations(1, std::nullopt, SHOWN_SEED_MAX + 1, false), 1);
    QVERIFY(!dock->tree()->topLevelItem(0)->text(KIND_COLUMN).contains(QLatin1Char('#')));
    const std::vector<SoundEntry> kept = w.commands->sounds().entries();
    Window again;
    QVERIFY(again.commands->sounds().entries() == kept);
  }

  // Copy Sound puts the preset's text on the clipboard; Paste Sound (or a link with it) opens
  // it as a new entry and one step; a bad text says so and changes nothing.
  void soundsTravelAsText() {
    RecordingSink sink;
    Window w;
    w.commands->seedSource = []() { return 3; };
    w.trigger("random.coin");
    const std::vector<uint8_t> coin = encodePreset(w.panel->patch());
    w.trigger("copySound");
    const QString text = QApplication::clipboard()->text();
    QCOMPARE(sink.events.back(), std::string("status:Sound copied as text"));
    QVERIFY(text.startsWith(QStringLiteral("quenor:1:")));
    w.trigger("random.laser");
    QVERIFY(encodePreset(w.panel->patch()) != coin);
    w.trigger("pasteSound");
    QVERIFY(encodePreset(w.panel->patch()) == coin);
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Paste Sound"));
    QCOMPARE(w.commands->sounds().entries()[0].kind, std::string("text"));
    w.trigger("random.laser");
    QVERIFY(w.commands->openSoundText(QStringLiteral("https://example.org/quenor/#") + text));
    QVERIFY(encodePreset(w.panel->patch()) == coin);

    const std::vector<uint8_t> before = encodePreset(w.panel->patch());
    const std::size_t steps = w.commands->history().size(), entries = w.commands->sounds().size();
    for (const QString& bad :
         {QStringLiteral("hello"), text.left(text.size() - 4), QStringLiteral("quenor:1:!!")}) {
      QApplication::clipboard()->setText(bad);
      w.trigger("pasteSound");
      QVERIFY(sink.boxLines().back().rfind("Paste Sound|Can't paste the sound: ", 0) == 0);
      QVERIFY(sink.boxLines().back().find("no whole preset") == std::string::npos);  // its reason
      QVERIFY(encodePreset(w.panel->patch()) == before);
      QCOMPARE(w.commands->history().size(), steps);
      QCOMPARE(w.commands->sounds().size(), entries);
    }
    // Text that reads well but holds only the start of a preset.
    QApplication::clipboard()->setText(
        QString::fromStdString(presetText(std::vector<uint8_t>(coin.begin(), coin.begin() + 20))));
    w.trigger("pasteSound");
    QCOMPARE(sink.boxLines().back(),
             std::string("Paste Sound|Can't paste the sound: the text holds "
                         "no whole preset. Nothing was changed."));
    QVERIFY(encodePreset(w.panel->patch()) == before);
    QCOMPARE(w.commands->sounds().size(), entries);

    // A sound file found beside the preset travels by the path it was found at.
    const QString beside = dir_.filePath(QStringLiteral("kit"));
    QVERIFY(QDir().mkpath(beside));
    QFile bell(beside + QStringLiteral("/bell.wav"));
    QVERIFY(bell.open(QIODevice::WriteOnly));
    bell.close();
    w.panel->patch().presetPath = (beside + QStringLiteral("/kit.syn")).toStdString();
    w.panel->patch().oscillators[0].waveform = wave::FILE;
    w.panel->patch().oscillators[0].setPath("bell.wav");
    w.trigger("copySound");
    const PresetTextReading copied =
        readPresetText(presetTextInPaste(QApplication::clipboard()->text().toStdString()));
    Patch travelled;
    QVERIFY(readPreset(copied.bytes, travelled).result == PresetRead::Complete);
    QCOMPARE(QString::fromStdString(travelled.oscillators[0].path()),
             QFileInfo(bell).absoluteFilePath());
  }

  // Variations: mutations or rolls of a kind drawn from consecutive seeds into the list, each with
  // its seed, the panel as it was; the same seed gives the same sounds.
  void variationsFillTheListFromTheirSeeds() {
    RecordingSink sink;
    Window w;
    const PatchValues shown = PatchValues::of(w.panel->patch());
    QCOMPARE(w.commands->makeVariations(8, std::nullopt, 100, false), 8);
    const std::vector<SoundEntry> first = w.commands->sounds().entries();
    QCOMPARE(first.size(), std::size_t{8});
    for (std::size_t k = 0; k < 8; ++k) QCOMPARE(first[k].seed, std::optional<uint64_t>(107 - k));
    QCOMPARE(first[0].kind, std::string("mutation"));
    QVERIFY(PatchValues::of(w.panel->patch()) == shown);
    QVERIFY(!w.commands->history().canUndo());
    QCOMPARE(sink.events.back(), std::string("status:8 variations from seed 100"));
    QVERIFY(sink.dialogs.empty());  // nothing exported unless asked
    QCOMPARE(w.commands->makeVariations(8, std::nullopt, 100, false), 8);
    for (std::size_t k = 0; k < 8; ++k)
      QVERIFY(w.commands->sounds().entries()[k].preset == first[k].preset);
    // Export them afterwards: the variations just made, each once.
    const QString made = dir_.filePath(QStringLiteral("variations"));
    QVERIFY(QDir().mkpath(made));
    sink.fileAnswers = {FileDialogResult{(made + QStringLiteral("/x.wav")).toStdString(), 0}};
    QCOMPARE(w.commands->makeVariations(3, std::nullopt, 200, true), 3);
    QSet<QByteArray> exported;
    for (const QString& f : QDir(made).entryList(QDir::Files))
      exported.insert(fileBytes(made + QLatin1Char('/') + f));
    QCOMPARE(exported.size(), 3);

    // The dialog: eight of the last roll's kind by default, from the seed it shows.
    uint64_t next = 500;
    w.commands->seedSource = [&next]() { return next++; };
    w.trigger("random.jump");
    const std::size_t before = w.commands->sounds().size();
    QString kindShown, seedShown;
    WhenModalOpens accept([&](QWidget* dialog) {
      kindShown = dialog->findChild<QComboBox*>(QStringLiteral("variations.kind"))->currentText();
      seedShown = dialog->findChild<QLineEdit*>(QStringLiteral("variations.seed"))->text();
      QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("variations.count"))->maximum(), 64);
      const QString exportTip =
          dialog->findChild<QCheckBox*>(QStringLiteral("variations.export"))->toolTip();
      QVERIFY(
          exportTip.contains(loudnessSetting() ? QStringLiteral("LUFS") : QStringLiteral("Off")));
      dialog->findChild<QLineEdit*>(QStringLiteral("variations.seed"))
          ->setText(QStringLiteral("77"));
      QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("variations.count"))->value(), 8);
      qobject_cast<QDialog*>(dialog)->accept();
    });
    w.trigger("variations");
    QCOMPARE(kindShown, QStringLiteral("Jump"));
    QCOMPARE(seedShown, QStringLiteral("501"));
    QCOMPARE(w.commands->sounds().size(), before + 8);
    QCOMPARE(w.commands->sounds().entries()[0].kind, std::string("jump"));
    QCOMPARE(w.commands->sounds().entries()[0].seed, std::optional<uint64_t>(84));  // typed 77
  }

  // "Save now?" Yes and then a cancelled save: Open Recent and a drop load nothing over the edits.
  void aCancelledSaveBeforeALoadKeepsTheEdits() {
    RecordingSink sink;
    Window w;
    Patch other;
    other.filter.cutoff = 3;
    const QString path = dir_.filePath(QStringLiteral("recent.syn"));
    writePreset(path, other);
    rememberRecentPreset(path.toStdString());
    clickButton(w.button(synthid::LENGTH_X2));
    const PatchValues edited = PatchValues::of(w.panel->patch());
    const std::size_t steps = w.commands->history().size();
    const std::size_t sounds = w.commands->sounds().size();
    QMenu* recent = w.commands->recentMenu();
    emit recent->aboutToShow();
    const QPoint onFilter = w.bar(synthid::FILTER_CUTOFF)->mapTo(&w.window, QPoint(4, 4));
    for (int way = 0; way < 2; ++way) {
      sink.boxAnswers = {box::ID_YES};    // "There are unsaved changes. Save now?"
      sink.fileAnswers = {std::nullopt};  // the Save Preset As dialog cancelled
      if (way == 0)
        recent->actions().front()->trigger();
      else
        QVERIFY(w.commands->dropFile(path, onFilter));
      QCOMPARE(sink.dialogs.back().caption, std::string("Save Preset As"));
      QVERIFY(PatchValues::of(w.panel->patch()) == edited);
      QCOMPARE(w.commands->sounds().size(), sounds);  // nothing loaded, nothing listed
      QVERIFY(w.panel->patch().unsavedChanges);
      QCOMPARE(w.commands->history().size(), steps);
    }
  }

  // A load that loads nothing lists nothing, however it ends: Cancel on the "Save now?" question,
  // on the Save As its Yes opens or in the load dialog, or a file refused (a truncated preset
  // leaves the values it read in the panel), whether it came from Open Recent, a drop or Load.
  // The sound now is an older entry brought back, not the list's first, so an entry for it would
  // be a new row.
  void aLoadThatLoadsNothingListsNothing_data() {
    QTest::addColumn<QString>("way");       // "recent", "drop" or "load" (the panel's Load...)
    QTest::addColumn<int>("answer");        // to "There are unsaved changes. Save now?"
    QTest::addColumn<QByteArray>("bytes");  // what the file holds; null: there is no such file
    QTest::addColumn<QString>("box");       // the error box's start, "" for none
    Patch other;
    other.filter.cutoff = 21;
    const std::vector<uint8_t> encoded = encodePreset(other);
    const QByteArray preset(reinterpret_cast<const char*>(encoded.data()),
                            static_cast<qsizetype>(encoded.size()));
    QTest::newRow("Cancel on the question, Open Recent")
        << QStringLiteral("recent") << int(box::ID_CANCEL) << preset << QString();
    QTest::newRow("Cancel on the Save As, a drop")
        << QStringLiteral("drop") << int(box::ID_YES) << preset << QString();
    QTest::newRow("Cancel in the load dialog, Load")
        << QStringLiteral("load") << int(box::ID_NO) << preset << QString();
    QTest::newRow("no preset, Open Recent")
        << QStringLiteral("recent") << int(box::ID_NO) << QByteArray("a shopping list")
        << QStringLiteral("Error|File ");
    QTest::newRow("a truncated preset, a drop")
        << QStringLiteral("drop") << int(box::ID_NO) << preset.left(400)
        << QStringLiteral("Error|File ");
    QTest::newRow("a file not there, Open Recent")
        << QStringLiteral("recent") << int(box::ID_NO) << QByteArray()
        << QStringLiteral("Error|No such file");
  }
  void aLoadThatLoadsNothingListsNothing() {
    QFETCH(QString, way);
    QFETCH(int, answer);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, box);
    RecordingSink sink;
    const QString path = dir_.filePath(QStringLiteral("kept.syn"));
    QFile::remove(path);
    if (!bytes.isNull()) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    rememberRecentPreset(path.toStdString());
    Window w;
    w.window.installCommands([&w](const QString& command) { return w.commands->action(command); });
    SoundDock* dock = w.commands->soundDock();
    w.window.viewAction(QStringLiteral("sounds"))->setChecked(true);
    uint64_t seed = 40;
    w.commands->seedSource = [&seed]() { return seed++; };
    w.trigger("random.coin");
    w.trigger("random.laser");
    QTest::mouseClick(dock->tree()->viewport(), Qt::LeftButton, {},
                      dock->tree()->visualItemRect(dock->tree()->topLevelItem(1)).center());
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Sound Coin"));
    QVERIFY(w.panel->patch().unsavedChanges);  // a sound brought back is no file's

    sink.boxAnswers = {answer};
    if (answer == box::ID_YES) sink.fileAnswers.push_back(std::nullopt);  // Save Preset As
    if (way == QLatin1String("recent")) {
      QMenu* recent = w.commands->recentMenu();
      emit recent->aboutToShow();
      recent->actions().front()->trigger();
    } else if (way == QLatin1String("drop")) {
      QVERIFY(w.commands->dropFile(path, QPoint(4, 4)));
    } else {
      QTest::keyClick(&w.window, Qt::Key_O, Qt::ControlModifier);
      QCOMPARE(sink.dialogs.back().caption, std::string("Load Preset"));
    }
    QCOMPARE(sink.boxLines().front(), std::string("Question|There are unsaved changes. Save now?"));
    if (!box.isEmpty()) {
      const QString shown = QString::fromStdString(sink.boxLines().back());
      QVERIFY2(shown.startsWith(box), qPrintable(shown));
    }
    QCOMPARE(dock->tree()->topLevelItemCount(), 2);
    QCOMPARE(dock->tree()->topLevelItem(0)->text(NAME_COLUMN), QStringLiteral("Laser"));
    QCOMPARE(dock->tree()->topLevelItem(1)->text(NAME_COLUMN), QStringLiteral("Coin"));
  }

  void aPresetLoadedAtStartUpIsRemembered() {
    const QString path = dir_.filePath(QStringLiteral("start.syn"));
    writePreset(path, Patch());
    QFile settings(dir_.filePath(QStringLiteral("MORVADEL.INI")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Quenor]\nFIRST_TIME=1\n");
    settings.close();
    qputenv("SDL_AUDIODRIVER", "dummy");
    Program program({path});
    QVERIFY(program.start());
    QCOMPARE(recentPresets().front(), path.toStdString());
    QVERIFY(!program.commands()->history().canUndo());  // undo stops at the start-up preset
    QTRY_VERIFY(program.window()->menuBar()->isVisible());
  }

  void recentPresetsInTheSettings() {
    // Eight are kept, the newest first: the ninth pushes the oldest out.
    for (const int remembered : {1, 8, 9}) {
      clearRecentPresets();
      for (int i = 0; i < remembered; ++i)
        rememberRecentPreset(dir_.filePath(QStringLiteral("n%1.syn").arg(i)).toStdString());
      const std::vector<std::string> list = recentPresets();
      QCOMPARE(list.size(), std::size_t(std::min(remembered, 8)));
      QCOMPARE(list.front(),
               dir_.filePath(QStringLiteral("n%1.syn").arg(remembered - 1)).toStdString());
      QCOMPARE(
          list.back(),
          dir_.filePath(QStringLiteral("n%1.syn").arg(std::max(0, remembered - 8))).toStdString());
      QVERIFY(!ini().contains(QStringLiteral("RECENT_9")));
    }
    clearRecentPresets();
    for (int i = 0; i < 10; ++i)
      rememberRecentPreset(dir_.filePath(QStringLiteral("p%1.syn").arg(i)).toStdString());
    rememberRecentPreset(dir_.filePath(QStringLiteral("p4.syn")).toStdString());
    const std::vector<std::string> list = recentPresets();
    QCOMPARE(list.size(), 8u);
    const auto at = [this](int i) {
      return dir_.filePath(QStringLiteral("p%1.syn").arg(i)).toStdString();
    };
    QCOMPARE(list[0], at(4));
    QCOMPARE(list[1], at(9));
    QCOMPARE(list[7], at(2));
    QVERIFY(ini().contains(QStringLiteral("RECENT_1=") + QString::fromStdString(at(4))));
    QVERIFY(ini().contains(QStringLiteral("RECENT_8=")));
    // A window started later offers them.
    RecordingSink sink;
    Window w;
    QStringList texts;
    for (QAction* a : w.commands->recentMenu()->actions())
      if (!a->isSeparator()) texts << a->text();
    QCOMPARE(texts.size(), 9);  // eight and "Clear List"
    QCOMPARE(texts[0], QStringLiteral("&1 ") + QString::fromStdString(at(4)));
    QVERIFY(w.commands->recentMenu()->actions().back()->isEnabled());
    w.commands->recentMenu()->actions().back()->trigger();
    QVERIFY(recentPresets().empty());
    // An empty list shows "(none)", and Clear List is greyed.
    QStringList empty;
    QList<bool> enabled;
    for (QAction* a : w.commands->recentMenu()->actions()) {
      if (a->isSeparator()) continue;
      empty << a->text();
      enabled << a->isEnabled();
    }
    QCOMPARE(empty, (QStringList{QStringLiteral("(none)"), QStringLiteral("&Clear List")}));
    QCOMPARE(enabled, (QList<bool>{false, false}));
  }

  void locksHoldAcrossRollsAndShowTheirMark() {
    RecordingSink sink;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QScrollBar* cutoff = w.bar(synthid::FILTER_CUTOFF);
    QScrollBar* frequency = w.bar(synthid::OSC_FREQUENCY);
    QCOMPARE(lockPixels(w.panel, cutoff), 0);
    w.rightClick(w.panel->control(synthid::FILTER_CUTOFF + 500));  // its value text
    w.rightClick(frequency);
    w.rightClick(w.button(synthid::LENGTH_X2));
    w.rightClick(w.button(synthid::LENGTH_X2));  // twice: unlocked again
    QVERIFY(w.commands->isLockedControl(synthid::FILTER_CUTOFF));
    QVERIFY(w.commands->isLockedControl(synthid::FILTER_CUTOFF + 500));  // its text too
    QVERIFY(!w.commands->isLockedControl(synthid::LENGTH_X2));
    QVERIFY(lockPixels(w.panel, cutoff) > 20);
    QVERIFY(lockPixels(w.panel, frequency) > 20);
    QCOMPARE(w.commands->history().size(), 0u);  // a lock is no change of the patch

    const Patch& p = w.panel->patch();
    const int16_t cut = p.filter.cutoff;
    const int16_t freq = p.oscillators[0].frequency;
    uint64_t seed = 100;
    w.commands->seedSource = [&seed]() { return seed++; };
    w.commands->action(QStringLiteral("playRolls"))->setChecked(false);
    const char* ROLLS[] = {"random.coin", "random.explosion", "mutate",     "random.jump",
                           "random.any",  "mutate",           "random.hit", "random.powerup"};
    int otherChanges = 0;
    for (int i = 0; i < 24; ++i) {
      const PatchValues before = PatchValues::of(p);
      w.trigger(ROLLS[i % 8]);
      QCOMPARE(p.filter.cutoff, cut);
      QCOMPARE(p.oscillators[0].frequency, freq);
      QCOMPARE(w.value(synthid::FILTER_CUTOFF), int(cut));
      otherChanges += PatchValues::of(p) != before;
    }
    QCOMPARE(otherChanges, 24);
    QCOMPARE(w.commands->history().size(), 24u);  // each roll one step
    QCOMPARE(output_.plays, 0);
    w.commands->action(QStringLiteral("playRolls"))->setChecked(true);
    w.trigger("random.laser");
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Randomize Laser"));
    QCOMPARE(output_.plays, 1);
    QVERIFY(ini().contains(QStringLiteral("PLAY_ROLLS=1")));

    // The mark follows the page: osc 2's frequency is not locked, the filter stays.
    clickButton(w.button(synthid::OSC_PAGE_FIRST + 1));
    QVERIFY(!w.commands->isLockedControl(synthid::OSC_FREQUENCY));
    QCOMPARE(lockPixels(w.panel, frequency), 0);
    QVERIFY(lockPixels(w.panel, cutoff) > 20);
    w.trigger("clearLocks");
    QCOMPARE(lockPixels(w.panel, cutoff), 0);
  }

  // A screen reader hears a lock in the control's description, on the page it was set on only.
  void aLockIsInTheAccessibleDescription() {
    RecordingSink sink;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const auto description = [](QWidget* control) {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
      return face ? face->text(QAccessible::Description) : QString();
    };
    QScrollBar* frequency = w.bar(synthid::OSC_FREQUENCY);
    QAbstractButton* x2 = w.button(synthid::LENGTH_X2);
    const QString unlocked = description(frequency);
    QVERIFY(!unlocked.contains(QStringLiteral("locked")));
    w.rightClick(frequency);
    w.rightClick(x2);
    QVERIFY(unlocked.endsWith(QLatin1Char('.')));
    QCOMPARE(description(frequency), unlocked.chopped(1) + QStringLiteral(", locked"));
    QVERIFY2(description(x2).endsWith(QStringLiteral("ocked")), qPrintable(description(x2)));
    clickButton(w.button(synthid::OSC_PAGE_FIRST + 1));
    QCOMPARE(description(frequency), unlocked);
    w.trigger("clearLocks");
    QVERIFY(!description(x2).contains(QStringLiteral("ocked")));
  }

  // At 200 % the padlock grows with the controls, not only the outline around them (twice the
  // outline alone is about twice the pixels; the padlock's area adds the rest).
  void theLockMarkFollowsTheZoom() {
    RecordingSink sink;
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QScrollBar* cutoff = w.bar(synthid::FILTER_CUTOFF);
    QAbstractButton* x2 = w.button(synthid::LENGTH_X2);
    w.rightClick(cutoff);
    w.rightClick(x2);
    w.window.setZoom(100);
    const int bar = lockPixels(w.panel, cutoff), box = lockPixels(w.panel, x2);
    w.window.setZoom(200);
    QVERIFY(lockPixels(w.panel, cutoff) > 2 * bar + 40);
    QVERIFY(lockPixels(w.panel, x2) > 2 * box + 10);
  }

  void aRollOfDudsSaysSoAndUndoes() {
    RecordingSink sink;
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    const auto lastStatus = [&sink]() {
      for (auto e = sink.events.rbegin(); e != sink.events.rend(); ++e)
        if (e->rfind("status:", 0) == 0) return e->substr(7);
      return std::string();
    };
    w.commands->seedSource = []() { return 7; };
    QTest::keyClick(&w.window, Qt::Key_2, Qt::ControlModifier);  // Randomize Laser
    QCOMPARE(lastStatus(), std::string("Ready"));
    QCOMPARE(w.commands->history().size(), 1u);

    // Every oscillator muted and locked so: no draw can be heard.
    clickButton(w.button(synthid::MUTE));
    for (int page = synthid::OSC_PAGE_FIRST; page < synthid::OSC_PAGE_LFO; ++page) {
      clickButton(w.button(page));
      QVERIFY(w.button(synthid::MUTE)->isChecked());
      w.rightClick(w.button(synthid::MUTE));
    }
    const PatchValues before = PatchValues::of(w.panel->patch());
    const int plays = output_.plays;
    QTest::keyClick(&w.window, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(output_.plays, plays + 1);  // the last draw is kept, and played
    QCOMPARE(lastStatus(), "All " + std::to_string(MAX_DRAWS) + " draws silent or short");
    QVERIFY(PatchValues::of(w.panel->patch()) != before);
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Randomize Laser"));
    QTest::keyClick(&w.window, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(PatchValues::of(w.panel->patch()) == before);
  }

  // Started with a preset only named in the settings (USE_DEFAULT=0: not loaded), Save does not
  // write into that file: it is not the one this window shows. It asks for a name.
  void saveOfAPresetNamedAtStartUpAsksForAName() {
    const QString path = dir_.filePath(QStringLiteral("named.syn"));
    Patch named;
    named.filter.cutoff = 40;
    writePreset(path, named);
    const QByteArray before = fileBytes(path);
    QFile settings(dir_.filePath(QStringLiteral("MORVADEL.INI")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[Quenor]\nFIRST_TIME=1\nUSE_DEFAULT=0\nPATCH=" + path.toUtf8() + "\n");
    settings.close();
    qputenv("SDL_AUDIODRIVER", "dummy");
    Program program({});
    QVERIFY(program.start());
    QCOMPARE(QString::fromStdString(program.panel()->patch().presetPath), path);
    RecordingSink sink;  // answers the dialogs from here on: none chosen
    QVERIFY(QTest::qWaitForWindowActive(program.window()));
    QTest::keyClick(program.window(), Qt::Key_F5);
    QVERIFY(program.panel()->synth().soundMade);
    QTest::keyClick(program.window(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(sink.dialogs.size(), 1u);
    QCOMPARE(sink.dialogs.back().caption, std::string("Save Preset As"));
    QCOMPARE(fileBytes(path), before);
    // Neither that cancelled dialog nor a cancelled Load makes the file this window's.
    clickButton(program.panel()->controls().find<QAbstractButton>(synthid::PRESET_LOAD));
    QCOMPARE(sink.dialogs.size(), 2u);
    QTest::keyClick(program.window(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(sink.dialogs.size(), 3u);
    QCOMPARE(sink.dialogs.back().caption, std::string("Save Preset As"));
    QCOMPARE(fileBytes(path), before);
    QVERIFY(recentPresets().empty());
  }

  // A Save As that could not write onto an existing file leaves that file alone: it is not
  // offered under Open Recent, and Save asks for a name again instead of writing into it.
  void aFailedSaveAsAdoptsNoFile() {
    RecordingSink sink;
    Window w;
    const QString locked = dir_.filePath(QStringLiteral("locked.syn"));
    writePreset(locked, Patch());
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = fileBytes(locked);
    clearRecentPresets();
    clickScrollBar(w.bar(synthid::FILTER_CUTOFF), QStyle::SC_ScrollBarAddPage);
    w.trigger("make");
    sink.fileAnswers = {FileDialogResult{locked.toStdString(), 0}};
    w.trigger("saveAs");
    QCOMPARE(sink.dialogs.size(), 1u);
    QVERIFY2(sink.boxLines().size() == 1 && sink.boxLines()[0].rfind("Error|", 0) == 0,
             sink.boxLines().empty() ? "no box" : sink.boxLines()[0].c_str());
    QVERIFY(recentPresets().empty());
    emit w.commands->recentMenu()->aboutToShow();
    for (QAction* a : w.commands->recentMenu()->actions())
      QVERIFY2(!a->text().contains(QStringLiteral("locked.syn")), qPrintable(a->text()));
    w.trigger("save");
    QCOMPARE(sink.dialogs.size(), 2u);
    QCOMPARE(sink.dialogs.back().caption, std::string("Save Preset As"));
    QCOMPARE(fileBytes(locked), before);
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }

  // A Save As that wrote its file feeds Open Recent, and Save then writes that file again.
  void aSaveAsFeedsOpenRecent() {
    RecordingSink sink;
    Window w;
    clearRecentPresets();
    const QString path = dir_.filePath(QStringLiteral("saved as.syn"));
    QFile::remove(path);
    clickScrollBar(w.bar(synthid::FILTER_CUTOFF), QStyle::SC_ScrollBarAddPage);
    w.trigger("make");
    sink.fileAnswers = {FileDialogResult{path.toStdString(), 0}};
    w.trigger("saveAs");
    QCOMPARE(sink.dialogs.size(), 1u);
    QVERIFY(QFile::exists(path));
    QCOMPARE(recentPresets(), std::vector<std::string>{path.toStdString()});
    clickScrollBar(w.bar(synthid::FILTER_CUTOFF), QStyle::SC_ScrollBarAddLine);
    w.trigger("make");
    w.trigger("save");
    QCOMPARE(sink.dialogs.size(), 1u);
    const std::vector<uint8_t> expected = encodePreset(w.panel->patch());
    QCOMPARE(fileBytes(path), QByteArray(reinterpret_cast<const char*>(expected.data()),
                                         static_cast<qsizetype>(expected.size())));
  }

  // Load.. on a patch nobody has edited: a cancelled dialog leaves it unedited and adds no step.
  void loadOnAnUneditedPatchLeavesItUnedited() {
    RecordingSink sink;
    Window w;
    QCOMPARE(w.panel->patch().unsavedChanges, int16_t{0});
    clickButton(w.button(synthid::PRESET_LOAD));
    QCOMPARE(sink.dialogs.size(), 1u);
    QCOMPARE(w.panel->patch().unsavedChanges, int16_t{0});
    QVERIFY(!w.commands->history().canUndo());
  }

  void shortcutsReachTheirCommands() {
    RecordingSink sink;
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // Play after Make is on for a fresh settings file: Make is heard as a roll is.
    QCOMPARE(w.commands->action(QStringLiteral("playAfterMake"))->isChecked(), true);
    w.commands->action(QStringLiteral("playAfterMake"))->setChecked(false);
    // Test before any Make: the panel's refusal, through Space.
    QTest::keyClick(&w.window, Qt::Key_Space);
    QCOMPARE(sink.boxLines().back(),
             std::string("Can't play|You must first generate a sound with the MAKE button"));
    QTest::keyClick(&w.window, Qt::Key_F5);  // Make
    QVERIFY(w.panel->synth().soundMade);
    QCOMPARE(output_.plays, 0);  // Play after Make is off
    w.commands->action(QStringLiteral("makeOnChange"))->setChecked(false);
    // A click on a check box or a button leaves the focus where it was: Space then plays.
    for (int id : {synthid::STEREO, synthid::LENGTH_X2}) {
      QAbstractButton* clicked = w.button(id);
      clickButton(clicked);
      QVERIFY(!clicked->hasFocus());
      const bool checked = clicked->isChecked();
      const int plays = output_.plays;
      QTest::keyClick(&w.window, Qt::Key_Space);
      QCOMPARE(output_.plays, plays + 1);
      QCOMPARE(clicked->isChecked(), checked);
    }
    QTest::keyClick(&w.window, Qt::Key_F5);  // the clicks changed the sound
    // Reached by Tab, a check box takes Space itself and toggles, as everywhere else.
    for (int id : {synthid::STEREO, synthid::LENGTH_X2}) {
      QAbstractButton* focused = w.button(id);
      focused->setFocus(Qt::TabFocusReason);
      QVERIFY(QTest::qWaitFor([focused]() { return focused->hasFocus(); }));
      const bool checked = focused->isChecked();
      const int plays = output_.plays;
      QTest::keyClick(focused, Qt::Key_Space);
      QCOMPARE(output_.plays, plays);
      QCOMPARE(focused->isChecked(), !checked);
      QCOMPARE(w.panel->patch().unsavedChanges, int16_t{1});
    }
    w.panel->setFocus();
    QVERIFY(sink.dialogs.empty());
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      const char* caption;
    } dialogs[] = {{Qt::Key_O, Qt::ControlModifier, "Load Preset"},
                   {Qt::Key_S, Qt::ControlModifier, "Save Preset As"},
                   {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "Save Preset As"},
                   {Qt::Key_E, Qt::ControlModifier, "Save Output As"}};
    for (const auto& d : dialogs) {
      const std::size_t before = sink.dialogs.size();
      QTest::keyClick(&w.window, d.key, d.modifiers);
      QCOMPARE(sink.dialogs.size(), before + 1);
      QCOMPARE(QString::fromStdString(sink.dialogs.back().caption), QString::fromLatin1(d.caption));
    }
    // Undo and redo by their keys.
    clickScrollBar(w.bar(synthid::FILTER_EMPHASIS), QStyle::SC_ScrollBarAddLine);
    QCOMPARE(w.value(synthid::FILTER_EMPHASIS), 1);
    QTest::keyClick(&w.window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.value(synthid::FILTER_EMPHASIS), 0);
    QTest::keyClick(&w.window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.value(synthid::FILTER_EMPHASIS), 1);
    QTest::keyClick(&w.window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&w.window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.value(synthid::FILTER_EMPHASIS), 1);
    // Play after Make: kept in the settings, and then Make plays.
    w.commands->action(QStringLiteral("playAfterMake"))->setChecked(true);
    QVERIFY(ini().contains(QStringLiteral("PLAY_AFTER_MAKE=1")));
    const int plays = output_.plays;
    QTest::keyClick(&w.window, Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(output_.plays, plays + 1);
    // Quit closes through the window's closing question.
    int asked = 0;
    w.window.setCloseRequest([&asked]() {
      ++asked;
      return false;
    });
    QTest::keyClick(&w.window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(asked, 1);
    QVERIFY(w.window.isVisible());
    w.window.setCloseRequest(nullptr);
  }

  void filesDroppedOnTheWindow() {
    RecordingSink sink;
    Window w;
    QWidget* frame = w.panel->control(50);
    const QPoint onOscillators = frame->mapTo(&w.window, frame->rect().center());
    const QPoint onFilter = w.bar(synthid::FILTER_CUTOFF)->mapTo(&w.window, QPoint(2, 2));
    const QString sound = dir_.filePath(QStringLiteral("drum.wav"));
    const auto drop = [&w](const QString& path, QPoint at) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(path)});
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&w.window, &enter);
      if (!enter.isAccepted()) return false;
      QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&w.window, &event);
      QCoreApplication::processEvents();
      return event.isAccepted();
    };
    QVERIFY(!drop(sound, onFilter));  // a sound only on the oscillator area
    QVERIFY(!drop(dir_.filePath(QStringLiteral("notes.txt")), onOscillators));
    // A File oscillator holds 199 bytes of path: a longer one is not offered as droppable.
    const QString folder = dir_.path() + QLatin1Char('/');
    const QString longest =
        folder + QString(199 - folder.size() - 4, QLatin1Char('x')) + QStringLiteral(".wav");
    QCOMPARE(longest.toStdString().size(), std::size_t{199});
    QVERIFY(!drop(folder + QLatin1Char('y') + longest.mid(folder.size()), onOscillators));
    {  // several files at once: none of them
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(sound), QUrl::fromLocalFile(sound)});
      QDragEnterEvent enter(onOscillators, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&w.window, &enter);
      QVERIFY(!enter.isAccepted());
    }
    QVERIFY(drop(longest, onOscillators));
    QCOMPARE(w.panel->patch().oscillators[0].path(), longest.toStdString());
    w.trigger("undo");
    QVERIFY(drop(sound, onOscillators));
    QCOMPARE(w.panel->shownWaveform(), synthid::WAVE_FILE);
    QVERIFY(w.button(synthid::WAVE_FILE)->isChecked());
    QVERIFY(w.panel->control(synthid::CHOOSE)->isEnabled());
    QCOMPARE(w.panel->patch().oscillators[0].path(), sound.toStdString());
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Osc 1 Sound File"));
    QVERIFY(w.panel->patch().unsavedChanges);
    w.trigger("undo");
    QCOMPARE(w.panel->shownWaveform(), synthid::WAVE_SAW);
    QCOMPARE(w.panel->patch().oscillators[0].path(), std::string("NA"));
    QVERIFY(!w.panel->patch().unsavedChanges);  // undone back to the start: nothing to save
    clickButton(w.button(synthid::LENGTH_X2));

    Patch other;
    other.filter.emphasis = 99;
    const QString preset = dir_.filePath(QStringLiteral("dropped.SYN"));
    writePreset(preset, other);
    sink.boxAnswers = {box::ID_NO};
    QVERIFY(drop(preset, onFilter));  // anywhere
    QCOMPARE(sink.boxLines().back(), std::string("Question|There are unsaved changes. Save now?"));
    QCOMPARE(w.value(synthid::FILTER_EMPHASIS), 99);
    QCOMPARE(w.undoText(), QStringLiteral("&Undo Load Preset"));
  }
};

QTEST_MAIN(WindowCommandsTest)
#include "window_commands_test.moc"
