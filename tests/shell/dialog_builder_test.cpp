// The builder on a small table of its own and on the main panel's table: widget kinds in table
// order, dialog units to pixels, lookup by id, radio groups, names and the grey background.
#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <array>

#include "shell/dialogs/bitmap_button.h"
#include "shell/dialogs/dialog_builder.h"
#include "shell/panel/panel_table.h"
#include "tests/shell/support/widget_driver.h"

using namespace quenor::ui;
using quenor::testing::clickButton;

namespace {

// Fills a table row field by field; what is not named here keeps ControlSpec's default. Group 0
// stands for no radio group.
constexpr ControlSpec row(int id, ControlKind kind, const char* text, int x, int y, int w, int h,
                          int group = 0) {
  ControlSpec c;
  c.id = id;
  c.kind = kind;
  c.text = text;
  c.x = x;
  c.y = y;
  c.width = w;
  c.height = h;
  c.group = group;
  return c;
}

// Works on its own copy of the row, so it can wrap a call to row inside the constexpr table.
constexpr ControlSpec disabledRow(ControlSpec c) {
  c.disabled = true;
  return c;
}

// The row has no text, so a name for the control has to come from its picture. The size is fixed
// at 14 by 14 units.
constexpr ControlSpec pictureRow(int id, ControlKind kind, int bitmap, int x, int y) {
  ControlSpec c = row(id, kind, "", x, y, 14, 14);
  c.bitmap = bitmap;
  return c;
}

using K = ControlKind;
// The tests depend on positions as well as ids: widgets[7] is the "&Go..." button because that row
// has index 7. New rows belong at the end, and away from the gaps that the growing texts are
// measured in.
constexpr std::array SMALL_CONTROLS = {
    row(NO_ID, K::Frame, "", 0, 0, 100, 50),
    row(7, K::CheckBox, "Ch&eck", 4, 4, 40, 10),
    row(7, K::TextRight, "Seven:", 50, 4, 20, 8),  // shares the check box's id
    row(10, K::RadioButton, "A", 4, 20, 20, 8, 1),
    row(11, K::RadioButton, "B", 28, 20, 20, 8, 1),
    row(20, K::RadioButton, "C", 4, 30, 20, 8, 2),
    row(21, K::RadioButton, "D", 28, 30, 20, 8, 2),
    disabledRow(row(30, K::PushButton, "&Go...", 60, 20, 30, 10)),
    row(40, K::HScrollBar, "", 4, 40, 60, 9),
    row(41, K::VScrollBar, "", 80, 4, 12, 40),
    row(234, K::BitmapButton, "&Make", 100, 4, 42, 14),
    pictureRow(877, K::BitmapLabel, 1877, 100, 30),
    row(50, K::Frame, "Title", 0, 60, 60, 20),
    row(51, K::Line, "", 0, 85, 60, 1),
    row(540, K::TextCentre, "", 4, 90, 16, 8),
    row(60, K::Text, "+0050 %", 100, 50, 10, 8),
    row(61, K::CheckBox, "X", 130, 50, 20, 8),
    // A value between the names of its bar's ends, all three running into the gaps between.
    row(62, K::Text, "L", 70, 70, 6, 8),
    row(63, K::TextCentre, "-0128", 88, 70, 20, 8),
    row(64, K::TextRight, "H", 124, 70, 6, 8),
};

// The spec is static, so the reference stays valid for all tests and repeated calls give the same
// object.
const DialogSpec& smallDialog() {
  static const DialogSpec spec{"DIALOG_SMALL", "", "Arial", 8, 160, 100, SMALL_CONTROLS};
  return spec;
}

// Asks Qt's accessibility layer, so the name is what a screen reader would get. A widget without
// an interface gives an empty string; Qt owns the interface, so it is not deleted here.
QString accessibleName(QWidget* widget) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(QAccessible::Name) : QString();
}

}  // namespace

// Each test that builds a dialog does so on a form of its own. The form is declared before the
// BuiltDialog and so outlives it, and the widgets are the form's children and go with it.
class DialogBuilderTest : public QObject {
  Q_OBJECT

 private slots:
  void fontIsArialEightPointsAtNinetySixDpi();
  void unitsRoundLikeTheDialogConversion_data();
  void unitsRoundLikeTheDialogConversion();
  void widgetsInTableOrderWithTheirKinds();
  void placesControlsInDialogUnits();
  void firstControlOfAnIdWins();
  void radioGroupsAreSeparate();
  void commandsCarryTheDialogId();
  void namesForEveryControl_data();
  void namesForEveryControl();
  void plainTextDropsMnemonics_data();
  void plainTextDropsMnemonics();
  void textsGrowIntoFreeSpaceOnly();
  void greyBackground();
  void synthPanelSizeAndEveryIdFound();
  void aFocusedBarShowsItsFocus();
};

void DialogBuilderTest::fontIsArialEightPointsAtNinetySixDpi() {
  // pixelSize() returns -1 for a font set in points, so the check below also shows that the size
  // is fixed in pixels, whatever the screen's resolution.
  const QFont font = dialogFont(smallDialog());
  QCOMPARE(font.family(), QStringLiteral("Arial"));
  QCOMPARE(font.pixelSize(), 11);  // 8 x 96 / 72 = 10.67
}

void DialogBuilderTest::unitsRoundLikeTheDialogConversion_data() {
  QTest::addColumn<int>("units");
  QTest::addColumn<int>("xPixels");
  QTest::addColumn<int>("yPixels");
  // Base 5 x 13 pixels: x = units * 5 / 4, y = units * 13 / 8, rounded.
  QTest::newRow("0") << 0 << 0 << 0;
  QTest::newRow("1") << 1 << 1 << 2;
  // 4 x 13 / 8 is 6.5 and goes up to 7: halves round upwards. Cutting off the fraction would give
  // 6.
  QTest::newRow("4") << 4 << 5 << 7;
  QTest::newRow("9") << 9 << 11 << 15;
  // The main panel is 483 units wide and 292 high: 603.75 pixels become 604 in width and 474.5
  // become 475 in height.
  QTest::newRow("483") << 483 << 604 << 785;
  QTest::newRow("292") << 292 << 365 << 475;
}

void DialogBuilderTest::unitsRoundLikeTheDialogConversion() {
  QFETCH(int, units);
  QFETCH(int, xPixels);
  QFETCH(int, yPixels);
  // The base is given outright, so the expected pixels do not depend on the fonts installed.
  const DialogUnits du(5, 13);
  QCOMPARE(du.x(units), xPixels);
  QCOMPARE(du.y(units), yPixels);
}

void DialogBuilderTest::widgetsInTableOrderWithTheirKinds() {
  QWidget form;
  const BuiltDialog built = buildDialog(smallDialog(), &form);
  const auto& widgets = built.widgets();
  // Each row yields exactly one widget, frames and lines included, so the index in widgets() is
  // the index in the table.
  QCOMPARE(widgets.size(), qsizetype(SMALL_CONTROLS.size()));
  QVERIFY(qobject_cast<QFrame*>(widgets[0]));
  QVERIFY(qobject_cast<QCheckBox*>(widgets[1]));
  QVERIFY(qobject_cast<QLabel*>(widgets[2]));
  // The mask removes the vertical alignment bits, which would otherwise spoil the comparison.
  QCOMPARE(qobject_cast<QLabel*>(widgets[2])->alignment() & Qt::AlignHorizontal_Mask,
           Qt::AlignRight);
  QVERIFY(qobject_cast<QRadioButton*>(widgets[3]));
  QVERIFY(qobject_cast<QPushButton*>(widgets[7]));
  QCOMPARE(qobject_cast<QScrollBar*>(widgets[8])->orientation(), Qt::Horizontal);
  QCOMPARE(qobject_cast<QScrollBar*>(widgets[9])->orientation(), Qt::Vertical);
  QVERIFY(qobject_cast<BitmapButton*>(widgets[10]));
  QVERIFY(qobject_cast<QLabel*>(widgets[11]));
  QCOMPARE(qobject_cast<QGroupBox*>(widgets[12])->title(), QStringLiteral("Title"));
  QCOMPARE(qobject_cast<QLabel*>(widgets[14])->alignment() & Qt::AlignHorizontal_Mask,
           Qt::AlignHCenter);
  // Children stack in creation order: a frame lies beneath the controls after it.
  QCOMPARE(form.children().indexOf(widgets[0]) < form.children().indexOf(widgets[1]), true);
  // The one row wrapped in disabledRow; the check box after it shows that other controls stay
  // enabled.
  QVERIFY(!built.find<QPushButton>(30)->isEnabled());
  QVERIFY(built.find<QCheckBox>(7)->isEnabled());
}

void DialogBuilderTest::placesControlsInDialogUnits() {
  QWidget form;
  const BuiltDialog built = buildDialog(smallDialog(), &form);
  const DialogUnits& du = built.units();
  const QFontMetrics metrics(dialogFont(smallDialog()));
  // The base comes from the metrics of the font actually found, which may be a substitute for
  // Arial. The expected places below are therefore computed through du and not written as pixels.
  QCOMPARE(du.baseWidth(), metrics.averageCharWidth());
  QCOMPARE(du.baseHeight(), metrics.height());
  // Scroll bars keep their table rectangle exactly. Texts and check boxes may be wider than their
  // rows, so they are checked in textsGrowIntoFreeSpaceOnly.
  QCOMPARE(built.control(40)->geometry(), QRect(du.x(4), du.y(40), du.x(60), du.y(9)));
  QCOMPARE(built.control(41)->geometry(), QRect(du.x(80), du.y(4), du.x(12), du.y(40)));
  QCOMPARE(form.size(), QSize(du.x(160), du.y(100)));
  QCOMPARE(form.font().pixelSize(), 11);
}

void DialogBuilderTest::firstControlOfAnIdWins() {
  QWidget form;
  const BuiltDialog built = buildDialog(smallDialog(), &form);
  QVERIFY(qobject_cast<QCheckBox*>(built.control(7)));
  // The lookup takes the first control with the id and then casts it. The label that shares id 7
  // is not searched for, so asking for a QLabel gives null.
  QCOMPARE(built.find<QLabel>(7), nullptr);
  QCOMPARE(built.control(999), nullptr);
  QCOMPARE(built.control(7)->objectName(), QStringLiteral("id7"));
}

void DialogBuilderTest::radioGroupsAreSeparate() {
  QWidget form;
  const BuiltDialog built = buildDialog(smallDialog(), &form);
  form.show();
  QButtonGroup* first = built.groupOf(10);
  QButtonGroup* second = built.groupOf(21);
  QVERIFY(first && second && first != second);
  QCOMPARE(built.groupOf(11), first);
  // Id 40 is a scroll bar, which belongs to no radio group.
  QCOMPARE(built.groupOf(40), nullptr);
  clickButton(built.find<QRadioButton>(10));
  clickButton(built.find<QRadioButton>(21));
  QCOMPARE(first->checkedId(), 10);
  QCOMPARE(second->checkedId(), 21);
  clickButton(built.find<QRadioButton>(11));
  QCOMPARE(first->checkedId(), 11);
  // Buttons exclude each other within their own group: 11 clears 10, while 21 in the other group
  // stays checked.
  QVERIFY(!built.find<QRadioButton>(10)->isChecked());
  QCOMPARE(second->checkedId(), 21);
}

void DialogBuilderTest::commandsCarryTheDialogId() {
  QWidget form;
  const BuiltDialog built = buildDialog(smallDialog(), &form);
  form.show();
  // The spy has to be connected before the clicks, as it records just the signals sent after that.
  QSignalSpy spy(built.commands(), &QButtonGroup::idClicked);
  clickButton(built.find<QCheckBox>(7));
  clickButton(built.find<QAbstractButton>(234));
  clickButton(built.find<QPushButton>(30));  // disabled: no command
  QCOMPARE(spy.size(), 2);
  // The first index is the signal, the second its argument: the id from the table.
  QCOMPARE(spy[0][0].toInt(), 7);
  QCOMPARE(spy[1][0].toInt(), 234);
  // Being in the command group does not stop a check box from toggling, and the click on another
  // button does not clear it.
  QVERIFY(built.find<QCheckBox>(7)->isChecked());
}

void DialogBuilderTest::namesForEveryControl_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<QString>("name");
  QTest::newRow("check box") << 7 << "Check";
  QTest::newRow("push button") << 30 << "Go...";
  QTest::newRow("radio") << 10 << "A";
  QTest::newRow("bitmap button shows Make") << 234 << "Make";
  // This row's text is empty, so the builder has to supply "OSC" for picture 1877.
  QTest::newRow("bitmap label shows OSC") << 877 << "OSC";
  QTest::newRow("titled frame") << 50 << "Title";
}

void DialogBuilderTest::namesForEveryControl() {
  QFETCH(int, id);
  QFETCH(QString, name);
  QWidget form;
  const BuiltDialog built = buildDialog(smallDialog(), &form);
  QCOMPARE(accessibleName(built.control(id)), name);
}

void DialogBuilderTest::plainTextDropsMnemonics_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("plain");
  QTest::newRow("leading") << "&Make"
                           << "Make";
  QTest::newRow("inner") << "Ch&eck"
                         << "Check";
  // A doubled ampersand stands for one that is shown, so one of the two must remain.
  QTest::newRow("doubled") << "Salt && Pepper"
                           << "Salt & Pepper";
  QTest::newRow("none") << "Load..."
                        << "Load...";
  // An ampersand with no character after it marks nothing and is dropped.
  QTest::newRow("trailing") << "End&"
                            << "End";
}

void DialogBuilderTest::plainTextDropsMnemonics() {
  QFETCH(QString, text);
  QFETCH(QString, plain);
  // The temporary byte array lives until the end of this statement, so the pointer is valid
  // throughout the call.
  QCOMPARE(plainText(text.toUtf8().constData()), plain);
}

void DialogBuilderTest::textsGrowIntoFreeSpaceOnly() {
  QWidget form;
  const BuiltDialog built = buildDialog(smallDialog(), &form);
  const DialogUnits& du = built.units();
  QWidget* text = built.control(60);
  QWidget* box = built.control(61);
  // A left-aligned text keeps its left edge and grows to the right alone.
  QCOMPARE(text->x(), du.x(100));
  QCOMPARE(text->geometry().right() + 1, box->x());  // up to the check box, not over it
  // The check box only as wide as its text needs, so that a click in its middle hits it.
  QCOMPARE(box->width(), std::max(du.x(20), box->sizeHint().width()));
  form.show();
  // Without a position the click lands in the middle of the widget, so a box stretched far beyond
  // its text could miss.
  QTest::mouseClick(box, Qt::LeftButton);
  QVERIFY(qobject_cast<QCheckBox*>(box)->isChecked());
  // Texts let the mouse through, so one that has grown cannot take a click meant for what lies
  // beneath it.
  QVERIFY(text->testAttribute(Qt::WA_TransparentForMouseEvents));
  QVERIFY(!box->testAttribute(Qt::WA_TransparentForMouseEvents));
  // A centred text grows evenly on both sides by half the gap to the form's left edge: a
  // centred neighbour would take the other half.
  const QRect centred = built.control(540)->geometry();
  QCOMPARE(centred.left(), du.x(4) / 2);
  // The middle must not move: it is compared with that of the rectangle the table alone would
  // give.
  QCOMPARE(centred.center().x(), du.rect(4, 90, 16, 8).center().x());
  // Texts that run into one gap share it: each takes half, the centred value the same on both
  // sides, and none reaches into another.
  const QRect low = built.control(62)->geometry(), value = built.control(63)->geometry(),
              high = built.control(64)->geometry();
  // With a base width of 5 pixels the left gap is 110 - 96 = 14 and the right one 155 - 135 = 20.
  // "L" then grows by 7 to end at 103, and "H" by 10 to start at 145.
  const int leftGap = du.x(88) - (du.x(70) + du.x(6)), rightGap = du.x(124) - (du.x(88) + du.x(20));
  QCOMPARE(low.right() + 1, du.x(70) + du.x(6) + leftGap / 2);
  QCOMPARE(high.left(), du.x(124) - rightGap / 2);
  // The value grows by the smaller half on both sides so that it stays centred: 25 + 2 x 7 = 39
  // pixels in the example, from 103 to 142. The 3 pixels left before "H" stay empty.
  QCOMPARE(value.width(), du.x(20) + 2 * (std::min(leftGap, rightGap) / 2));
  QVERIFY(low.right() < value.left() && value.right() < high.left());
}

void DialogBuilderTest::greyBackground() {
  QWidget form;
  // The result can be dropped, because the widgets belong to the form.
  buildDialog(smallDialog(), &form);
  form.show();
  const QImage image = form.grab().toImage();
  // A spot where no control lies: right of the small table's controls, below the picture.
  const QColor pixel = image.pixelColor(image.width() - 3, image.height() - 3);
  QCOMPARE(pixel, QColor(192, 192, 192));
}

void DialogBuilderTest::synthPanelSizeAndEveryIdFound() {
  QWidget form;
  const BuiltDialog built = buildDialog(dialogSynth(), &form);
  const DialogUnits& du = built.units();
  QCOMPARE(form.size(), QSize(du.x(483), du.y(292)));
  // The panel addresses 117 as MUTE, which comes before the "Frq:" label.
  QVERIFY(qobject_cast<QCheckBox*>(built.control(117)));
  // A choice of ids from all over the panel; each must be found and, unless it is a scroll bar,
  // have an accessible name.
  for (int id : {101,  109,  69,   222,  110,  111, 113, 166, 73,  54,  58,    1054, 1058,
                 8787, 486,  63,   64,   65,   66,  67,  68,  234, 456, 10074, 74,   75,
                 9051, 9052, 9053, 3097, 3104, 235, 301, 303, 79,  85,  84}) {
    QVERIFY2(built.control(id), qPrintable(QString::number(id)));
    QVERIFY2(!accessibleName(built.control(id)).isEmpty() ||
                 qobject_cast<QScrollBar*>(built.control(id)),
             qPrintable(QString::number(id)));
  }
  QCOMPARE(accessibleName(built.control(235)), QStringLiteral("Play"));
  QCOMPARE(accessibleName(built.control(456)), QStringLiteral("Help"));
  // The value text of a bar has the bar's id plus 500, here 554 to 558.
  for (int bar = 54; bar <= 58; ++bar) QVERIFY(built.find<QLabel>(bar + 500));
}

// Tab to a slider shows where the focus went: a frame in the highlight colour inside the bar's
// edge, gone when the focus leaves.
void DialogBuilderTest::aFocusedBarShowsItsFocus() {
  QWidget form;
  // Both widgets belong to the form, which deletes them at the end of the test.
  auto* bar = new DialogScrollBar(Qt::Horizontal, &form);
  bar->setGeometry(10, 10, 100, 12);
  auto* other = new QPushButton(QStringLiteral("Other"), &form);
  other->setGeometry(10, 40, 60, 20);
  form.show();
  // Focus and its drawing need the window on the screen, so nothing is checked before it is
  // exposed.
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QColor highlight = bar->palette().color(QPalette::Active, QPalette::Highlight);
  // Each call draws the bar afresh and takes the pixel halfway along its top row, where the frame
  // runs.
  const auto edgePixel = [bar]() {
    return QColor(bar->grab().toImage().pixel(bar->width() / 2, 0));
  };
  other->setFocus();
  QVERIFY(edgePixel() != highlight);
  // The reason is given as Tab, the way a keyboard user arrives at the bar.
  bar->setFocus(Qt::TabFocusReason);
  QVERIFY(bar->hasFocus());
  QCOMPARE(edgePixel(), highlight);
  other->setFocus();
  QVERIFY(edgePixel() != highlight);
}

QTEST_MAIN(DialogBuilderTest)
#include "dialog_builder_test.moc"
