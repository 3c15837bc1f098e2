#include "shell/window/status_line.h"

#include <QAccessible>
#include <QPainter>

#include "notify/notifications.h"
#include "shell/dialogs/announcer.h"

namespace quenor::ui {

namespace {
const QColor BLUE(0, 0, 255);
const QColor CYAN(0, 255, 255);
}  // namespace

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent), background_(QStringLiteral("BITMAP_SBGK")) {
  setObjectName(QStringLiteral("StatusLine"));
  setGeometry(460, 36, 160, 32);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // "Arial", 12 pixels high, normal weight; Liberation Sans stands in with the same metrics.
  font_.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font_.setPixelSize(12);
  font_.setWeight(QFont::Normal);
  // Plain pixels, as the outline trick needs: cyan lettering with a one-pixel blue edge.
  font_.setStyleStrategy(QFont::NoAntialias);
  // A status bar to a screen reader, named by what it shows.
  giveAccessibleRole(this, QAccessible::StatusBar);
  setAccessibleName(idleText_);
  show();
  update();
}

void StatusLine::setText(const QString& text) {
  // The core shows an empty status as "Ready": both stand for the idle text.
  text_ = text.isEmpty() || text == QLatin1String("Ready") ? idleText_ : text;
  blocks_ = 0;
  setAccessibleName(text_);
  repaint();
}

void StatusLine::setIdleText(const QString& text) {
  if (text_.isEmpty() || text_ == idleText_) text_ = text;
  idleText_ = text;
  setAccessibleName(text_);
  repaint();
}

void StatusLine::showBlocks(int blocks, bool restarted) {
  blocks = std::clamp(blocks, 0, PROGRESS_BLOCKS);
  if (restarted || blocks < blocks_) {
    blocks_ = 0;
    repaint();
  }
  if (blocks <= blocks_) return;
  const QRect added = blockRect(blocks_).united(blockRect(blocks - 1));
  blocks_ = blocks;
  const qreal zoom = width() / 160.0;
  repaint(
      QRectF(added.topLeft() * zoom, added.size() * zoom).toAlignedRect().adjusted(-1, -1, 1, 1));
}

void StatusLine::paintEvent(QPaintEvent*) {
  // Drawn in the pane's own 160 x 32 pixels, scaled to its size at a zoom of the window.
  QPainter painter(this);
  const qreal zoom = width() / 160.0;
  painter.scale(zoom, zoom);
  const QPixmap& background = background_.forRatio(devicePixelRatioF() * zoom);
  if (background.isNull()) {
    painter.fillRect(QRect(0, 0, 160, 32), QColor(192, 192, 192));
  } else {
    painter.drawPixmap(QPoint(0, 0), background);
  }
  if (text_.isEmpty()) text_ = idleText_;
  painter.setFont(font_);
  const auto drawAt = [&](int x, int y, const QColor& colour) {
    painter.setPen(colour);
    // A text wider than the pane goes on to a second line (above the bar's place); drawn in
    // the pane's own 160 x 32 pixels, which the painter scales.
    painter.drawText(QRect(x, y, 160 - 6, 32), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     text_);
  };
  drawAt(3, 1, BLUE);
  drawAt(5, 3, BLUE);
  drawAt(4, 2, CYAN);
  for (int i = 0; i < blocks_; ++i) {
    const QRect block = blockRect(i);
    painter.fillRect(block, BLUE);
    painter.fillRect(block.adjusted(1, 1, -1, -1), CYAN);
  }
}

}  // namespace quenor::ui
