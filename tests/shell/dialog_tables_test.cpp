// The dialog tables hold together: ids are unique (but for the panel's 117 pair), every slider
// has its value text, the radio groups are the panel's groups, every control lies inside its
// dialog, and every picture a table names is built in at 1x and 2x.
#include <QImage>
#include <QSet>
#include <QString>
#include <QtTest>
#include <map>
#include <set>
#include <vector>

#include "shell/designer/designer_table.h"
#include "shell/dialogs/dialog_layout.h"
#include "shell/panel/panel_table.h"
#include "shell/window/box_tables.h"

using quenor::ui::ControlKind;
using quenor::ui::ControlSpec;
using quenor::ui::DialogSpec;
using quenor::ui::NO_ID;

namespace {

// The tests compare these pointers with the address of dialogSynth() and the others, which works
// because each function returns the same object on every call. A new dialog has to be added here
// to be checked at all.
std::vector<const DialogSpec*> allDialogs() {
  return {&quenor::ui::dialogSynth(), &quenor::ui::dialogCustom(), &quenor::ui::dialogIntro(),
          &quenor::ui::dialogAbout()};
}

// The first control with the id, as a builder's lookup finds it.
const ControlSpec* first(const DialogSpec& dialog, int id) {
  for (const ControlSpec& c : dialog.controls) {
    if (c.id == id) return &c;
  }
  // No control has the id; callers check for null before they use the result.
  return nullptr;
}

bool isText(ControlKind kind) {
  return kind == ControlKind::Text || kind == ControlKind::TextRight ||
         kind == ControlKind::TextCentre;
}

// Reads from the resources built into the program. A missing picture gives a null image and no
// error, so a test that needs the picture has to check isNull or the size.
QImage picture(const QString& name) { return QImage(QStringLiteral(":/bitmaps/%1").arg(name)); }

}  // namespace

// Reads just the tables and the built-in pictures; no dialog is built. A failed check ends its
// slot at the first bad control, so the messages carry the dialog's name or the id.
class DialogTablesTest : public QObject {
  Q_OBJECT

 private slots:
  void idsAreUniqueButThePanelsMuteAndFrqPair() {
    for (const DialogSpec* dialog : allDialogs()) {
      std::multiset<int> ids;
      for (const ControlSpec& c : dialog->controls) {
        // NO_ID is shared by controls that nobody looks up, so it is left out of the count.
        if (c.id != NO_ID) ids.insert(c.id);
      }
      for (int id : ids) {
        // The exception is exact: in the main panel 117 must occur twice, so a third use fails
        // just as a lost one does.
        const bool pair = dialog == &quenor::ui::dialogSynth() && id == 117;
        QVERIFY2(ids.count(id) == (pair ? 2u : 1u),
                 qPrintable(QStringLiteral("%1: id %2").arg(dialog->name).arg(id)));
      }
    }
    // 117 is addressed as the MUTE check box, so it must come before the "Frq:" label.
    const ControlSpec* mute = first(quenor::ui::dialogSynth(), 117);
    QVERIFY(mute);
    QCOMPARE(mute->kind, ControlKind::CheckBox);
    QCOMPARE(QString(mute->text), QStringLiteral("MUTE"));
  }

  void everyScrollBarHasItsValueText() {
    for (const DialogSpec* dialog : allDialogs()) {
      for (const ControlSpec& c : dialog->controls) {
        if (c.kind != ControlKind::HScrollBar && c.kind != ControlKind::VScrollBar) continue;
        // The value text is found by adding 500 to the bar's id, so bar 54 needs a text with id
        // 554.
        const ControlSpec* value = first(*dialog, c.id + 500);
        QVERIFY2(value && isText(value->kind),
                 qPrintable(QStringLiteral("%1: bar %2").arg(dialog->name).arg(c.id)));
      }
    }
  }

  void controlsLieInsideTheirDialog() {
    for (const DialogSpec* dialog : allDialogs()) {
      for (const ControlSpec& c : dialog->controls) {
        const QString what =
            QStringLiteral("%1: id %2 \"%3\"").arg(dialog->name).arg(c.id).arg(c.text);
        QVERIFY2(c.width > 0 && c.height > 0, qPrintable(what));
        QVERIFY2(c.x >= 0 && c.y >= 0, qPrintable(what));
        // A control may touch the right or bottom edge: x + width equal to the dialog's width
        // still passes.
        QVERIFY2(c.x + c.width <= dialog->width && c.y + c.height <= dialog->height,
                 qPrintable(what));
      }
    }
  }

  void radioGroupsAreThePanelsGroups() {
    const std::vector<std::set<int>> expected = {
        {101, 102, 103, 104},                        // oscillator page
        {105, 106, 107, 108, 109},                   // waveform
        {777, 778, 779},                             // envelope page
        {8787, 8788, 8789},                          // filter position
        {3097, 3098, 3100, 3101, 3102, 3103, 3104},  // effect (no 3099)
        {301, 302, 303},                             // output rate
    };
    // Collects the ids by group number. If two groups were given the same number, their ids would
    // merge into one set and the comparison at the end would fail.
    std::map<int, std::set<int>> groups;
    for (const DialogSpec* dialog : allDialogs()) {
      for (const ControlSpec& c : dialog->controls) {
        if (c.kind == ControlKind::RadioButton) {
          // Radio buttons need a group number above 0, since 0 stands for no group, and they occur
          // in the main panel alone.
          QVERIFY2(c.group > 0 && dialog == &quenor::ui::dialogSynth(),
                   qPrintable(QString::number(c.id)));
          groups[c.group].insert(c.id);
        } else {
          QCOMPARE(c.group, 0);
        }
      }
    }
    // The group numbers are dropped here: what counts is which ids belong together, not how the
    // groups are numbered.
    std::set<std::set<int>> found;
    for (const auto& [number, ids] : groups) found.insert(ids);
    QCOMPARE(found, std::set<std::set<int>>(expected.begin(), expected.end()));
  }

  void onlyChooseAndLikeAmpStartDisabled() {
    std::set<int> disabled;
    for (const DialogSpec* dialog : allDialogs()) {
      for (const ControlSpec& c : dialog->controls) {
        if (c.disabled) disabled.insert(c.id);
      }
    }
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // braces.
    QCOMPARE(disabled, (std::set<int>{69, 73}));
  }

  void okIsTheDefaultButtonOfTheWelcomeAndAboutBoxes() {
    for (const DialogSpec* dialog : allDialogs()) {
      for (const ControlSpec& c : dialog->controls) {
        // Every control is compared, not just the OK buttons, so a second default button in any
        // dialog fails too.
        const bool ok = c.id == 1 && (dialog == &quenor::ui::dialogIntro() ||
                                      dialog == &quenor::ui::dialogAbout());
        QCOMPARE(c.defaultButton, ok);
        if (ok) QCOMPARE(c.kind, ControlKind::PushButton);
      }
    }
  }

  // Every picture a table names, up and pressed faces alike, exists at 1x and twice that at 2x.
  void everyPictureOfTheTablesIsBuiltIn() {
    QSet<QString> names;
    for (const DialogSpec* dialog : allDialogs()) {
      for (const ControlSpec& c : dialog->controls) {
        if (c.kind == ControlKind::BitmapLabel || c.kind == ControlKind::Picture) {
          // Labels and pictures name their bitmap in the table, while a bitmap button's faces
          // follow from its id: 234 has 1234 for the up face and 3234 for the pressed one.
          names.insert(QString::number(c.bitmap));
        } else if (c.kind == ControlKind::BitmapButton) {
          names.insert(QString::number(c.id + 1000));
          names.insert(QString::number(c.id + 3000));
        }
      }
    }
    // Shows that names were really collected; with an empty set the loop below would pass without
    // checking a picture.
    QVERIFY(names.contains("1521"));
    for (const QString& name : names) {
      const QImage normal = picture(name + ".png");
      const QImage doubled = picture(name + "@2x.png");
      QVERIFY2(!normal.isNull() && !doubled.isNull(), qPrintable(name));
      // Both sizes count real pixels, so a 72 x 22 picture needs a 144 x 44 partner.
      QCOMPARE(doubled.size(), normal.size() * 2);
    }
    // Pressed faces stand in for the up faces: same size, different pixels.
    for (int id : {234, 235, 456}) {
      const QImage up = picture(QStringLiteral("%1.png").arg(id + 1000));
      const QImage pressed = picture(QStringLiteral("%1.png").arg(id + 3000));
      QCOMPARE(pressed.size(), up.size());
      QVERIFY(pressed != up);
    }
  }

  void namedPicturesHaveTheirSizes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("left") << "BITMAP_LEFT" << QSize(32, 32);
    QTest::newRow("right") << "BITMAP_RIGHT" << QSize(32, 32);
    QTest::newRow("banner") << "BITMAP_QUENOR" << QSize(160, 32);
    QTest::newRow("status") << "BITMAP_SBGK" << QSize(160, 32);
    QTest::newRow("icon") << "ICON_QUENOR" << QSize(32, 32);
    QTest::newRow("make") << "1234" << QSize(72, 22);
    QTest::newRow("play") << "1235" << QSize(72, 22);
    QTest::newRow("help") << "1456" << QSize(22, 22);
    // These five share one size; 1877 among them is the picture the builder names "OSC".
    for (int bitmap = 1876; bitmap <= 1880; ++bitmap) {
      QTest::newRow(qPrintable(QString::number(bitmap)))
          << QString::number(bitmap) << QSize(32, 14);
    }
  }

  void namedPicturesHaveTheirSizes() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QCOMPARE(picture(name + ".png").size(), size);
    QCOMPARE(picture(name + "@2x.png").size(), size * 2);
  }

  // The status ground stays dark where the cyan text and the bar are drawn over it.
  void statusGroundIsDarkUnderTextAndBar() {
    const QImage ground = picture("BITMAP_SBGK.png");
    // The outermost pixel on each side is left out, so the 160 x 32 picture may have a lighter
    // edge.
    for (int y = 1; y < 31; ++y) {
      for (int x = 1; x < 159; ++x) {
        const QColor c = ground.pixelColor(x, y);
        // Lightness is the mean of the largest and smallest colour part, from 0 to 255: a blue of
        // 128 gives 64 and passes, one of 192 gives 96 and fails.
        QVERIFY2(c.lightness() < 80, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
      }
    }
  }
};

QTEST_MAIN(DialogTablesTest)
#include "dialog_tables_test.moc"
