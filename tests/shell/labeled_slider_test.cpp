// The labeled sliders on real scroll bars: texts, page steps and thumb positions of the three
// kinds, change marks on user moves only, and the text while the thumb is dragged.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "patch/patch.h"
#include "shell/dialogs/dialog_builder.h"
#include "shell/dialogs/labeled_slider.h"
#include "tests/shell/support/widget_driver.h"

using quenor::Patch;
using quenor::testing::clickScrollBar;
using quenor::testing::ThumbDrag;
using quenor::ui::LabeledSlider;
using Kind = quenor::ui::LabeledSlider::Kind;

// Lets QTest carry a Kind as a column type in the data tables and hand it back through QFETCH. The
// macro has to stand at global scope.
Q_DECLARE_METATYPE(LabeledSlider::Kind)

namespace {

// One scroll bar and its value text on a form, sized like the panel's.
struct SliderForm {
  // dialogBar: the dialogs' own scroll bar, whose wheel follows the value.
  SliderForm(Kind kind, Qt::Orientation orientation, int16_t start, int16_t end, const char* unit,
             bool dialogBar = false) {
    // The form is the parent and owns the bar and the label, so neither is deleted by hand.
    bar = dialogBar ? new quenor::ui::DialogScrollBar(orientation, &form)
                    : new QScrollBar(orientation, &form);
    text = new QLabel(QStringLiteral("00"), &form);
    bar->setGeometry(orientation == Qt::Horizontal ? QRect(0, 0, 150, 15) : QRect(0, 0, 15, 150));
    text->setGeometry(0, 160, 80, 15);
    form.resize(200, 200);
    // Shown before any test clicks, so that the parts of the scroll bar have their real places.
    form.show();
    // noteSlider() sets its own range, so for Kind::Note the start, end and unit given to this
    // constructor are ignored.
    slider = kind == Kind::Note
                 ? LabeledSlider::noteSlider(bar, text, &patch)
                 : std::make_unique<LabeledSlider>(kind, bar, text, start, end, unit, &patch);
  }
  // True only when both fields are 1. The tests that expect no mark at all therefore compare the
  // two fields separately rather than rely on !marked().
  bool marked() const { return patch.unsavedChanges == 1 && patch.changedSinceMake == 1; }

  // The order of the members matters. They are destroyed from the last to the first, so the slider
  // goes while the bar, the label and the patch it was given still exist.
  Patch patch;
  QWidget form;
  QScrollBar* bar;
  QLabel* text;
  std::unique_ptr<LabeledSlider> slider;
};

}  // namespace

// A slot ending in _data fills the rows for the slot of the same name, which then runs once per
// row. Each run builds its own SliderForm, so no value or mark passes from one row to the next.
class LabeledSliderTest : public QObject {
  Q_OBJECT

 private slots:
  void pageStepRule_data();
  void pageStepRule();
  void textsAndThumbs_data();
  void textsAndThumbs();
  void noteNames_data();
  void noteNames();
  void notePageMovesAnOctave();
  void setValueNeverMarks();
  void arrowAtTheEndMarks_data();
  void arrowAtTheEndMarks();
  void harmonicNeverMarks();
  void verticalTopArrowRaisesTheValue();
  void dragRewritesTheTextWhileMoving();
  void outOfRangeShowsTheValueWithTheThumbAtTheNearerEnd();
  void shiftAndCtrlWheelMoveOneAndTenUnits();
  void shiftAndCtrlDragMoveOneAndTenUnitsAPixel();
  void screenReaderHearsTheShownValueAndUnit();
  void screenReaderSetIsAUserMove();
};

namespace {

// One notch away from the user: Qt counts the wheel in eighths of a degree, and 120 is the usual
// 15 degree step. The event goes straight to the bar, so neither focus nor the real pointer plays
// a part.
void wheelUp(QScrollBar* bar, Qt::KeyboardModifiers modifiers) {
  const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
  QWheelEvent tick(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, modifiers,
                   Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(bar, &tick);
}

// Follows Qt's convention for mouse events: a move names no button of its own but reports the left
// one as held, and a release names the left button while none is held any more. Unlike ThumbDrag
// as used below, it lets the modifiers change from one move to the next.
void mouse(QScrollBar* bar, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, bar->mapToGlobal(at), button, held, modifiers);
  QCoreApplication::sendEvent(bar, &event);
}

}  // namespace

// No single formula covers these rows. Spans 15, 98, 99 and 257 give a whole tenth (257 / 10 =
// 25), 127, 128 and 254 to 256 give 16, and 0, 200, 1000, 2000 and 4800 give 50. The neighbours
// 256 and 257 pin down where 16 stops.
void LabeledSliderTest::pageStepRule_data() {
  QTest::addColumn<int>("span");
  QTest::addColumn<int>("page");
  // The list type is spelled out because a range-for cannot deduce it from nested braces.
  for (auto [span, page] : std::initializer_list<std::pair<int, int>>{{98, 9},
                                                                      {99, 9},
                                                                      {127, 16},
                                                                      {128, 16},
                                                                      {254, 16},
                                                                      {255, 16},
                                                                      {256, 16},
                                                                      {1000, 50},
                                                                      {2000, 50},
                                                                      {4800, 50},
                                                                      {0, 50},
                                                                      {200, 50},
                                                                      {257, 25},
                                                                      {15, 1}})
    QTest::addRow("span %d", span) << span << page;
}

void LabeledSliderTest::pageStepRule() {
  QFETCH(int, span);
  QFETCH(int, page);
  QCOMPARE(LabeledSlider::pageStepFor(span), page);
  // And on a real bar.
  SliderForm f(Kind::Parameter, Qt::Horizontal, 0, static_cast<int16_t>(span), "");
  QCOMPARE(f.bar->pageStep(), page);
  // The bar counts from 0 whatever the value range is, so its maximum is end minus start, here the
  // span itself.
  QCOMPARE(f.bar->maximum(), span);
}

// The thumb column follows from the range. A horizontal bar stands at value - start, so 0 in
// -500..500 gives 500; a vertical one has its highest value at the top and stands at end - value,
// so 500 in 0..2000 gives 1500. Parameter texts have a sign, four digits, a blank and the unit,
// and the blank stays when the unit is empty.
void LabeledSliderTest::textsAndThumbs_data() {
  QTest::addColumn<Kind>("kind");
  QTest::addColumn<Qt::Orientation>("orientation");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  QTest::addColumn<QString>("unit");
  QTest::addColumn<QString>("created");  // text right after creation
  QTest::addColumn<int>("setTo");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("thumb");
  QTest::addColumn<int>("page");

  const auto H = Qt::Horizontal, V = Qt::Vertical;
  QTest::newRow("lfo depth at creation and 0") << Kind::Parameter << H << -500 << 500 << ""
                                               << "-0500 " << 0 << "+0000 " << 500 << 50;
  QTest::newRow("frequency at its right end") << Kind::Parameter << H << -2400 << 2400 << "khz"
                                              << "-2400 khz" << 2400 << "+2400 khz" << 4800 << 50;
  QTest::newRow("pulse width at its left end") << Kind::Parameter << H << 1 << 99 << "%"
                                               << "+0001 %" << 1 << "+0001 %" << 0 << 9;
  QTest::newRow("stage time at the top") << Kind::Parameter << V << 0 << 2000 << ""
                                         << "+0000 " << 2000 << "+2000 " << 0 << 50;
  QTest::newRow("stage time at the bottom") << Kind::Parameter << V << 0 << 2000 << ""
                                            << "+0000 " << 0 << "+0000 " << 2000 << 50;
  QTest::newRow("stage time 500") << Kind::Parameter << V << 0 << 2000 << ""
                                  << "+0000 " << 500 << "+0500 " << 1500 << 50;
  // The harmonic rows expect "00" after creation, the text SliderForm itself put on the label; the
  // signed two-digit form appears with the first setValue().
  QTest::newRow("harmonic at the top") << Kind::Harmonic << V << 0 << 99 << ""
                                       << "00" << 99 << "+99 " << 0 << 9;
  QTest::newRow("harmonic at the bottom") << Kind::Harmonic << V << 0 << 99 << ""
                                          << "00" << 0 << "+00 " << 99 << 9;
  QTest::newRow("level 128") << Kind::Parameter << V << 0 << 255 << ""
                             << "+0000 " << 128 << "+0128 " << 127 << 16;
  QTest::newRow("low/high -128") << Kind::Parameter << H << -128 << 128 << ""
                                 << "-0128 " << -128 << "-0128 " << 0 << 16;
  // A note's page is 12 semitones and does not come from the span rule, by which a tenth of 96
  // would be 9.
  QTest::newRow("note C4") << Kind::Note << H << 0 << 96 << ""
                           << "C 0" << 48 << "C 4" << 48 << 12;
}

void LabeledSliderTest::textsAndThumbs() {
  QFETCH(Kind, kind);
  QFETCH(Qt::Orientation, orientation);
  QFETCH(int, start);
  QFETCH(int, end);
  QFETCH(QString, unit);
  QFETCH(QString, created);
  QFETCH(int, setTo);
  QFETCH(QString, shown);
  QFETCH(int, thumb);
  QFETCH(int, page);

  // The unit's bytes are a temporary that ends with this declaration, yet the unit must still
  // appear after setValue() below. The slider cannot rely on this pointer after its construction.
  SliderForm f(kind, orientation, static_cast<int16_t>(start), static_cast<int16_t>(end),
               unit.toLatin1().constData());
  QCOMPARE(f.text->text(), created);
  QCOMPARE(f.bar->pageStep(), page);
  f.slider->setValue(setTo);
  QCOMPARE(f.text->text(), shown);
  QCOMPARE(f.bar->value(), thumb);
  QCOMPARE(int(f.slider->value()), setTo);
}

// Position / 12 is the octave and the remainder the semitone: 58 is 4 * 12 + 10, so "A#4". A
// natural gets a blank in place of the sharp, which keeps the octave in the same column.
void LabeledSliderTest::noteNames_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("text");
  QTest::newRow("0") << 0 << "C 0";
  QTest::newRow("25") << 25 << "C#2";
  QTest::newRow("95") << 95 << "B 7";
  QTest::newRow("96") << 96 << "C 8";
  QTest::newRow("58") << 58 << "A#4";
}

void LabeledSliderTest::noteNames() {
  QFETCH(int, position);
  QFETCH(QString, text);
  SliderForm f(Kind::Note, Qt::Horizontal, 0, 96, "");
  f.slider->setValue(position);
  QCOMPARE(f.text->text(), text);
  QCOMPARE(f.bar->value(), position);
}

// From 25 one page up is 37 (C#3), and two pages down from there is 13 (C#1), so the note name
// stays while the octave changes.
void LabeledSliderTest::notePageMovesAnOctave() {
  SliderForm f(Kind::Note, Qt::Horizontal, 0, 96, "");
  f.slider->setValue(25);
  clickScrollBar(f.bar, QStyle::SC_ScrollBarAddPage);
  QCOMPARE(int(f.slider->value()), 37);
  QCOMPARE(f.text->text(), QStringLiteral("C#3"));
  clickScrollBar(f.bar, QStyle::SC_ScrollBarSubPage);
  clickScrollBar(f.bar, QStyle::SC_ScrollBarSubPage);
  QCOMPARE(int(f.slider->value()), 13);
  QCOMPARE(f.text->text(), QStringLiteral("C#1"));
  QVERIFY(f.marked());
}

void LabeledSliderTest::setValueNeverMarks() {
  SliderForm parameter(Kind::Parameter, Qt::Horizontal, -500, 500, "");
  SliderForm note(Kind::Note, Qt::Horizontal, 0, 96, "");
  // Covers both ends of the parameter range, values inside it and one far beyond either slider's
  // range: even where the thumb has to stop at an end, a value set by the program must not count
  // as an edit.
  for (int v : {-500, 0, 123, 500, 9999}) {
    parameter.slider->setValue(v);
    note.slider->setValue(v);
  }
  QCOMPARE(int(parameter.patch.unsavedChanges), 0);
  QCOMPARE(int(parameter.patch.changedSinceMake), 0);
  QCOMPARE(int(note.patch.unsavedChanges), 0);
  QCOMPARE(int(note.patch.changedSinceMake), 0);
}

// At the end of the range an arrow leaves the position as it is, and Qt then emits no
// valueChanged(). These rows hold the rule that the user's action marks the patch, not a change of
// value.
void LabeledSliderTest::arrowAtTheEndMarks_data() {
  QTest::addColumn<Kind>("kind");
  QTest::addColumn<Qt::Orientation>("orientation");
  QTest::addColumn<int>("end");
  QTest::newRow("parameter, right arrow at the right end")
      << Kind::Parameter << Qt::Horizontal << 500;
  QTest::newRow("vertical parameter, up arrow at the top")
      << Kind::Parameter << Qt::Vertical << 2000;
  QTest::newRow("note, right arrow at C8") << Kind::Note << Qt::Horizontal << 96;
}

void LabeledSliderTest::arrowAtTheEndMarks() {
  QFETCH(Kind, kind);
  QFETCH(Qt::Orientation, orientation);
  QFETCH(int, end);
  SliderForm f(kind, orientation, 0, static_cast<int16_t>(end), "");
  f.slider->setValue(end);
  const QString before = f.text->text();
  // Makes sure the preparation left no mark, so the one found at the end can only come from the
  // click.
  QVERIFY(!f.marked());
  // The arrow towards the highest value: right on a horizontal bar, the top on a vertical one.
  clickScrollBar(f.bar, orientation == Qt::Horizontal ? QStyle::SC_ScrollBarAddLine
                                                      : QStyle::SC_ScrollBarSubLine);
  QCOMPARE(int(f.slider->value()), end);
  QCOMPARE(f.text->text(), before);
  QVERIFY(f.marked());
}

// Up one line from 10 gives 11. One page down takes off 9, the page of a span of 99, which leaves
// 2. Both are real user moves, yet neither field of the patch may change.
void LabeledSliderTest::harmonicNeverMarks() {
  SliderForm f(Kind::Harmonic, Qt::Vertical, 0, 99, "");
  f.slider->setValue(10);
  clickScrollBar(f.bar, QStyle::SC_ScrollBarSubLine);
  QCOMPARE(int(f.slider->value()), 11);
  QCOMPARE(f.text->text(), QStringLiteral("+11 "));
  clickScrollBar(f.bar, QStyle::SC_ScrollBarAddPage);
  QCOMPARE(int(f.slider->value()), 2);
  QCOMPARE(int(f.patch.unsavedChanges), 0);
  QCOMPARE(int(f.patch.changedSinceMake), 0);
}

// The top arrow lowers the bar's position, from 155 to 154, and thereby raises the value from 100
// to 101. Two clicks on the lower arrow then lead to 99.
void LabeledSliderTest::verticalTopArrowRaisesTheValue() {
  SliderForm f(Kind::Parameter, Qt::Vertical, 0, 255, "");
  f.slider->setValue(100);
  clickScrollBar(f.bar, QStyle::SC_ScrollBarSubLine);
  QCOMPARE(int(f.slider->value()), 101);
  QCOMPARE(f.text->text(), QStringLiteral("+0101 "));
  clickScrollBar(f.bar, QStyle::SC_ScrollBarAddLine);
  clickScrollBar(f.bar, QStyle::SC_ScrollBarAddLine);
  QCOMPARE(int(f.slider->value()), 99);
  QVERIFY(f.marked());
}

void LabeledSliderTest::dragRewritesTheTextWhileMoving() {
  SliderForm f(Kind::Parameter, Qt::Horizontal, -2400, 2400, "khz");
  // Puts the thumb in the middle of its track, so three moves of 10 pixels have room on the right.
  f.slider->setValue(0);
  ThumbDrag drag(f.bar);
  QStringList seen;
  for (int step = 0; step < 3; ++step) {
    drag.moveBy(10);
    seen << f.text->text();
  }
  // Every move while the button is held shows a new, larger value.
  QCOMPARE(seen.size(), 3);
  // Only the growth is checked, not exact values: how many units a pixel stands for depends on the
  // style's thumb and arrow sizes.
  QVERIFY(seen[0] != QStringLiteral("+0000 khz"));
  QVERIFY(seen[0] != seen[1] && seen[1] != seen[2]);
  QVERIFY(f.slider->value() > 0);
  QVERIFY(f.marked());
  const int whileHeld = f.slider->value();
  drag.release();
  // Letting go must not set the value again or round it to another position.
  QCOMPARE(int(f.slider->value()), whileHeld);
}

// A value beyond the range (a preset's): the thumb at the nearer end, the text, the value and the
// screen reader's value the value itself; the user's next move gives an in-range value again.
// The designer's sliders take the nearer end.
void LabeledSliderTest::outOfRangeShowsTheValueWithTheThumbAtTheNearerEnd() {
  SliderForm h(Kind::Parameter, Qt::Horizontal, -500, 500, "");
  h.slider->setValue(5000);
  // value() has to remember 5000 itself, because the bar cannot hold more than its maximum of
  // 1000, which stands for 500.
  QCOMPARE(h.slider->value(), 5000);
  QCOMPARE(h.bar->value(), h.bar->maximum());
  QCOMPARE(h.text->text(), QStringLiteral("+5000 "));
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(h.bar);
  QCOMPARE(face->valueInterface()->currentValue().toInt(), 5000);
  // The reader's text lacks the trailing blank that the label keeps for an empty unit.
  QCOMPARE(face->text(QAccessible::Value), QStringLiteral("+5000"));
  QVERIFY(!h.marked());
  h.slider->setValue(-32768);
  QCOMPARE(h.slider->value(), -32768);
  QCOMPARE(h.bar->value(), h.bar->minimum());
  // Acts as the user's arrow. The step starts from the thumb and not from the remembered value:
  // position 0 becomes 1, which is -500 + 1 = -499.
  h.bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QCOMPARE(h.slider->value(), -499);
  // A value set on the user's behalf is limited to the range, so 900 becomes 500, whereas
  // setValue() keeps what it is given.
  h.slider->setUserValue(900);
  QCOMPARE(h.slider->value(), 500);

  SliderForm vertical(Kind::Parameter, Qt::Vertical, 0, 255, "");
  vertical.slider->setValue(300);
  QCOMPARE(vertical.bar->value(), 0);  // the top
  QCOMPARE(vertical.text->text(), QStringLiteral("+0300 "));

  SliderForm note(Kind::Note, Qt::Horizontal, 0, 96, "");
  // 100 is 8 * 12 + 4, so the name goes on past the last position as "E 8" while the thumb stays
  // at 96.
  note.slider->setValue(100);
  QCOMPARE(note.bar->value(), 96);
  QCOMPARE(note.text->text(), QStringLiteral("E 8"));
  note.slider->setValue(-1);
  // Below zero the octave has to round down: -1 is -1 * 12 + 11, hence B of octave -1. Plain C++
  // division would give octave 0 and a negative semitone.
  QCOMPARE(note.text->text(), QStringLiteral("B -1"));

  // A harmonic is the exception: setValue() limits the value itself, so 300 is stored as 99 and -5
  // as 0.
  SliderForm v(Kind::Harmonic, Qt::Vertical, 0, 99, "");
  v.slider->setValue(300);
  QCOMPARE(int(v.slider->value()), 99);
  QCOMPARE(v.bar->value(), 0);
  v.slider->setValue(-5);
  QCOMPARE(int(v.slider->value()), 0);
  QCOMPARE(v.text->text(), QStringLiteral("+00 "));
}

void LabeledSliderTest::shiftAndCtrlWheelMoveOneAndTenUnits() {
  // The last argument picks the dialogs' own scroll bar, since the wheel steps are tested on that
  // class.
  SliderForm h(Kind::Parameter, Qt::Horizontal, -2400, 2400, "khz", true);
  h.slider->setValue(0);
  wheelUp(h.bar, Qt::ShiftModifier);
  QCOMPARE(int(h.slider->value()), 1);
  QVERIFY(h.marked());
  // The steps add up: 1 from Shift, then 10 from Ctrl, makes 11.
  wheelUp(h.bar, Qt::ControlModifier);
  QCOMPARE(int(h.slider->value()), 11);
  // A vertical bar raises its value by the same units.
  SliderForm v(Kind::Parameter, Qt::Vertical, 0, 2000, "", true);
  v.slider->setValue(100);
  wheelUp(v.bar, Qt::ShiftModifier);
  QCOMPARE(int(v.slider->value()), 101);
  wheelUp(v.bar, Qt::ControlModifier);
  QCOMPARE(int(v.slider->value()), 111);
}

// Here the bar is a plain QScrollBar, so the fine drag must work without the dialogs' own class.
void LabeledSliderTest::shiftAndCtrlDragMoveOneAndTenUnitsAPixel() {
  SliderForm f(Kind::Parameter, Qt::Horizontal, -2400, 2400, "khz");
  f.slider->setValue(0);
  const QPoint thumb = quenor::testing::scrollBarPart(f.bar, QStyle::SC_ScrollBarSlider).center();
  mouse(f.bar, QEvent::MouseButtonPress, thumb, Qt::NoModifier);
  // Without a grabbed thumb the moves below would not be a drag, so this is checked first.
  QVERIFY(f.bar->isSliderDown());
  mouse(f.bar, QEvent::MouseMove, thumb + QPoint(1, 0), Qt::ShiftModifier);  // where Shift began
  mouse(f.bar, QEvent::MouseMove, thumb + QPoint(6, 0), Qt::ShiftModifier);
  // The first move with Shift only sets the origin at +1; from there to +6 is 5 pixels at one unit
  // each.
  QCOMPARE(int(f.slider->value()), 5);
  QCOMPARE(f.text->text(), QStringLiteral("+0005 khz"));
  // Changing the modifier sets a new origin at +7 and keeps the value of 5. Going back to +4 is -3
  // pixels at ten units each, so 5 - 30 = -25.
  mouse(f.bar, QEvent::MouseMove, thumb + QPoint(7, 0), Qt::ControlModifier);
  mouse(f.bar, QEvent::MouseMove, thumb + QPoint(4, 0), Qt::ControlModifier);
  QCOMPARE(int(f.slider->value()), -25);
  mouse(f.bar, QEvent::MouseButtonRelease, thumb + QPoint(4, 0), Qt::ControlModifier);
  // The release must not snap the value to where an ordinary drag would have put the thumb.
  QCOMPARE(int(f.slider->value()), -25);
  QVERIFY(f.marked());
}

void LabeledSliderTest::screenReaderHearsTheShownValueAndUnit() {
  SliderForm h(Kind::Parameter, Qt::Horizontal, -2400, 2400, "khz");
  h.slider->setValue(0);
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(h.bar);
  QVERIFY(face && face->valueInterface());
  QCOMPARE(face->role(), QAccessible::Slider);
  QCOMPARE(face->valueInterface()->currentValue().toInt(), 0);  // the bar stands at 2400
  QCOMPARE(face->valueInterface()->minimumValue().toInt(), -2400);
  // The limits are in units of the value too, although the bar itself runs from 0 to 4800.
  QCOMPARE(face->valueInterface()->maximumValue().toInt(), 2400);
  QCOMPARE(face->text(QAccessible::Value), QStringLiteral("+0000 khz"));
  QVERIFY(face->text(QAccessible::Description).contains(QStringLiteral("khz")));
  // On a vertical bar the top is the highest value; the reader hears the value, not the position.
  SliderForm v(Kind::Harmonic, Qt::Vertical, 0, 99, "");
  v.slider->setValue(30);
  QAccessibleInterface* vertical = QAccessible::queryAccessibleInterface(v.bar);
  QCOMPARE(vertical->valueInterface()->currentValue().toInt(), 30);
  // 99 - 30 = 69 is the position the reader must not be told.
  QCOMPARE(v.bar->value(), 69);
}

void LabeledSliderTest::screenReaderSetIsAUserMove() {
  SliderForm f(Kind::Parameter, Qt::Vertical, 0, 255, "");
  f.slider->setValue(10);
  // Connected after the preparing setValue(), so it counts only what the screen reader causes.
  // Exactly one signal is expected, although the set changes the value, the text and the thumb.
  QSignalSpy moved(f.slider.get(), &LabeledSlider::userMoved);
  QAccessible::queryAccessibleInterface(f.bar)->valueInterface()->setCurrentValue(120);
  QCOMPARE(int(f.slider->value()), 120);
  QCOMPARE(f.text->text(), QStringLiteral("+0120 "));
  QCOMPARE(moved.size(), 1);
  QVERIFY(f.marked());
}

QTEST_MAIN(LabeledSliderTest)
#include "labeled_slider_test.moc"
