// A scroll bar paired with the static text that shows its value: a signed number with a unit, or
// a note name and octave. The slider keeps the value itself, rewrites the text on every move of
// the thumb (dragging included) and marks the Patch changed when the user moves it; a value the
// program sets never counts as a change.
//
// For fine settings, Shift held while dragging or turning the wheel moves the value one unit a
// pixel or a tick, Ctrl ten units; the thumb carries a mark at its middle so that its position
// can be read. A screen reader hears the value the text shows (not the bar's position), the unit
// in the description, and a value it sets counts as the user's own move.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QMouseEvent;
class QScrollBar;
class QWheelEvent;

namespace quenor {
class Patch;
}

namespace quenor::ui {

class LabeledSlider : public QObject {
  Q_OBJECT

 public:
  enum class Kind {
    Parameter,  // the panel's sliders, either orientation: "%+05d %s", marks changes
    Harmonic,   // the designer's vertical sliders: "%+03d %s", never marks changes
    Note,       // the base note, horizontal, 0 ... 96: "C#2", marks changes
  };

  // bar: the form's scroll bar (not owned); valueText: the form's text whose id is the bar's
  // id + 500 (not owned, may be null); patch: what a user move marks changed (may be null).
  // The bar's range becomes 0 ... end - start.
  LabeledSlider(Kind kind, QScrollBar* bar, QLabel* valueText, int16_t start, int16_t end,
                std::string unit, Patch* patch);
  // The note slider: range 0 ... 96, page step 12, no unit.
  static std::unique_ptr<LabeledSlider> noteSlider(QScrollBar* bar, QLabel* valueText,
                                                   Patch* patch);

  // Puts the thumb at the value (horizontal: v - start; vertical: end - v, so the top is the
  // highest value), clamped to the bar, and shows it. Marks nothing. The panel's sliders show a
  // value beyond their range as it is (a preset's pre-gain of 400: the thumb at the right end,
  // the text and the screen reader's value 400); the designer's take the nearer end.
  void setValue(int value);
  // A value the user typed: clamped to the range, set as setValue does, then marked and
  // announced (userMoved) as a move of the thumb would be.
  void setUserValue(int value);
  // The value shown: the thumb's, or the one set beyond the range.
  int value() const { return value_; }

  // Page step for a span end - start: 16 for the byte-sized spans 127, 128, 254, 255 and 256,
  // 50 for a multiple of 100, else a tenth of the span.
  static int pageStepFor(int span);

  Kind kind() const { return kind_; }
  QScrollBar* bar() const { return bar_; }
  QString text() const { return text_; }
  int16_t start() const { return start_; }
  int16_t end() const { return end_; }

  // The note's name for a position: "C 0", "C#2", "B 7".
  static QString noteText(int position);
  // What the description tells a screen reader: the unit and the range ("Unit khz, -2400 to
  // +2400"; "Note, C 0 to C 8").
  QString unitDescription() const;

  // Units a pixel of a drag or a wheel tick moves with the modifiers held: 1 with Shift, 10 with
  // Ctrl, 0 (the bar's own behaviour) without either.
  static int fineUnits(Qt::KeyboardModifiers modifiers);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // A user's scroll action moved (or tried to move) the thumb; the text is already rewritten.
  void userMoved(int value);

 private:
  void onAction(int action);
  void onReleased();
  // The kind's response to a scroll event of the bar's orientation; false when it ignores it.
  bool respond(int position);
  void verticalUpdate(int position);
  void horizontalUpdate(int position);
  void noteUpdate(int position);
  void show(const std::string& text);
  // The value text of a value: "%+05d %s" (the designer's "%+03d %s"), or the note's name.
  std::string textOf(int value) const;
  void userScrolled(int position);
  // A wheel tick with Shift or Ctrl: the bar gets the tick as one of `units` units.
  bool fineWheel(QWheelEvent* event, int units);
  // A drag with Shift or Ctrl: the thumb follows the pointer by units a pixel from where the
  // modifiers were first seen in this drag.
  bool fineDrag(QMouseEvent* event, int units);
  void markThumb();

  Kind kind_;
  QScrollBar* bar_;
  QLabel* valueText_;
  int16_t start_;
  int16_t end_;
  std::string unit_;
  Patch* patch_;
  int value_ = 0;
  QString text_;
  // The fine drag in progress: pointer and thumb position when it began, and its units.
  struct FineDrag {
    QPoint pointer;
    int position = 0;
    int units = 0;
  };
  std::optional<FineDrag> fineDrag_;
};

}  // namespace quenor::ui
