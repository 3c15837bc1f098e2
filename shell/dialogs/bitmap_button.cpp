/*
 * Looks up pictures in the program's resources and paints a button from them. The lookup functions
 * return a null or empty result for a missing picture, and the button builds on that: without an
 * up picture it draws its text, without a pressed one it keeps showing the up picture. Painting
 * uses the stored icon at the picture's own size and goes back to the resources for another size.
 */
#include "shell/dialogs/bitmap_button.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace quenor::ui {

namespace {
QString bitmapPath(const QString& name) { return QStringLiteral(":/bitmaps/%1.png").arg(name); }
}  // namespace

QIcon bitmapIcon(const QString& name) {
  const QString path = bitmapPath(name);
  if (!QFile::exists(path)) return {};
  return QIcon(path);
}

QSize bitmapSize(const QString& name) {
  const QString path = bitmapPath(name);
  if (!QFile::exists(path)) return {};
  return QImageReader(path).size();
}

QPixmap bitmapPixmap(const QString& name, QSize size, qreal ratio) {
  const QSize device = (QSizeF(size) * ratio).toSize();
  const QString doubled = QStringLiteral(":/bitmaps/%1@2x.png").arg(name);
  // A 40 x 20 request at ratio 2 needs 80 x 40 device pixels, so a picture 40 wide gives way to
  // its @2x file; only widths are compared.
  const bool larger = device.width() > bitmapSize(name).width();
  QImage image(larger && QFile::exists(doubled) ? doubled : bitmapPath(name));
  if (image.isNull()) return {};
  // Drops any ratio the loaded file brought along, since the scaling below counts device pixels;
  // the wanted ratio goes on the pixmap.
  image.setDevicePixelRatio(1.0);
  if (image.size() != device && !device.isEmpty())
    image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

BitmapButton::BitmapButton(int id, QWidget* parent)
    : QAbstractButton(parent),
      up_(bitmapIcon(QString::number(id + 1000))),
      down_(bitmapIcon(QString::number(id + 3000))),
      faceSize_(bitmapSize(QString::number(id + 1000))),
      id_(id) {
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
  // The face fills the button: its own size, or larger at a zoom of the window (from the
  // double-size picture where there is one).
  QPixmap pixmap;
  // A disabled button takes the icon's way at any size, because QIcon supplies the greyed look.
  if (size() == faceSize_ || !isEnabled()) {
    pixmap =
        face.pixmap(size(), devicePixelRatioF(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
  } else {
    const int faceId = isDown() && !down_.isNull() ? id_ + 3000 : id_ + 1000;
    pixmap = bitmapPixmap(QString::number(faceId), size(), devicePixelRatioF());
    // down_ may hold the up picture, so a missing pressed picture shows only here, as a null
    // pixmap.
    if (pixmap.isNull())
      pixmap = bitmapPixmap(QString::number(id_ + 1000), size(), devicePixelRatioF());
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawPixmap(rect(), pixmap);
  if (hasFocus()) {
    // A dotted focus frame inside the face's bevel, as the keyboard user expects.
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Four pixels at the face's own width, 8 at twice that; the inner max avoids a division by
    // zero.
    const int inset = std::max(4, 4 * width() / std::max(1, faceSize_.width()));
    focus.rect = rect().adjusted(inset, inset, -inset, -inset);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace quenor::ui
