/*
 * Measures a WAV image in memory and draws one channel's columns as a picture. soundFactsOf()
 * checks the header and finds length and peak, which soundFactsText() puts into words. WaveView
 * works apart from that: drawWave() turns columns into pixels of image_ through line() and plot(),
 * emits drawn() and leaves the repaint to its caller; paintEvent() only scales image_ and the
 * label to the widget.
 */
#include "shell/window/wave_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/byte_io.h"
#include "base/wave_format.h"
#include "patch/sound_list.h"

namespace quenor::ui {

namespace {
constexpr QRgb BLACK = 0xFF000000;
constexpr QRgb DARK_GREY = 0xFF808080;
constexpr QRgb LIGHT_GREY = 0xFFC0C0C0;
constexpr QRgb WHITE = 0xFFFFFFFF;
constexpr QRgb BLUE = 0xFF0000FF;
constexpr QRgb MAGENTA = 0xFFFF00FF;
constexpr QRgb RED = 0xFFFF0000;
}  // namespace

std::optional<SoundFacts> soundFactsOf(const uint8_t* image, std::size_t capacity) {
  if (!image || capacity < WAVE_HEADER_BYTES) return std::nullopt;
  // "data" at byte 36 means the samples follow a 16-byte format record directly; an image with
  // other chunks between is turned away.
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0 ||
      std::memcmp(image + 36, "data", 4) != 0)
    return std::nullopt;
  const PCMWAVEFORMAT format = readFormatRecord(image + 20);
  const int bits = format.wBitsPerSample;
  if (format.wFormatTag != 1 || (bits != 8 && bits != 16) || format.nChannels == 0 ||
      format.nSamplesPerSec == 0)
    return std::nullopt;
  const std::size_t frameBytes = std::size_t{format.nChannels} * (bits / 8);
  // The size in the header is capped at the bytes that are there: 1000 claimed with 500 after the
  // header counts as 500, which is 125 frames of 16-bit stereo.
  const std::size_t dataBytes =
      std::min<std::size_t>(getU32(image + 40), capacity - WAVE_HEADER_BYTES);
  SoundFacts facts;
  facts.frames = static_cast<uint32_t>(dataBytes / frameBytes);
  facts.rate = format.nSamplesPerSec;
  facts.channels = format.nChannels;
  facts.bits = bits;
  const uint8_t* data = image + WAVE_HEADER_BYTES;
  const std::size_t samples = std::size_t{facts.frames} * format.nChannels;
  int largest = 0;
  if (bits == 8) {
    // Unsigned, 128 is silence; full scale is 128 either way.
    for (std::size_t i = 0; i < samples; ++i) largest = std::max(largest, std::abs(data[i] - 128));
    facts.peak = largest / 128.0;
  } else {
    // Widened to int before abs(), as -32768 has no positive 16-bit counterpart; it gives a peak
    // of exactly 1.
    for (std::size_t i = 0; i < samples; ++i)
      largest = std::max(largest, std::abs(int(static_cast<int16_t>(getU16(data + 2 * i)))));
    facts.peak = largest / 32768.0;
  }
  return facts;
}

long long soundMilliseconds(const SoundFacts& facts) {
  return soundLengthMs(facts.frames, facts.rate);
}

QString soundFactsText(const SoundFacts& facts) {
  const long long ms = soundMilliseconds(facts);
  // The logarithm of 0 is minus infinity, so silence is written out; a peak of 0.5 gives -6.0.
  const QString peak = facts.peak > 0 ? QString::number(20.0 * std::log10(facts.peak), 'f', 1)
                                      : QStringLiteral("-inf");
  return QStringLiteral("%1 ms, %2 frames at %3 Hz   Peak %4 dBFS")
      .arg(ms)
      .arg(facts.frames)
      .arg(facts.rate)
      .arg(peak);
}

WaveView::WaveView(QWidget* parent, int offset, const QString& labelBitmap)
    : QWidget(parent),
      image_(WAVE_IMAGE_WIDTH, WAVE_IMAGE_HEIGHT, QImage::Format_RGB32),
      label_(labelBitmap) {
  setGeometry(8, offset + 3, WAVE_IMAGE_WIDTH + 32, WAVE_IMAGE_HEIGHT);
  // Qt no longer clears the background, so paintEvent() must cover the whole view.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Click to play the sound"));
  // A new QImage has undefined pixels; this and the border give an empty framed picture until the
  // first drawWave().
  clearImage();
  drawBorder();
  show();
}

void WaveView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    emit clicked();
    return;
  }
  QWidget::mousePressEvent(event);
}

void WaveView::clearImage() { image_.fill(BLACK); }

void WaveView::plot(int x, int y, QRgb colour) {
  if (x < 0 || y < 0 || x >= WAVE_IMAGE_WIDTH || y >= WAVE_IMAGE_HEIGHT) return;
  image_.setPixel(x, y, colour);
}

void WaveView::line(int x0, int y0, int x1, int y1, QRgb colour) {
  // Bresenham from the first point, stopping before the second.
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // error weighs steps along x against steps along y: (0, 0) to (3, 1) starts at 2 and sets (0,
  // 0), (1, 0) and (2, 1). Equal points set nothing.
  int error = dx - dy;
  int x = x0, y = y0;
  while (x != x1 || y != y1) {
    plot(x, y, colour);
    const int twice = 2 * error;
    if (twice > -dy) error -= dy, x += sx;
    if (twice < dx) error += dx, y += sy;
  }
}

void WaveView::drawBorder() {
  constexpr int R = WAVE_IMAGE_WIDTH - 1, B = WAVE_IMAGE_HEIGHT - 1;
  line(0, 0, WAVE_IMAGE_WIDTH, 0, DARK_GREY);   // top row
  line(0, 0, 0, WAVE_IMAGE_HEIGHT, DARK_GREY);  // left column
  line(R, B, R, 0, WHITE);                      // right column, (415, 0) left out
  line(R, B, 0, B, WHITE);                      // bottom row, (0, 31) left out
  plot(R, 0, LIGHT_GREY);
  plot(0, B, LIGHT_GREY);
}

void WaveView::drawWave(const std::vector<WaveColumn>& columns) {
  WaitScope wait;
  clearImage();
  if (!columns.empty()) {
    // Column 0 only gives the middle line its start; its own bar would lie under the border's left
    // column.
    int previousX = 0, previousY = waveY(columns[0].mid);
    const int count = std::min<int>(WAVE_IMAGE_WIDTH, static_cast<int>(columns.size()));
    for (int x = 1; x < count; ++x) {
      const WaveColumn& c = columns[x];
      const bool fullScale = c.low == 0 || c.high == 65535;
      // The bar goes first so that the middle line stays visible over it; a low and high that map
      // to the same row draw no bar.
      line(x, waveY(c.low), x, waveY(c.high), fullScale ? RED : BLUE);
      const int y = waveY(c.mid);
      line(previousX, previousY, x, y, fullScale ? RED : MAGENTA);
      previousX = x;
      previousY = y;
    }
  }
  // Last, since the wave may reach the edge rows and columns.
  drawBorder();
  emit drawn();
}

void WaveView::paintEvent(QPaintEvent*) {
  // Two plain copies; on a HiDPI screen or a zoomed window the image's pixels are repeated, not
  // smoothed.
  // The label keeps its square at the view's height; a view wider than the zoom's stretches
  // the wave image alone (a larger window shows the wave longer, never taller).
  QPainter painter(this);
  const qreal zoom = height() / qreal(WAVE_IMAGE_HEIGHT);
  const qreal label = 32 * zoom;
  // A 960 x 64 view has zoom 2: 64 pixels for the label and 896 for the wave; a view narrower than
  // its label gets no wave.
  const qreal wave = std::max<qreal>(0, width() - label);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(0, 0, wave, height()), image_);
  painter.translate(wave, 0);
  painter.scale(zoom, zoom);
  if (label_.isNull()) {
    painter.fillRect(QRect(0, 0, 32, WAVE_IMAGE_HEIGHT), QColor(LIGHT_GREY));
  } else {
    painter.drawPixmap(QPoint(0, 0), label_.forRatio(devicePixelRatioF() * zoom));
  }
}

}  // namespace quenor::ui
