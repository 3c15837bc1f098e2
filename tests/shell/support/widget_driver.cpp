/*
 * Works buttons and scroll bars with made-up mouse events, delivered before each call returns.
 * Scroll bar points come from the widget's own style, so they follow its current range, value and
 * size. A thumb drag presses on construction, moves any number of times and releases once, at the
 * latest in its destructor, so the bar must outlive it.
 */
#include "tests/shell/support/widget_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

namespace quenor::testing {

namespace {

// The style places the thumb from these values; a stale or missing one would send the click
// elsewhere.
QStyleOptionSlider scrollBarOption(QScrollBar* bar) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.activeSubControls = QStyle::SC_None;
  option.orientation = bar->orientation();
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return option;
}

void send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

void clickButton(QAbstractButton* button) {
  QPoint at = button->rect().center();
  // These widgets react only over their indicator and label, which the centre of a wide one can
  // miss.
  if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
    at = QPoint(6, button->height() / 2);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

QRect scrollBarPart(QScrollBar* bar, QStyle::SubControl part) {
  const QStyleOptionSlider option = scrollBarOption(bar);
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

void clickScrollBar(QScrollBar* bar, QStyle::SubControl part) {
  const QPoint at = scrollBarPart(bar, part).center();
  send(bar, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  send(bar, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

ThumbDrag::ThumbDrag(QScrollBar* bar)
    : bar_(bar), at_(scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center()) {
  send(bar_, QEvent::MouseButtonPress, at_, Qt::LeftButton, Qt::LeftButton);
}

void ThumbDrag::moveBy(int pixels) {
  // Moves add up: moveBy(10) then moveBy(-4) ends 6 pixels from the press.
  at_ += bar_->orientation() == Qt::Horizontal ? QPoint(pixels, 0) : QPoint(0, pixels);
  send(bar_, QEvent::MouseMove, at_, Qt::NoButton, Qt::LeftButton);
}

void ThumbDrag::release() {
  // Keeps the destructor from sending a second release after an explicit one.
  if (!down_) return;
  send(bar_, QEvent::MouseButtonRelease, at_, Qt::LeftButton, Qt::NoButton);
  down_ = false;
}

ThumbDrag::~ThumbDrag() { release(); }

}  // namespace quenor::testing
