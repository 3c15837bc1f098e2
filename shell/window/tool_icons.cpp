/*
 * Draws the toolbar's glyphs as vector shapes, so that no bitmap has to be kept per size.
 * toolIcon() tests the name and wraps it in a GlyphEngine, which the returned QIcon owns; when Qt
 * needs the icon, the engine scales the painter to the wanted rectangle and drawGlyph() picks the
 * shape by name. The accepted names and the branches of drawGlyph() are two separate lists, so a
 * new icon needs its name in both.
 */
#include "shell/window/tool_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include "patch/randomize.h"

namespace quenor::ui {

namespace {

// Every glyph is drawn in a 24 x 24 box, scaled to the size asked for.
void drawGlyph(QPainter& p, const QString& name) {
  // The hint, pen and brush stay set on the painter afterwards; GlyphEngine::paint() saves and
  // restores it around the call.
  p.setRenderHint(QPainter::Antialiasing);
  const QPen outline(QColor(40, 40, 40), 1.2);
  if (name == QLatin1String("coin")) {
    p.setPen(outline);
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 120, 0), 1.6));
    p.drawEllipse(QPointF(12, 12), 6, 6);
  } else if (name == QLatin1String("laser")) {
    // A wide red stroke with a thin pale one on the same path gives a bright core; the grey box
    // comes last to cover the beam's lower end at (3, 19).
    p.setPen(QPen(QColor(230, 30, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 19), QPointF(21, 5));
    p.setPen(QPen(QColor(255, 180, 180), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 19), QPointF(21, 5));
    p.setPen(outline);
    p.setBrush(QColor(120, 120, 140));
    p.drawRect(QRectF(2, 17, 5, 5));
  } else if (name == QLatin1String("explosion") || name == QLatin1String("hit")) {
    const bool hit = name == QLatin1String("hit");
    const int points = hit ? 7 : 10;
    const double outer = hit ? 9 : 11, inner = hit ? 4.5 : 5.5;
    QPolygonF star;
    for (int i = 0; i < 2 * points; ++i) {
      const double r = i % 2 ? inner : outer;
      // Corners alternate between the outer and inner radius, half a point apart, starting
      // straight up (y grows downwards). The explosion has 20 corners 18 degrees apart, the first
      // at (12, 1).
      const double a = M_PI * i / points - M_PI / 2;
      star << QPointF(12 + r * std::cos(a), 12 + r * std::sin(a));
    }
    p.setPen(outline);
    p.setBrush(hit ? QColor(250, 250, 250) : QColor(250, 130, 20));
    p.drawPolygon(star);
    p.setBrush(hit ? QColor(220, 40, 40) : QColor(255, 220, 60));
    p.drawEllipse(QPointF(12, 12), inner - 1, inner - 1);
  } else if (name == QLatin1String("jump")) {
    p.setPen(QPen(QColor(30, 140, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath arc(QPointF(3, 20));
    // The control point lies above the box, but the curve only bends towards it: its top is near y
    // = 6.3.
    arc.quadTo(QPointF(12, -4), QPointF(20, 14));
    p.drawPath(arc);
    p.setPen(outline);
    p.setBrush(QColor(30, 140, 40));
    p.drawPolygon(QPolygonF({QPointF(21, 19), QPointF(16, 13), QPointF(23, 11)}));
  } else if (name == QLatin1String("powerup")) {
    p.setPen(outline);
    p.setBrush(QColor(40, 110, 230));
    p.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(21, 12), QPointF(15.5, 12), QPointF(15.5, 21),
                             QPointF(8.5, 21), QPointF(8.5, 12), QPointF(3, 12)}));
  } else if (name == QLatin1String("blip")) {
    p.setPen(QPen(QColor(20, 20, 160), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawPolyline(QPolygonF({QPointF(2, 16), QPointF(7, 16), QPointF(7, 7), QPointF(12, 7),
                              QPointF(12, 16), QPointF(17, 16), QPointF(17, 7), QPointF(22, 7)}));
  } else if (name == QLatin1String("any") || name == QLatin1String("mutate")) {
    const bool mutate = name == QLatin1String("mutate");
    p.setPen(outline);
    p.setBrush(QColor(250, 250, 250));
    const QRectF die = mutate ? QRectF(2, 2, 14, 14) : QRectF(3, 3, 18, 18);
    p.drawRoundedRect(die, 3, 3);
    p.setBrush(QColor(30, 30, 30));
    p.setPen(Qt::NoPen);
    const double d = die.width() / 4;
    for (const QPointF& at :
         {die.center() + QPointF(-d, -d), die.center(), die.center() + QPointF(d, d),
          die.center() + QPointF(d, -d), die.center() + QPointF(-d, d)})
      p.drawEllipse(at, die.width() / 12, die.width() / 12);
    if (mutate) {
      // A curved arrow: the current sound, nudged.
      p.setPen(QPen(QColor(160, 40, 160), 2.0, Qt::SolidLine, Qt::RoundCap));
      // The pips' dark brush is still set and would fill the area enclosed by the open curve.
      p.setBrush(Qt::NoBrush);
      QPainterPath turn(QPointF(20, 8));
      turn.quadTo(QPointF(23, 20), QPointF(11, 21));
      p.drawPath(turn);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(160, 40, 160));
      p.drawPolygon(QPolygonF({QPointF(9, 21), QPointF(14, 17.5), QPointF(14, 24)}));
    }
  } else if (name == QLatin1String("make")) {
    p.setPen(QPen(QColor(20, 20, 160), 2.0, Qt::SolidLine, Qt::RoundCap));
    QPainterPath wave;
    for (int x = 0; x <= 40; ++x) {
      // Half-unit steps from x = 2 to 22 cover two periods of the sine, while the height falls
      // from 8 to about 1.3.
      const QPointF at(2 + x * 0.5, 12 - 8 * std::sin(x * M_PI / 10) * (1 - x / 48.0));
      if (x == 0)
        wave.moveTo(at);
      else
        wave.lineTo(at);
    }
    p.drawPath(wave);
  } else if (name == QLatin1String("test")) {
    p.setPen(outline);
    p.setBrush(QColor(30, 160, 60));
    p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(20, 12), QPointF(6, 21)}));
  }
}

// Draws its glyph at whatever size and device pixel ratio a button asks for.
class GlyphEngine final : public QIconEngine {
 public:
  explicit GlyphEngine(QString name) : name_(std::move(name)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / 24.0, rect.height() / 24.0);
    // Opacity acts on each shape as it is drawn, so overlapping parts of a disabled glyph show
    // through one another.
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    drawGlyph(*painter, name_);
    painter->restore();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    // A new QPixmap has undefined contents, and the glyph leaves part of its box untouched.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }
  QIconEngine* clone() const override { return new GlyphEngine(name_); }

 private:
  QString name_;
};

}  // namespace

QIcon toolIcon(const QString& name) {
  // Built once, on the first call; the kinds' names come from SOUND_KINDS, so they are not
  // repeated here.
  static const QStringList known = [] {
    QStringList names = {QStringLiteral("mutate"), QStringLiteral("make"), QStringLiteral("test")};
    for (SoundKind kind : SOUND_KINDS) names << QString::fromLatin1(soundKindName(kind));
    return names;
  }();
  // Without this test an unknown name would give an icon that is not null yet paints nothing.
  if (!known.contains(name)) return {};
  return QIcon(new GlyphEngine(name));
}

}  // namespace quenor::ui
