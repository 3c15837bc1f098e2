// Turns a dialog table into Qt widgets on a form: one widget per control, in table order, placed
// in dialog units converted from the dialog's font, found afterwards by dialog id.
#pragma once

#include <QFont>
#include <QMap>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>
#include <span>

#include "shell/dialogs/dialog_layout.h"

class QButtonGroup;
class QWidget;

namespace quenor::ui {

// The property of a picture label that names its bitmap (":/bitmaps/<name>.png").
constexpr const char* PICTURE_PROPERTY = "quenorPicture";

// The dialog's light grey, RGB (192, 192, 192).
constexpr int DIALOG_GREY = 192;

// The dialog font: the family at the size in points, as pixels at 96 dpi (8 points: 11 pixels).
QFont dialogFont(const DialogSpec& spec);

// Dialog units -> pixels: x by the font's average character width / 4, y by its height / 8,
// each rounded to the nearest pixel.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}
  int x(int units) const;
  int y(int units) const;
  QRect rect(int x, int y, int width, int height) const;
  int baseWidth() const { return baseWidth_; }
  int baseHeight() const { return baseHeight_; }

 private:
  int baseWidth_;
  int baseHeight_;
};

// The dialogs' scroll bar. Every one is a slider whose value grows to the right, or upwards on a
// vertical bar (LabeledSlider shows end - position there), and the keys and the wheel follow the
// value rather than a scrolled view: Right and Up raise it a step, Left and Down lower it, Page
// Up/Down move a page step the same ways, Home goes to the lowest value, End to the highest;
// wheel up and a swipe to the right raise it. While it handles a wheel turn or such a key press,
// tickTime() holds that event's time stamp in milliseconds, so that whoever its moves reach can
// tell such a tick from a click or a drag; at any other time it holds none.
class DialogScrollBar final : public QScrollBar {
  Q_OBJECT

 public:
  using QScrollBar::QScrollBar;
  std::optional<quint64> tickTime() const { return tickTime_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // With the keyboard's focus the bar has a frame in the highlight colour inside its edge, so
  // that Tab shows where it went.
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  std::optional<quint64> tickTime_;
};

// The word a bitmap shows (1234 "Make", 1235 "Play", 1456 "Help", 1877 "OSC" ...), for the
// accessible name of a picture; empty for a bitmap without a word.
QString bitmapWord(int bitmap);

// A control's text without its "&" mnemonic marks ("&&" stays one "&").
QString plainText(const char* text);

// Whether a control's value is locked against rolls, as a screen reader hears it in the
// control's description ("No unit, 0 to 255, locked"); the window's commands answer it while
// they stand (an empty function: nothing is locked).
void setLockedQuery(std::function<bool(const QWidget*)> query);
// The description with ", locked" (or "Locked" alone) when the control is locked.
QString withLockNote(const QString& description, const QWidget* control);

// The widgets of one built dialog. The widgets belong to the form; this only finds them.
class BuiltDialog {
 public:
  // The first control with the id (a later control with the same id is not found by it).
  QWidget* control(int id) const { return byId_.value(id, nullptr); }
  template <class T>
  T* find(int id) const {
    return qobject_cast<T*>(control(id));
  }
  // The radio group that holds the button with this id; null when it is no radio button.
  QButtonGroup* groupOf(int buttonId) const;
  // Every check box, push button and bitmap button with an id, in one non-exclusive group whose
  // button ids are the dialog ids: its idClicked is the dialog's command signal.
  QButtonGroup* commands() const { return commands_; }
  // Radio groups by their group number.
  QButtonGroup* radioGroup(int number) const { return groups_.value(number, nullptr); }
  QList<QButtonGroup*> radioGroups() const { return groups_.values(); }
  // Every widget in table order (controls without an id included).
  const QVector<QWidget*>& widgets() const { return widgets_; }
  const DialogUnits& units() const { return units_; }

 private:
  friend BuiltDialog buildDialog(const DialogSpec& spec, QWidget* form);
  explicit BuiltDialog(DialogUnits units) : units_(units) {}

  DialogUnits units_;
  QMap<int, QWidget*> byId_;
  QMap<int, QButtonGroup*> groups_;
  QButtonGroup* commands_ = nullptr;
  QVector<QWidget*> widgets_;
};

// Tab and Shift+Tab go through the dialog's buttons, switches and sliders in the order of its
// table (Qt's own order would stop once at each button group).
void setReadingOrder(const BuiltDialog& built, const DialogSpec& spec);

// Builds the controls of spec as children of form, sets the form's font, grey background and
// fixed size (the dialog's size in units), and names every control for accessibility: its
// text without "&", or for a picture the word it shows. Object names are "id<N>" for controls
// with an id and "<kind><index>" for the others.
BuiltDialog buildDialog(const DialogSpec& spec, QWidget* form);

}  // namespace quenor::ui
