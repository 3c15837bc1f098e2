// What a user does to the window's widgets, for QtTest: clicks on buttons where a click lands,
// clicks on the parts of a scroll bar, and a thumb dragged with the button held.
#pragma once

#include <QApplication>
#include <QPoint>
#include <QRect>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

class QAbstractButton;
class QScrollBar;
class QWidget;

namespace quenor::testing {

// A left click where the button takes it: on the indicator of a check box or radio button, in
// the middle of any other button.
void clickButton(QAbstractButton* button);
// The rectangle of a part of a scroll bar: SC_ScrollBarAddLine (right or lower arrow),
// SC_ScrollBarSubLine, SC_ScrollBarAddPage, SC_ScrollBarSubPage, SC_ScrollBarSlider.
QRect scrollBarPart(QScrollBar* bar, QStyle::SubControl part);
// A left click in the middle of that part.
void clickScrollBar(QScrollBar* bar, QStyle::SubControl part);

// A drag of the thumb: press on it, moves by pixel offsets along the bar, release.
class ThumbDrag {
 public:
  explicit ThumbDrag(QScrollBar* bar);
  void moveBy(int pixels);
  void release();
  ~ThumbDrag();

 private:
  QScrollBar* bar_;
  QPoint at_;
  bool down_ = true;
};

// Runs `look` on the modal window the next call opens, once it is up, if that happens while the
// object lives: the test's answer to a box or dialog that blocks in its own event loop.
class WhenModalOpens {
 public:
  explicit WhenModalOpens(std::function<void(QWidget*)> look) : look_(std::move(look)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this]() {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      timer_.stop();
      look_(modal);
    });
    timer_.start();
  }

 private:
  QTimer timer_;
  std::function<void(QWidget*)> look_;
};

}  // namespace quenor::testing
