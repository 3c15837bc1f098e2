/*
 * Draws push buttons from bitmap resources. The constructor looks up both faces and their size
 * once, and sizeHint and paintEvent work from those stored results. Without faces, both fall back
 * to an ordinary button, drawn by the widget style with its text.
 */
#include "shell/bitmap_button.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace quenor::ui {

namespace {
QString bitmapPath(const QString& name) { return QStringLiteral(":/bitmaps/%1.png").arg(name); }
}  // namespace

QIcon bitmapIcon(const QString& name) {
  const QString path = bitmapPath(name);
  // An empty icon for a missing bitmap is what lets the constructor's isNull test replace the down
  // face.
  if (!QFile::exists(path)) return {};
  return QIcon(path);
}

QSize bitmapSize(const QString& name) {
  const QString path = bitmapPath(name);
  if (!QFile::exists(path)) return {};
  return QImageReader(path).size();
}

// Id 5 takes 1005 for the up face and 3005 for the down face; the size comes from the up face
// alone.
BitmapButton::BitmapButton(int id, QWidget* parent)
    : QAbstractButton(parent),
      up_(bitmapIcon(QString::number(id + 1000))),
      down_(bitmapIcon(QString::number(id + 3000))),
      faceSize_(bitmapSize(QString::number(id + 1000))) {
  if (down_.isNull()) down_ = up_;
  setFocusPolicy(Qt::StrongFocus);
}

QSize BitmapButton::sizeHint() const {
  if (hasFaces()) return faceSize_;
  return QAbstractButton::sizeHint();
}

void BitmapButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  if (!hasFaces()) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    if (isDown()) option.state |= QStyle::State_Sunken;
    painter.drawControl(QStyle::CE_PushButton, option);
    return;
  }
  const QIcon& face = isDown() ? down_ : up_;
  // The size is in logical pixels: at ratio 2, a 40 x 20 face is requested as 80 x 40.
  const QPixmap pixmap =
      face.pixmap(faceSize_, devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
  painter.drawPixmap(QPoint(0, 0), pixmap);
  if (hasFocus()) {
    // A dotted focus frame inside the face's bevel, as the keyboard user expects.
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(4, 4, -4, -4);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace quenor::ui
