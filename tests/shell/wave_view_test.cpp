// The wave views' pictures: the border's colours, silence, full-scale columns, the 832-frame case
// and short sounds, read back pixel by pixel from the off-screen image and from the painted pane.
#include <QtTest>
#include <vector>

#include "output/wave_columns.h"
#include "shell/window/wave_view.h"

using namespace quenor;
using namespace quenor::ui;

namespace {

constexpr QRgb BLACK = 0xFF000000, DARK_GREY = 0xFF808080, LIGHT_GREY = 0xFFC0C0C0;
constexpr QRgb WHITE = 0xFFFFFFFF, BLUE = 0xFF0000FF, MAGENTA = 0xFFFF00FF, RED = 0xFFFF0000;

// Interleaved left/right values of `frames` frames of silence.
std::vector<uint16_t> silence(uint32_t frames) { return std::vector<uint16_t>(2 * frames, 32768); }

QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }

}  // namespace

class WaveViewTest : public QObject {
  Q_OBJECT

 private:
  QWidget parent_;
  WaveView* draw(const std::vector<uint16_t>& samples, int channel) {
    auto* view = new WaveView(&parent_, 1, QStringLiteral("BITMAP_RIGHT"));
    view->drawWave(scanWaveColumns(samples.data(), static_cast<uint32_t>(samples.size()), channel));
    return view;
  }
  // Checks the sunken border on the outermost pixels.
  void checkBorder(const QImage& image) {
    for (int x = 0; x < 415; ++x) QCOMPARE(at(image, x, 0), DARK_GREY);
    for (int y = 0; y < 31; ++y) QCOMPARE(at(image, 0, y), DARK_GREY);
    for (int y = 1; y < 32; ++y) QCOMPARE(at(image, 415, y), WHITE);
    for (int x = 1; x < 416; ++x) QCOMPARE(at(image, x, 31), WHITE);
    QCOMPARE(at(image, 415, 0), LIGHT_GREY);
    QCOMPARE(at(image, 0, 31), LIGHT_GREY);
  }

 private slots:
  void rowsOfValues_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("row");
    QTest::newRow("most negative") << 0 << 32;
    QTest::newRow("one") << 1 << 31;
    QTest::newRow("just below zero") << 32767 << 16;
    QTest::newRow("silence") << 32768 << 16;
    QTest::newRow("just above zero") << 32769 << 15;
    QTest::newRow("most positive") << 65535 << 0;
  }
  void rowsOfValues() {
    QFETCH(int, value);
    QFETCH(int, row);
    QCOMPARE(waveY(static_cast<uint16_t>(value)), row);
  }

  void newViewIsBlackWithItsBorder() {
    WaveView view(&parent_, 33, QStringLiteral("BITMAP_LEFT"));
    QCOMPARE(view.geometry(), QRect(8, 36, 448, 32));
    QCOMPARE(view.image().size(), QSize(416, 32));
    checkBorder(view.image());
    for (int y = 1; y < 31; ++y)
      for (int x = 1; x < 415; ++x) QCOMPARE(at(view.image(), x, y), BLACK);
  }

  void silenceIsAMagentaTraceAlongTheMiddle() {
    const QImage image = draw(silence(832), 0)->image();
    checkBorder(image);
    for (int y = 1; y < 31; ++y) {
      for (int x = 1; x < 415; ++x) QCOMPARE(at(image, x, y), y == 16 ? MAGENTA : BLACK);
    }
  }

  void fullScaleColumnIsRedOverTheWholeHeight() {
    std::vector<uint16_t> samples = silence(832);
    // 832 frames: two frames a column; column 100 covers frames 198 and 199.
    samples[2 * 198] = 0;
    samples[2 * 199] = 65535;
    const QImage image = draw(samples, 0)->image();
    for (int y = 1; y < 31; ++y)
      QCOMPARE(at(image, 100, y), y == 16 ? MAGENTA : RED);  // next column's trace starts at 16
    QCOMPARE(at(image, 99, 16), RED);                        // the trace segment that ends in it
    QCOMPARE(at(image, 98, 16), MAGENTA);
    for (int y = 1; y < 31; ++y) {
      if (y != 16) QCOMPARE(at(image, 99, y), BLACK);
    }
    checkBorder(image);
  }

  void onlyTheChosenChannelIsDrawn() {
    std::vector<uint16_t> samples = silence(832);
    samples[2 * 198 + 1] = 0;  // the right channel only
    const QImage left = draw(samples, 0)->image();
    const QImage right = draw(samples, 1)->image();
    QCOMPARE(at(left, 100, 28), BLACK);
    QCOMPARE(at(right, 100, 28), RED);  // the line from row 31 up to row 16
  }

  void blueColumnsBelowFullScale() {
    std::vector<uint16_t> samples = silence(832);
    samples[2 * 198] = 16384;  // row 24
    samples[2 * 199] = 49152;  // row 8
    const QImage image = draw(samples, 0)->image();
    // The line runs from row 24 up to, not including, row 8; the trace point is row 16.
    for (int y = 1; y < 31; ++y) {
      const QRgb expected = y == 16 ? MAGENTA : (y > 8 && y <= 24 ? BLUE : BLACK);
      QCOMPARE(at(image, 100, y), expected);
    }
  }

  void lastFramesOf832AreNotShown() {
    // Column 415 covers frames 828 and 829; frames 830 and 831 fall outside every column.
    std::vector<uint16_t> tail = silence(832);
    tail[2 * 830] = 0;
    tail[2 * 831] = 65535;
    const QImage hidden = draw(tail, 0)->image();
    for (int y = 1; y < 31; ++y)
      for (int x = 1; x < 415; ++x) QVERIFY(at(hidden, x, y) != RED);

    std::vector<uint16_t> shown = silence(832);
    shown[2 * 829] = 65535;
    const QImage last = draw(shown, 0)->image();
    QCOMPARE(at(last, 414, 16), RED);  // the trace into column 415, whose line the border covers
  }

  void shortSoundsDrawAsSteps() {
    // 16 frames: most columns cover no frame and repeat the previous one, so there are no
    // full-height bars, only a stepped trace (one column meets both values: a short blue line).
    std::vector<uint16_t> samples(32);
    for (int m = 0; m < 16; ++m) samples[2 * m] = static_cast<uint16_t>(m < 8 ? 49152 : 16384);
    const QImage image = draw(samples, 0)->image();
    int blueColumns = 0;
    for (int x = 1; x < 415; ++x) {
      bool blue = false;
      for (int y = 1; y < 31; ++y) blue |= at(image, x, y) == BLUE;
      blueColumns += blue;
      QVERIFY(at(image, x, 2) != BLUE && at(image, x, 29) != BLUE);
    }
    QCOMPARE(blueColumns, 1);
    QCOMPARE(at(image, 100, 8), MAGENTA);
    QCOMPARE(at(image, 300, 24), MAGENTA);
  }

  void repaintCopiesTheLastPicture() {
    std::vector<uint16_t> samples = silence(832);
    samples[2 * 400] = 0;
    WaveView* view = draw(samples, 0);
    const QImage drawn = view->image();
    // The sound is gone; a repaint still shows the same picture, the label beside it.
    samples.assign(samples.size(), 0);
    const QImage painted = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(painted.size(), QSize(448, 32));
    QCOMPARE(painted.copy(0, 0, 416, 32), drawn);
  }
};

QTEST_MAIN(WaveViewTest)
#include "wave_view_test.moc"
