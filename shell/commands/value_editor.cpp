/*
 * Puts a text field over a slider's value text and hands what is typed there to the slider. A
 * successful open leaves two things behind, the field and the bar it belongs to, and close works
 * from these. Enter leads to close(true), which parses the text, clamps it and sets the slider;
 * Escape and a loss of focus reach close(false) through the event filter and change no value. The
 * field pointer is cleared before the field is hidden, so the events this causes cannot close it a
 * second time.
 */
#include "shell/commands/value_editor.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <optional>

#include "notify/notifications.h"

#include "shell/commands/step_names.h"
#include "shell/dialogs/labeled_slider.h"
#include "shell/panel/panel_bindings.h"
#include "shell/panel/synth_panel.h"

namespace quenor::ui {

using namespace synthid;

namespace {

// A number, or for the base note also a note name as its text shows it ("C#2", "a 4"). A
// number that is not whole ("12.7", "1e3") is taken to the nearest whole one, the sliders' step;
// nothing for text that is no number.
std::optional<double> parseTyped(const QString& text, bool note) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double number = QLocale::c().toDouble(t, &ok);
  if (ok && std::isfinite(number)) return std::round(number);
  if (!note) return std::nullopt;
  static const QRegularExpression NOTE(QStringLiteral("^([A-Ga-g])(#?)\\s*(\\d)$"));
  const auto match = NOTE.match(t);
  if (!match.hasMatch()) return std::nullopt;
  // Semitones count from C, so A and B lie at the top of their octave digit: "C#2" gives 2 * 12 +
  // 0 + 1 = 25, "a 4" gives 4 * 12 + 9 = 57.
  static constexpr int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const int letter = match.captured(1).toUpper().at(0).unicode() - 'A';
  return match.captured(3).toInt() * 12 + SEMITONES[letter] + (match.captured(2).isEmpty() ? 0 : 1);
}

}  // namespace

ValueEditor::ValueEditor(SynthPanel* panel) : panel_(panel) {}

ValueEditor::~ValueEditor() {
  // The field is a child of the panel; if the panel has already deleted it, the QPointer is null
  // here.
  if (editor_) delete editor_;
}

bool ValueEditor::open(int valueTextId) {
  const int barId = valueTextId - VALUE_TEXT_OFFSET;
  LabeledSlider* slider = isSliderBar(barId) ? panel_->slider(barId) : nullptr;
  auto* text = panel_->controls().find<QLabel>(valueTextId);
  if (!slider || !text || !slider->bar()->isEnabled()) return false;
  // Runs after the checks, so a refused open leaves an editor that is already up alone. Without it
  // the old field would stay on the panel with nothing pointing to it.
  close(false);

  editor_ = new QLineEdit(panel_);
  editor_->setObjectName(QStringLiteral("valueEditor"));
  const bool note = slider->kind() == LabeledSlider::Kind::Note;
  editor_->setText(note ? slider->text().remove(QLatin1Char(' '))
                        : QString::number(slider->value()));
  editor_->setToolTip(QStringLiteral("%1 ... %2").arg(slider->start()).arg(slider->end()));
  // QLineEdit sends returnPressed only for text its validator accepts. These patterns also accept
  // unfinished text such as "-", so Enter reaches close, which answers with the range.
  editor_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(
          note ? QStringLiteral("[0-9]{0,2}([.,][0-9]{0,3})?|[A-Ga-g]#?\\s?[0-9]?")
               : QStringLiteral("[+-]?[0-9]{0,5}([.,][0-9]{0,3})?([eE][+-]?[0-9]{0,2})?")),
      editor_));
  // The text may sit inside a frame, so its corner is converted to the coordinates of the panel,
  // the field's parent.
  const QRect at(text->mapTo(panel_, QPoint(0, 0)), text->size());
  const int width =
      std::max(at.width(), editor_->fontMetrics().horizontalAdvance(QStringLiteral("-00000")) + 8);
  editor_->setGeometry(at.x() - 2, at.y() - 3, width + 4, at.height() + 6);
  editedBar_ = barId;
  connect(editor_, &QLineEdit::returnPressed, this, [this]() { close(true); });
  editor_->installEventFilter(this);
  editor_->show();
  editor_->raise();
  editor_->selectAll();
  editor_->setFocus(Qt::OtherFocusReason);
  return true;
}

// A close(true) with unreadable text returns with the editor still open.
void ValueEditor::close(bool apply) {
  if (!editor_) return;
  LabeledSlider* edited = panel_->slider(editedBar_);
  if (apply && edited) {
    // Text that is no number ("-", "1e", ".") is refused: the editor stays with the range shown.
    if (!parseTyped(editor_->text(), edited->kind() == LabeledSlider::Kind::Note)) {
      setStatus("Type a number from " + std::to_string(edited->start()) + " to " +
                std::to_string(edited->end()));
      editor_->selectAll();
      return;
    }
  }
  QLineEdit* editor = editor_;
  editor_ = nullptr;  // a focus change while it goes finds no editor
  editor->removeEventFilter(this);
  LabeledSlider* slider = panel_->slider(editedBar_);
  if (apply && slider) {
    // The clamp works on the double, before the cast: "9e99" passes the validator, and casting it
    // to int unclamped would be undefined.
    if (const auto typed = parseTyped(editor->text(), slider->kind() == LabeledSlider::Kind::Note))
      slider->setUserValue(
          static_cast<int>(std::clamp<double>(*typed, slider->start(), slider->end())));
  }
  editor->hide();
  // close can run inside the field's own signal or event, so the field must outlive this call.
  editor->deleteLater();
  if (slider && slider->bar()->isEnabled()) slider->bar()->setFocus(Qt::OtherFocusReason);
}

bool ValueEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      close(false);
      return true;
    }
    // The event still goes on to the field, which exists until the event loop deletes it.
    if (event->type() == QEvent::FocusOut) close(false);
  }
  return false;
}

}  // namespace quenor::ui
