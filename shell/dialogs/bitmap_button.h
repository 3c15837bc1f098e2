// A button drawn with two pictures instead of a text: its face ":/bitmaps/<id + 1000>.png" while
// up and ":/bitmaps/<id + 3000>.png" while pressed, at the pictures' own size. Without the
// pictures it draws its text on a plain button face.
#pragma once

#include <QAbstractButton>
#include <QIcon>

namespace quenor::ui {

// A picture of the program's resources by number or name (":/bitmaps/<name>.png", with its
// "@2x" file for HiDPI screens); null when the resources hold no such picture.
QIcon bitmapIcon(const QString& name);
// The picture's size in device-independent pixels; empty when there is none.
QSize bitmapSize(const QString& name);
// The picture drawn at a size (device-independent pixels) for a device pixel ratio: from its
// double-size twin when the size in device pixels is larger than the picture, scaled only where
// neither matches. Null when there is no such picture.
QPixmap bitmapPixmap(const QString& name, QSize size, qreal ratio);

class BitmapButton : public QAbstractButton {
  Q_OBJECT

 public:
  BitmapButton(int id, QWidget* parent);

  QSize sizeHint() const override;
  bool hasFaces() const { return !up_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QIcon up_;
  QIcon down_;
  QSize faceSize_;
  int id_;
};

}  // namespace quenor::ui
