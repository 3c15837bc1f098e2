#include "shell/window/logo_pane.h"

#include <QPainter>

namespace quenor::ui {

Picture::Picture(const QString& name)
    : normal_(QStringLiteral(":/bitmaps/%1.png").arg(name)),
      doubled_(QStringLiteral(":/bitmaps/%1@2x.png").arg(name)) {
  if (!doubled_.isNull()) doubled_.setDevicePixelRatio(2.0);
}

const QPixmap& Picture::forRatio(qreal ratio) const {
  return (ratio > 1.0 && !doubled_.isNull()) ? doubled_ : normal_;
}

LogoPane::LogoPane(QWidget* parent) : QWidget(parent), banner_(QStringLiteral("BITMAP_QUENOR")) {
  setObjectName(QStringLiteral("LogoPane"));
  setGeometry(460, 4, 160, 32);
  setAttribute(Qt::WA_OpaquePaintEvent);
  show();
}

void LogoPane::paintEvent(QPaintEvent*) {
  // At a zoom of the window the pane is larger and the banner drawn to fill it.
  QPainter painter(this);
  const qreal zoom = width() / 160.0;
  painter.scale(zoom, zoom);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawPixmap(QPoint(0, 0), banner_.forRatio(devicePixelRatioF() * zoom));
}

}  // namespace quenor::ui
