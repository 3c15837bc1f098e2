// One channel of the last rendered sound as a 416-column overview: the picture is drawn once
// into an off-screen image when a sound has been made, and every repaint only copies it.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "notify/notifications.h"
#include "output/wave_columns.h"
#include "shell/window/logo_pane.h"

namespace quenor::ui {

constexpr int WAVE_IMAGE_WIDTH = 416;
constexpr int WAVE_IMAGE_HEIGHT = 32;

// What a game developer reads off a finished sound: its length and its loudest sample.
struct SoundFacts {
  uint32_t frames = 0;
  uint32_t rate = 0;
  int channels = 0;
  int bits = 0;
  // The largest magnitude of any sample, as a share of full scale (0 ... 1).
  double peak = 0;
};
// The facts of the WAV image at image (its 44-byte header and samples, at most capacity bytes);
// nothing when it holds no plain PCM sound of 8 or 16 bits.
std::optional<SoundFacts> soundFactsOf(const uint8_t* image, std::size_t capacity);
// The sound's length in milliseconds, to the nearest (soundLengthMs: the sound list's rule).
long long soundMilliseconds(const SoundFacts& facts);
// "1234 ms, 27216 frames at 22050 Hz   Peak -3.1 dBFS" ("Peak -inf dBFS" for silence).
QString soundFactsText(const SoundFacts& facts);

// A view paints its picture scaled to its size: at 448 x 32 pixels one to one, at a zoom of the
// window larger (its image's pixels repeated, the label picture from its double-size twin). A
// click on it asks for the sound to be played (clicked()).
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

 signals:
  // A left click on the view.
  void clicked();
  // A new picture was drawn (a sound was made).
  void drawn();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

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
