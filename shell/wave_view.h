// One channel of the last rendered sound as a 416-column overview: the picture is drawn once
// into an off-screen image when a sound has been made, and every repaint only copies it.
#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

#include "notify/notifications.h"
#include "output/wave_columns.h"
#include "shell/logo_pane.h"

namespace quenor::ui {

constexpr int WAVE_IMAGE_WIDTH = 416;
constexpr int WAVE_IMAGE_HEIGHT = 32;

class WaveView : public QWidget {
  Q_OBJECT
 public:
  // offset: the creator's vertical offset; the view stands at left 8, top offset + 3, 448 x 32.
  // labelBitmap: the 32 x 32 channel label drawn right of the image ("BITMAP_RIGHT").
  WaveView(QWidget* parent, int offset, const QString& labelBitmap);

  // Draws a channel's columns (from scanWaveColumns) into the image; the caller repaints.
  void drawWave(const std::vector<WaveColumn>& columns);
  // The off-screen picture as it is now, 416 x 32.
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void clearImage();
  void drawBorder();
  void plot(int x, int y, QRgb colour);
  // A one-pixel line from (x0, y0) up to, not including, (x1, y1).
  void line(int x0, int y0, int x1, int y1, QRgb colour);

  QImage image_;
  Picture label_;
};

}  // namespace quenor::ui
