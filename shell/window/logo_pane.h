// The banner pane to the right of the wave views, and the picture loader the panes share.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace quenor::ui {

// A built-in picture (":/bitmaps/<name>.png") with its double-size twin ("<name>@2x.png") for
// screens of device pixel ratio above 1. A missing picture is a null pixmap and draws nothing.
class Picture {
 public:
  explicit Picture(const QString& name);
  // The pixmap for a device pixel ratio; its logical size is the picture's size either way.
  const QPixmap& forRatio(qreal ratio) const;
  bool isNull() const { return normal_.isNull(); }

 private:
  QPixmap normal_;
  QPixmap doubled_;
};

// Left 460, top 4, 160 x 32 pixels: BITMAP_QUENOR, copied at (0, 0) in its own size.
class LogoPane : public QWidget {
  Q_OBJECT
 public:
  explicit LogoPane(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Picture banner_;
};

}  // namespace quenor::ui
