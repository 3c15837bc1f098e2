#include "shell/dialogs/labeled_slider.h"

#include "shell/dialogs/dialog_builder.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>

#include "patch/patch.h"
#include "patch/value_text.h"

namespace quenor::ui {

namespace {

constexpr int NOTE_PAGE = 12;  // an octave

// The property of a bar that leads to its LabeledSlider, for the accessibility factory.
constexpr const char* SLIDER_PROPERTY = "quenorLabeledSlider";

// What a screen reader sees of a labeled slider: a slider whose value is the value the text
// shows, from start to end whatever the bar's orientation, and whose description names the unit.
// A value it sets goes in as a user's move.
class SliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  SliderAccessible(QScrollBar* bar, LabeledSlider* slider)
      : QAccessibleWidget(bar, QAccessible::Slider), slider_(slider) {}

  // The note slider offers no number: a screen reader reads a slider's number, never a text
  // (the desktop's bus has no value text for this toolkit), so the note goes in the name,
  // "Base Frq, C#4", and every move renames it.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface &&
        !(slider_ && slider_->kind() == LabeledSlider::Kind::Note))
      return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (slider_ && t == QAccessible::Value) return slider_->text().trimmed();
    if (slider_ && t == QAccessible::Name && slider_->kind() == LabeledSlider::Kind::Note) {
      const QString name = QAccessibleWidget::text(t);
      const QString note = slider_->text().trimmed();
      return name.isEmpty() ? note : name + QStringLiteral(", ") + note;
    }
    if (slider_ && t == QAccessible::Description) {
      // The panel's description (range, unit as read out, meaning) when it set one.
      const QString own = widget()->accessibleDescription();
      return withLockNote(own.isEmpty() ? slider_->unitDescription() : own, widget());
    }
    return QAccessibleWidget::text(t);
  }
  QVariant currentValue() const override {
    return slider_ ? QVariant(int(slider_->value())) : QVariant();
  }
  void setCurrentValue(const QVariant& value) override {
    if (slider_ && widget()->isEnabled()) slider_->setUserValue(value.toInt());
  }
  QVariant maximumValue() const override {
    return slider_ ? QVariant(std::max<int>(slider_->start(), slider_->end())) : QVariant();
  }
  QVariant minimumValue() const override {
    return slider_ ? QVariant(std::min<int>(slider_->start(), slider_->end())) : QVariant();
  }
  QVariant minimumStepSize() const override { return 1; }

 private:
  QPointer<LabeledSlider> slider_;
};

QAccessibleInterface* sliderAccessibleFactory(const QString&, QObject* object) {
  auto* bar = qobject_cast<QScrollBar*>(object);
  if (!bar) return nullptr;
  auto* slider = qvariant_cast<LabeledSlider*>(bar->property(SLIDER_PROPERTY));
  return slider ? new SliderAccessible(bar, slider) : nullptr;
}

// Makes the bar's accessible face the slider's. A face made before (the bar was shown to a
// screen reader already) is dropped, so the next question makes the slider's.
void giveSliderFace(QScrollBar* bar, LabeledSlider* slider) {
  static const bool installed = [] {
    QAccessible::installFactory(sliderAccessibleFactory);
    return true;
  }();
  (void)installed;
  bar->setProperty(SLIDER_PROPERTY, QVariant::fromValue(slider));
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(bar);
  if (face && !dynamic_cast<SliderAccessible*>(face))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

}  // namespace

LabeledSlider::LabeledSlider(Kind kind, QScrollBar* bar, QLabel* valueText, int16_t start,
                             int16_t end, std::string unit, Patch* patch)
    : QObject(nullptr),
      kind_(kind),
      bar_(bar),
      valueText_(valueText),
      start_(start),
      end_(end),
      unit_(std::move(unit)),
      patch_(patch) {
  giveSliderFace(bar_, this);
  const int span = end_ - start_;
  {
    const QSignalBlocker blocker(bar_);
    bar_->setRange(std::min(0, span), std::max(0, span));
    bar_->setSingleStep(1);
    bar_->setPageStep(kind_ == Kind::Note ? NOTE_PAGE : pageStepFor(span));
    bar_->setValue(0);
  }
  // Once through the horizontal handler: a parameter slider shows start, the note slider "C 0";
  // the harmonic slider ignores horizontal events and keeps the form's text until it is set.
  if (kind_ == Kind::Parameter) horizontalUpdate(0);
  if (kind_ == Kind::Note) noteUpdate(0);

  // actionTriggered comes for every user scroll action, also for an arrow click at the end of
  // the bar where the value stays; dragging with tracking on sends one for each thumb move.
  connect(bar_, &QScrollBar::actionTriggered, this, &LabeledSlider::onAction);
  connect(bar_, &QScrollBar::sliderReleased, this, &LabeledSlider::onReleased);
  // Before the bar's own handlers: the fine drag and wheel, and the thumb's mark after painting.
  bar_->installEventFilter(this);
  bar_->setAccessibleDescription(unitDescription());
}

std::unique_ptr<LabeledSlider> LabeledSlider::noteSlider(QScrollBar* bar, QLabel* valueText,
                                                         Patch* patch) {
  return std::make_unique<LabeledSlider>(Kind::Note, bar, valueText, int16_t{0}, int16_t{NOTE_LAST},
                                         std::string(), patch);
}

int LabeledSlider::pageStepFor(int span) {
  switch (span) {
    case 127:
    case 128:
    case 254:
    case 255:
    case 256:
      return 16;
    default:
      break;
  }
  if (span % 100 == 0) return 50;
  return span / 10;
}

QString LabeledSlider::noteText(int position) {
  return QString::fromStdString(quenor::noteText(position));
}

QString LabeledSlider::unitDescription() const {
  if (kind_ == Kind::Note)
    return QStringLiteral("Note, %1 to %2")
        .arg(noteText(0).remove(QLatin1Char(' ')), noteText(NOTE_LAST).remove(QLatin1Char(' ')));
  const int low = std::min<int>(start_, end_), high = std::max<int>(start_, end_);
  const QString range = QStringLiteral("%1 to %2").arg(low).arg(high);
  if (unit_.empty()) return QStringLiteral("No unit, ") + range;
  return QStringLiteral("Unit %1, %2").arg(QString::fromStdString(unit_), range);
}

int LabeledSlider::fineUnits(Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) return 10;
  if (modifiers & Qt::ShiftModifier) return 1;
  return 0;
}

bool LabeledSlider::eventFilter(QObject* watched, QEvent* event) {
  if (watched != bar_) return false;
  switch (event->type()) {
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const int units = fineUnits(wheel->modifiers());
      return units != 0 && fineWheel(wheel, units);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
      fineDrag_.reset();
      return false;
    case QEvent::MouseMove: {
      auto* move = static_cast<QMouseEvent*>(event);
      const int units = bar_->isSliderDown() ? fineUnits(move->modifiers()) : 0;
      if (units == 0) {
        fineDrag_.reset();
        return false;
      }
      return fineDrag(move, units);
    }
    case QEvent::Paint:
      // The bar paints itself first; the mark goes on top.
      static_cast<QObject*>(bar_)->event(event);
      markThumb();
      return true;
    default:
      return false;
  }
}

bool LabeledSlider::fineWheel(QWheelEvent* event, int units) {
  if (!bar_->isEnabled()) return false;
  // A plain tick of 120 moves the bar by the wheel's lines a step; this one moves it by units.
  const int lines = std::max(1, QApplication::styleHints()->wheelScrollLines());
  const auto scaled = [&](int delta) { return delta * units / lines; };
  const QPoint delta(scaled(event->angleDelta().x()), scaled(event->angleDelta().y()));
  QWheelEvent plain(event->position(), event->globalPosition(), QPoint(), delta, event->buttons(),
                    Qt::NoModifier, event->phase(), event->inverted(), event->source());
  plain.setTimestamp(event->timestamp());
  QCoreApplication::sendEvent(bar_, &plain);
  event->setAccepted(plain.isAccepted());
  return true;
}

bool LabeledSlider::fineDrag(QMouseEvent* event, int units) {
  const QPoint pointer = event->position().toPoint();
  if (!fineDrag_ || fineDrag_->units != units)
    fineDrag_ = FineDrag{pointer, bar_->sliderPosition(), units};
  // Right and down move the position up: the value grows to the right, and falls downwards.
  const QPoint moved = pointer - fineDrag_->pointer;
  const int pixels = bar_->orientation() == Qt::Vertical ? moved.y() : moved.x();
  const int position =
      std::clamp(fineDrag_->position + pixels * units, bar_->minimum(), bar_->maximum());
  if (position != bar_->sliderPosition()) bar_->setSliderPosition(position);
  event->accept();
  return true;
}

void LabeledSlider::markThumb() {
  QStyleOptionSlider option;
  option.initFrom(bar_);
  option.subControls = QStyle::SC_All;
  option.orientation = bar_->orientation();
  if (option.orientation == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  option.minimum = bar_->minimum();
  option.maximum = bar_->maximum();
  option.sliderPosition = bar_->sliderPosition();
  option.sliderValue = bar_->value();
  option.singleStep = bar_->singleStep();
  option.pageStep = bar_->pageStep();
  const QRect thumb = bar_->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                    QStyle::SC_ScrollBarSlider, bar_);
  if (thumb.isEmpty()) return;
  // A dark notch across the thumb's middle, two pixels wide, inset from its bevel.
  QPainter painter(bar_);
  const QColor ink = bar_->isEnabled() ? QColor(0, 0, 128) : QColor(128, 128, 128);
  const QPoint centre = thumb.center();
  if (option.orientation == Qt::Horizontal)
    painter.fillRect(QRect(centre.x(), thumb.top() + 3, 2, std::max(2, thumb.height() - 6)), ink);
  else
    painter.fillRect(QRect(thumb.left() + 3, centre.y(), std::max(2, thumb.width() - 6), 2), ink);
}

void LabeledSlider::setValue(int value) {
  const bool vertical = bar_->orientation() == Qt::Vertical;
  const int position =
      std::clamp(vertical ? end_ - value : value - start_, bar_->minimum(), bar_->maximum());
  {
    const QSignalBlocker blocker(bar_);
    bar_->setValue(position);
  }
  if (vertical)
    verticalUpdate(position);
  else if (kind_ == Kind::Note)
    noteUpdate(position);
  else
    horizontalUpdate(position);
  // Beyond the range: the thumb stays at its end, the text and the value are the value's.
  if (kind_ != Kind::Harmonic && value != value_) {
    value_ = value;
    show(textOf(value));
  }
}

std::string LabeledSlider::textOf(int value) const {
  if (kind_ == Kind::Note) return quenor::noteText(value);
  return kind_ == Kind::Harmonic ? harmonicText(value, unit_) : numberText(value, unit_);
}

void LabeledSlider::setUserValue(int value) {
  setValue(std::clamp<int>(value, std::min(start_, end_), std::max(start_, end_)));
  if (kind_ != Kind::Harmonic && patch_) patch_->markChanged();
  emit userMoved(this->value());
}

bool LabeledSlider::respond(int position) {
  const bool vertical = bar_->orientation() == Qt::Vertical;
  switch (kind_) {
    case Kind::Parameter:
      if (vertical)
        verticalUpdate(position);
      else
        horizontalUpdate(position);
      return true;
    case Kind::Harmonic:
      if (!vertical) return false;
      verticalUpdate(position);
      return true;
    case Kind::Note:
      if (vertical) return false;
      noteUpdate(position);
      return true;
  }
  return false;
}

void LabeledSlider::userScrolled(int position) {
  if (!respond(position)) return;
  if (kind_ != Kind::Harmonic && patch_) patch_->markChanged();
  emit userMoved(value());
}

void LabeledSlider::onAction(int) {
  // The bar has moved its thumb already (clamped to its range); its value follows after this.
  userScrolled(bar_->sliderPosition());
}

void LabeledSlider::onReleased() { userScrolled(bar_->sliderPosition()); }

void LabeledSlider::verticalUpdate(int position) {
  value_ = static_cast<int16_t>(static_cast<int16_t>(end_ - position) + start_);
  show(textOf(value_));
}

void LabeledSlider::horizontalUpdate(int position) {
  value_ = static_cast<int16_t>(position + start_);
  show(textOf(value_));
}

void LabeledSlider::noteUpdate(int position) {
  value_ = static_cast<int16_t>(position);
  show(textOf(value_));
}

void LabeledSlider::show(const std::string& text) {
  text_ = QString::fromStdString(text);
  if (valueText_) valueText_->setText(text_);
  if (QAccessible::isActive()) {
    if (kind_ == Kind::Note) {
      QAccessibleEvent renamed(bar_, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&renamed);
    } else {
      QAccessibleValueChangeEvent changed(bar_, int(value()));
      QAccessible::updateAccessibility(&changed);
    }
  }
}

}  // namespace quenor::ui
