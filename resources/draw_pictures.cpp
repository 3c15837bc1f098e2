// Draws the program's pictures into a folder (resources/bitmaps/), each at its own size and again
// at twice the size for HiDPI screens ("<name>@2x.png"). Built only on demand:
//   cmake --build build --target quenor_draw_pictures
//   QT_QPA_PLATFORM=offscreen build/quenor_draw_pictures resources/bitmaps
// Every picture is drawn in its 1x pixel coordinates; the 2x file is the same drawing scaled,
// so 1-pixel lines land on pixel centres (x + 0.5) to stay crisp at 1x.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

using Draw = std::function<void(QPainter&)>;

// The palette: the panel's light grey, the dark blue of the picture grounds, the status line's
// cyan with its blue outline, and a light blue for words on the dark ground.
const QColor GREY(192, 192, 192);
const QColor DARK_GREY(128, 128, 128);
const QColor NAVY_TOP(28, 44, 78);
const QColor NAVY_BOTTOM(8, 14, 32);
const QColor INK(4, 8, 20);
const QColor CYAN(0, 255, 255);
const QColor BLUE(0, 0, 255);
const QColor LIGHT_BLUE(150, 214, 255);
const QColor FACE_TEXT(16, 32, 72);

QFont arial(int pixels, int weight = QFont::Normal, bool italic = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixels);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(italic);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

bool save(const QString& folder, const QString& name, int width, int height, const Draw& draw,
          bool doubled) {
  for (int scale : {1, 2}) {
    if (scale == 2 && !doubled) break;
    QImage image(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::TextAntialiasing);
      painter.scale(scale, scale);
      draw(painter);
    }
    const QString file = QDir(folder).filePath(scale == 1 ? name + ".png" : name + "@2x.png");
    if (!image.convertToFormat(QImage::Format_ARGB32).save(file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return false;
    }
  }
  return true;
}

// A path of the text with its left end of the baseline at (x, y).
QPainterPath textPath(const QFont& font, qreal x, qreal y, const QString& text) {
  QPainterPath path;
  path.addText(x, y, font, text);
  return path;
}

// The text centred in rect: the left end of its baseline.
QPointF centredBaseline(const QFont& font, const QRectF& rect, const QString& text) {
  const QFontMetricsF metrics(font);
  const QRectF ink = metrics.tightBoundingRect(text);
  return {rect.center().x() - ink.center().x(), rect.center().y() - ink.center().y()};
}

// A dark blue ground with a rounded edge, lit from above.
void darkGround(QPainter& p, const QRectF& rect, qreal radius) {
  QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
  fill.setColorAt(0.0, NAVY_TOP);
  fill.setColorAt(1.0, NAVY_BOTTOM);
  p.setPen(QPen(INK, 1.0));
  p.setBrush(fill);
  p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  // A thin highlight along the top inside edge.
  p.setPen(QPen(QColor(110, 150, 210, 120), 1.0));
  p.drawLine(QPointF(rect.left() + radius, rect.top() + 1.5),
             QPointF(rect.right() - radius, rect.top() + 1.5));
}

// Text in cyan with a blue rim, the lettering of the status line.
void cyanLettering(QPainter& p, const QPainterPath& path, qreal rim) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(BLUE, rim * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  QLinearGradient fill(path.boundingRect().topLeft(), path.boundingRect().bottomLeft());
  fill.setColorAt(0.0, QColor(225, 255, 255));
  fill.setColorAt(0.55, CYAN);
  fill.setColorAt(1.0, QColor(0, 190, 235));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawPath(path);
}

// The sign of a sound: a tone that swells and dies away, as a trace along y = mid.
QPainterPath burst(qreal left, qreal right, qreal mid, qreal amplitude, qreal cycles) {
  QPainterPath path;
  const int steps = 240;
  for (int i = 0; i <= steps; ++i) {
    const qreal t = static_cast<qreal>(i) / steps;
    const qreal envelope = std::sin(std::numbers::pi * std::pow(t, 0.6)) * std::exp(-1.2 * t);
    const qreal y = mid - amplitude * envelope * std::sin(2 * std::numbers::pi * cycles * t);
    const QPointF point(left + t * (right - left), y);
    if (i == 0) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
  }
  return path;
}

// ---- Labels of the panel's areas: 32 x 14, light blue word on dark blue ----

void areaLabel(QPainter& p, const QString& word) {
  darkGround(p, QRectF(0, 0, 32, 14), 2.5);
  const QFont font = arial(10, QFont::Bold);
  const QPointF at = centredBaseline(font, QRectF(0, 0.5, 32, 14), word);
  p.setFont(font);
  p.setPen(QColor(0, 0, 0, 150));
  p.drawText(at + QPointF(0, 1), word);
  p.setPen(LIGHT_BLUE);
  p.drawText(at, word);
}

// ---- Button faces: raised (up) and sunken (pressed) ----

void buttonFace(QPainter& p, const QRectF& rect, bool pressed) {
  const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient fill(r.topLeft(), r.bottomLeft());
  fill.setColorAt(0.0, pressed ? QColor(172, 172, 176) : QColor(226, 226, 230));
  fill.setColorAt(1.0, pressed ? QColor(196, 196, 200) : QColor(180, 180, 186));
  p.setPen(QPen(QColor(0, 0, 0), 1.0));
  p.setBrush(fill);
  p.drawRoundedRect(r, 2.0, 2.0);
  const qreal l = r.left() + 1, t = r.top() + 1, rr = r.right() - 1, b = r.bottom() - 1;
  if (pressed) {
    p.setPen(QPen(DARK_GREY, 1.0));
    p.drawLine(QPointF(l, b), QPointF(l, t));
    p.drawLine(QPointF(l, t), QPointF(rr, t));
  } else {
    // Two-pixel bevel: white over light, dark grey under darker.
    p.setPen(QPen(Qt::white, 1.0));
    p.drawLine(QPointF(l, b - 1), QPointF(l, t));
    p.drawLine(QPointF(l, t), QPointF(rr - 1, t));
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.0));
    p.drawLine(QPointF(l + 1, b - 2), QPointF(l + 1, t + 1));
    p.drawLine(QPointF(l + 1, t + 1), QPointF(rr - 2, t + 1));
    p.setPen(QPen(DARK_GREY, 1.0));
    p.drawLine(QPointF(l, b), QPointF(rr, b));
    p.drawLine(QPointF(rr, b), QPointF(rr, t));
    p.setPen(QPen(QColor(128, 128, 128, 120), 1.0));
    p.drawLine(QPointF(l + 1, b - 1), QPointF(rr - 1, b - 1));
    p.drawLine(QPointF(rr - 1, b - 1), QPointF(rr - 1, t + 1));
  }
}

// A word button, 72 x 22: a sign in a small dark disc, then the word.
void wordButton(QPainter& p, const QString& word, bool pressed,
                const std::function<void(QPainter&, QPointF)>& sign) {
  buttonFace(p, QRectF(0, 0, 72, 22), pressed);
  const qreal shift = pressed ? 1.0 : 0.0;
  const QPointF centre(14.5 + shift, 11.0 + shift);
  QRadialGradient disc(centre - QPointF(2, 3), 9);
  disc.setColorAt(0.0, QColor(60, 92, 150));
  disc.setColorAt(1.0, NAVY_BOTTOM);
  p.setPen(QPen(INK, 1.0));
  p.setBrush(disc);
  p.drawEllipse(centre, 7.0, 7.0);
  sign(p, centre);
  const QFont font = arial(13, QFont::Bold);
  const QPointF at = centredBaseline(font, QRectF(22 + shift, shift, 46, 22), word);
  p.setFont(font);
  p.setPen(QColor(255, 255, 255, 170));
  p.drawText(at + QPointF(0, 1), word);
  p.setPen(FACE_TEXT);
  p.drawText(at, word);
}

void makeSign(QPainter& p, QPointF c) {
  QPainterPath wave = burst(c.x() - 5, c.x() + 5, c.y(), 4.2, 2.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(CYAN, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(wave);
}

void playSign(QPainter& p, QPointF c) {
  QPainterPath triangle;
  triangle.moveTo(c + QPointF(-2.5, -4.5));
  triangle.lineTo(c + QPointF(4.5, 0));
  triangle.lineTo(c + QPointF(-2.5, 4.5));
  triangle.closeSubpath();
  p.setPen(QPen(QColor(0, 90, 30), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(80, 240, 120));
  p.drawPath(triangle);
}

// The help button, 22 x 22: a white question mark on a blue disc.
void helpButton(QPainter& p, bool pressed) {
  buttonFace(p, QRectF(0, 0, 22, 22), pressed);
  const qreal shift = pressed ? 1.0 : 0.0;
  const QPointF centre(11.0 + shift, 11.0 + shift);
  QRadialGradient disc(centre - QPointF(2, 3), 10);
  disc.setColorAt(0.0, QColor(90, 150, 255));
  disc.setColorAt(1.0, QColor(10, 40, 170));
  p.setPen(QPen(QColor(0, 16, 80), 1.0));
  p.setBrush(disc);
  p.drawEllipse(centre, 7.5, 7.5);
  const QFont font = arial(13, QFont::Bold);
  const QPointF at = centredBaseline(font, QRectF(centre - QPointF(8, 8), QSizeF(16, 16)), "?");
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(at, "?");
}

// ---- The banner: the program's name as a logo on dark blue ----

void banner(QPainter& p, const QRectF& rect, int letterPixels, bool tagline) {
  darkGround(p, rect, 3.0);
  // A faint trace of a sound behind the name.
  p.save();
  p.setClipRect(rect.adjusted(1, 1, -1, -1));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 200, 255, 70), 1.0));
  p.drawPath(burst(rect.left() + 2, rect.right() - 2, rect.center().y(), rect.height() * 0.38, 9));
  p.setPen(QPen(QColor(0, 200, 255, 35), 1.0));
  p.drawPath(burst(rect.left() + 2, rect.right() - 2, rect.center().y(), rect.height() * 0.25, 14));
  p.restore();

  QFont font = arial(letterPixels, QFont::Black, true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, letterPixels * 0.06);
  const QString name = QStringLiteral("QUENOR");
  QRectF nameBox = rect;
  if (tagline) nameBox.setBottom(rect.bottom() - 7);
  const QPointF at = centredBaseline(font, nameBox, name);
  cyanLettering(p, textPath(font, at.x(), at.y(), name), 1.0);

  if (tagline) {
    QFont small = arial(7, QFont::Bold);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    const QString words = QStringLiteral("SOUND EFFECTS");
    const QFontMetricsF metrics(small);
    const qreal width = metrics.horizontalAdvance(words);
    p.setFont(small);
    p.setPen(LIGHT_BLUE);
    p.drawText(QPointF(rect.center().x() - width / 2, rect.bottom() - 3), words);
  }
}

// ---- The status line's ground, 160 x 32 ----
// The text is drawn over it at (3..5, 1..3) in a 12-pixel font; the bar's 31 blocks stand at
// x = 5 + 5i .. 9 + 5i, y = 18 .. 30. Unlit blocks are hinted here so the bar reads as a meter.

void statusGround(QPainter& p) {
  QLinearGradient fill(0, 0, 0, 32);
  fill.setColorAt(0.0, QColor(14, 30, 58));
  fill.setColorAt(1.0, QColor(4, 10, 24));
  p.fillRect(QRectF(0, 0, 160, 32), fill);
  // Scan lines of a display panel.
  p.setPen(QPen(QColor(255, 255, 255, 9), 1.0));
  for (int y = 1; y < 32; y += 2) p.drawLine(QPointF(0, y + 0.5), QPointF(160, y + 0.5));
  // The bar's channel and its unlit blocks, pixel for pixel where the lit ones will go (a block
  // covers x = 5 + 5i .. 8 + 5i, y = 18 .. 29).
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRect(3, 17, 156, 14), QColor(2, 6, 16));
  p.setPen(QColor(0, 0, 0));
  p.drawLine(3, 17, 158, 17);
  p.drawLine(3, 17, 3, 30);
  p.setPen(QColor(24, 56, 100));
  p.setBrush(QColor(10, 26, 52));
  for (int i = 0; i < 31; ++i) p.drawRect(QRect(5 + 5 * i, 18, 3, 11));
  p.setRenderHint(QPainter::Antialiasing, true);
  // The sunken edge of the wave views: dark grey top and left, white bottom and right.
  p.setPen(QPen(DARK_GREY, 1.0));
  p.drawLine(QPointF(0, 0.5), QPointF(160, 0.5));
  p.drawLine(QPointF(0.5, 0), QPointF(0.5, 32));
  p.setPen(QPen(Qt::white, 1.0));
  p.drawLine(QPointF(159.5, 1), QPointF(159.5, 32));
  p.drawLine(QPointF(1, 31.5), QPointF(160, 31.5));
}

// ---- The channel labels beside the wave views, 32 x 32 ----

void channelLabel(QPainter& p, const QString& letter, bool right) {
  QLinearGradient fill(0, 0, 0, 32);
  fill.setColorAt(0.0, QColor(18, 34, 64));
  fill.setColorAt(1.0, QColor(2, 6, 16));
  p.fillRect(QRectF(0, 0, 32, 32), fill);
  // A speaker facing away from the centre line of the two channels.
  p.save();
  if (right) {
    p.translate(32, 0);
    p.scale(-1, 1);
  }
  QPainterPath speaker;
  speaker.moveTo(5, 11.5);
  speaker.lineTo(8, 11.5);
  speaker.lineTo(12, 8);
  speaker.lineTo(12, 24);
  speaker.lineTo(8, 20.5);
  speaker.lineTo(5, 20.5);
  speaker.closeSubpath();
  p.setPen(QPen(QColor(60, 110, 170), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(QColor(32, 64, 110));
  p.drawPath(speaker);
  p.restore();
  const QFont font = arial(19, QFont::Black);
  const QPointF at = centredBaseline(font, QRectF(right ? 1 : 12, 1, 19, 30), letter);
  cyanLettering(p, textPath(font, at.x(), at.y(), letter), 1.0);
  // The same sunken edge as the wave view it stands beside.
  p.setPen(QPen(DARK_GREY, 1.0));
  p.drawLine(QPointF(0, 0.5), QPointF(32, 0.5));
  p.setPen(QPen(Qt::white, 1.0));
  p.drawLine(QPointF(31.5, 1), QPointF(31.5, 32));
  p.drawLine(QPointF(0, 31.5), QPointF(32, 31.5));
}

// ---- The program's icon, square, any size ----

void icon(QPainter& p, int size) {
  p.scale(size / 64.0, size / 64.0);
  const QRectF tile(2, 2, 60, 60);
  QLinearGradient fill(tile.topLeft(), tile.bottomRight());
  fill.setColorAt(0.0, QColor(40, 70, 130));
  fill.setColorAt(1.0, QColor(4, 10, 28));
  p.setPen(QPen(QColor(0, 4, 16), 2.0));
  p.setBrush(fill);
  p.drawRoundedRect(tile, 12, 12);
  p.setPen(QPen(QColor(120, 170, 240, 110), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(tile.adjusted(2.5, 2.5, -2.5, -2.5), 10, 10);
  // A tone that swells and dies away, in the status line's cyan over a blue rim.
  // Fewer, bolder cycles at the small sizes, where thin strokes run together.
  const bool small = size <= 24;
  const QPainterPath wave = burst(9, 55, 32, 20, small ? 2.0 : size <= 32 ? 3.5 : 4.5);
  p.setPen(QPen(BLUE, small ? 10.0 : 7.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(wave);
  p.setPen(QPen(CYAN, small ? 5.5 : 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(wave);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // text needs the font database of a gui application
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  if (!QDir().mkpath(folder)) return 1;
  bool ok = true;
  auto picture = [&](const QString& name, int width, int height, const Draw& draw,
                     bool doubled = true) {
    ok = save(folder, name, width, height, draw, doubled) && ok;
  };

  picture("BITMAP_LEFT", 32, 32, [](QPainter& p) { channelLabel(p, "L", false); });
  picture("BITMAP_RIGHT", 32, 32, [](QPainter& p) { channelLabel(p, "R", true); });
  picture("BITMAP_QUENOR", 160, 32,
          [](QPainter& p) { banner(p, QRectF(0, 0, 160, 32), 25, false); });
  picture("BITMAP_SBGK", 160, 32, statusGround);
  picture("1521", 134, 30, [](QPainter& p) { banner(p, QRectF(0, 0, 134, 30), 17, true); });

  // Area labels: 1876 ENV, 1877 OSC, 1878 EFX, 1879 SVF, 1880 GEN.
  const char* const words[] = {"ENV", "OSC", "EFX", "SVF", "GEN"};
  for (int i = 0; i < 5; ++i) {
    picture(QString::number(1876 + i), 32, 14,
            [word = QString(words[i])](QPainter& p) { areaLabel(p, word); });
  }

  // Button faces: id + 1000 up, id + 3000 pressed.
  for (bool pressed : {false, true}) {
    const int offset = pressed ? 3000 : 1000;
    picture(QString::number(234 + offset), 72, 22,
            [pressed](QPainter& p) { wordButton(p, "Make", pressed, makeSign); });
    picture(QString::number(235 + offset), 72, 22,
            [pressed](QPainter& p) { wordButton(p, "Play", pressed, playSign); });
    picture(QString::number(456 + offset), 22, 22,
            [pressed](QPainter& p) { helpButton(p, pressed); });
  }

  // The icon: ICON_QUENOR (32, with its @2x) and one file per size for the desktop, which
  // needs no doubled files.
  picture("ICON_QUENOR", 32, 32, [](QPainter& p) { icon(p, 32); });
  for (int size : {16, 24, 48, 64, 128, 256}) {
    picture(
        QString("ICON_QUENOR_%1").arg(size), size, size, [size](QPainter& p) { icon(p, size); },
        false);
  }
  return ok ? 0 : 1;
}
