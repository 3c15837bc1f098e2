#include "shell/dialogs/dialog_builder.h"

#include <algorithm>
#include <cstdlib>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include "shell/dialogs/bitmap_button.h"

namespace quenor::ui {

namespace {

// Rounded a * b / c, the way the dialog unit conversion has always rounded.
int mulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// Check boxes and radio buttons with the small indicator and narrow gap of the dialogs they come
// from, so that their texts fit the narrow rectangles of the tables.
class DialogButtonStyle final : public QProxyStyle {
  // The sizes go with the font: the dialogs' 11-pixel font gives them as they are, the larger
  // font of a zoomed window larger ones.
  static int scaled(int pixels, const QWidget* widget) {
    if (!widget) return pixels;
    const int font = QFontInfo(widget->font()).pixelSize();
    return std::max(pixels, (pixels * font + 5) / 11);
  }

 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        return scaled(11, widget);
      case PM_CheckBoxLabelSpacing:
      case PM_RadioButtonLabelSpacing:
        return scaled(3, widget);
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
};

QStyle* dialogButtonStyle() {
  // Owned by the application, so that it outlives every widget that draws with it.
  static QStyle* style = [] {
    auto* s = new DialogButtonStyle;
    s->setParent(qApp);
    return s;
  }();
  return style;
}

// Check boxes, radio buttons and buttons take the focus from Tab, not from a click, so that
// Space after a click still plays; one that has it (reached by Tab) takes Space itself, as
// everywhere else: a check box toggles, a button is pressed.
class SpaceForTheFocusedButton final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
        event->accept();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// A button that Tab stops at whatever Qt's group rules say.
constexpr const char* TAB_STOP_PROPERTY = "quenorTabStop";

void takeFocusFromTab(QWidget* button) {
  if (!qobject_cast<QRadioButton*>(button)) button->setProperty(TAB_STOP_PROPERTY, true);
  static SpaceForTheFocusedButton* filter = [] {
    auto* f = new SpaceForTheFocusedButton;
    f->setParent(qApp);
    return f;
  }();
  button->setFocusPolicy(Qt::TabFocus);
  button->installEventFilter(filter);
}

std::function<bool(const QWidget*)>& lockedQuery() {
  static std::function<bool(const QWidget*)> query;
  return query;
}

// A check box or radio button as a screen reader sees it, whose Toggle and Press actions click
// it as the mouse does, so that the dialog's command (a change of the Patch) follows.
constexpr const char* CHECKABLE_PROPERTY = "quenorCheckable";

class CheckableAccessible final : public QAccessibleWidget {
 public:
  explicit CheckableAccessible(QAbstractButton* button)
      : QAccessibleWidget(button, qobject_cast<QRadioButton*>(button) ? QAccessible::RadioButton
                                                                      : QAccessible::CheckBox) {}
  QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
  QString text(QAccessible::Text t) const override {
    QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && text.isEmpty()) text = plainText(button()->text().toUtf8());
    if (t == QAccessible::Description) text = withLockNote(text, widget());
    return text;
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = button()->isChecked();
    return s;
  }
  QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
  QString localizedActionDescription(const QString& name) const override {
    return name == toggleAction() ? QStringLiteral("Toggles the switch")
                                  : QStringLiteral("Clicks the button");
  }
  void doAction(const QString& name) override {
    if (!button()->isEnabled()) return;
    if (name == toggleAction() || name == pressAction()) button()->click();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* checkableFactory(const QString&, QObject* object) {
  auto* button = qobject_cast<QAbstractButton*>(object);
  if (!button || !button->property(CHECKABLE_PROPERTY).toBool()) return nullptr;
  return new CheckableAccessible(button);
}

void giveCheckableFace(QAbstractButton* button) {
  static const bool installed = [] {
    QAccessible::installFactory(checkableFactory);
    return true;
  }();
  (void)installed;
  button->setProperty(CHECKABLE_PROPERTY, true);
  // A face made before (while the button was created, for a screen reader already listening)
  // goes, so that the next question makes this one.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
  if (face && !dynamic_cast<CheckableAccessible*>(face))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

const char* kindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Frame:
      return "frame";
    case ControlKind::Line:
      return "line";
    case ControlKind::Text:
    case ControlKind::TextRight:
    case ControlKind::TextCentre:
      return "text";
    case ControlKind::BitmapLabel:
      return "bitmapLabel";
    case ControlKind::Picture:
      return "picture";
    case ControlKind::BitmapButton:
      return "bitmapButton";
    case ControlKind::PushButton:
      return "pushButton";
    case ControlKind::CheckBox:
      return "checkBox";
    case ControlKind::RadioButton:
      return "radioButton";
    case ControlKind::HScrollBar:
      return "hScrollBar";
    case ControlKind::VScrollBar:
      return "vScrollBar";
  }
  return "control";
}

// A static text that stays whole: a one-line text wider than its room is drawn in a smaller size
// of its font, down to 8 pixels, rather than clipped or run into its neighbour. (The panel's
// tables give each of its texts the room of its widest value; this is for a font that draws
// wider than the one they were measured with.)
class DialogText final : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // A value text ends in a blank when its unit is empty ("+0400 "): only what shows counts.
    const QString shown = text().trimmed();
    if (wordWrap() || shown.isEmpty() ||
        fontMetrics().horizontalAdvance(shown) <= contentsRect().width()) {
      QLabel::paintEvent(event);
      return;
    }
    QFont small = font();
    int pixels = small.pixelSize() > 0 ? small.pixelSize() : fontMetrics().height();
    do {
      small.setPixelSize(--pixels);
    } while (pixels > 8 && QFontMetrics(small).horizontalAdvance(shown) > contentsRect().width());
    QPainter painter(this);
    painter.setFont(small);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, shown);
  }
};

QLabel* makeText(const ControlSpec& c, Qt::Alignment horizontal, QWidget* form) {
  auto* label = new DialogText(QString::fromUtf8(c.text), form);
  label->setAlignment(horizontal | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  label->setContentsMargins(0, 0, 0, 0);
  // A rectangle of two lines or more holds a sentence: it wraps at word boundaries.
  if (c.height >= 16) label->setWordWrap(true);
  return label;
}

// A picture at its own size from the control's top-left corner, as the old button library drew
// its bitmap controls; the table's rectangle only places it.
QLabel* makePicture(const ControlSpec& c, QWidget* form, QRect& geometry) {
  auto* label = new QLabel(form);
  const QString name = QString::number(c.bitmap);
  const QIcon icon = bitmapIcon(name);
  const QSize size = bitmapSize(name);
  if (!icon.isNull() && !size.isEmpty()) {
    label->setPixmap(icon.pixmap(size, form->devicePixelRatioF()));
    // A zoomed window draws the picture again at its size from this name.
    label->setProperty(PICTURE_PROPERTY, name);
    geometry.setSize(size);
  } else {
    label->setText(bitmapWord(c.bitmap));
    label->setAlignment(Qt::AlignCenter);
  }
  return label;
}

QWidget* makeWidget(const ControlSpec& c, QWidget* form, QRect& geometry) {
  const QString text = QString::fromUtf8(c.text);
  switch (c.kind) {
    case ControlKind::Frame: {
      if (text.isEmpty()) {
        auto* frame = new QFrame(form);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return frame;
      }
      return new QGroupBox(text, form);
    }
    case ControlKind::Line: {
      auto* line = new QFrame(form);
      line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      // A one-unit line is thinner than the two pixels a sunken line needs.
      geometry.setHeight(std::max(geometry.height(), 2));
      return line;
    }
    case ControlKind::Text:
      return makeText(c, Qt::AlignLeft, form);
    case ControlKind::TextRight:
      return makeText(c, Qt::AlignRight, form);
    case ControlKind::TextCentre:
      return makeText(c, Qt::AlignHCenter, form);
    case ControlKind::BitmapLabel:
    case ControlKind::Picture:
      return makePicture(c, form, geometry);
    case ControlKind::BitmapButton: {
      auto* button = new BitmapButton(c.id, form);
      takeFocusFromTab(button);
      button->setText(text);
      if (button->hasFaces()) geometry.setSize(button->sizeHint());
      return button;
    }
    case ControlKind::PushButton: {
      auto* button = new QPushButton(text, form);
      takeFocusFromTab(button);
      button->setAutoDefault(c.defaultButton);
      button->setDefault(c.defaultButton);
      // A text wider than its button ("Choose..." in 28 units) is set a pixel or two smaller
      // rather than clipped to "Choose..".
      const QString shown = plainText(c.text);
      QFont font = button->font();
      int pixels = font.pixelSize();
      while (pixels > 8 && QFontMetrics(font).horizontalAdvance(shown) > geometry.width() - 6)
        font.setPixelSize(--pixels);
      if (pixels != button->font().pixelSize()) button->setFont(font);
      return button;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(text, form);
      box->setStyle(dialogButtonStyle());
      takeFocusFromTab(box);
      giveCheckableFace(box);
      return box;
    }
    case ControlKind::RadioButton: {
      auto* radio = new QRadioButton(text, form);
      radio->setStyle(dialogButtonStyle());
      takeFocusFromTab(radio);
      giveCheckableFace(radio);
      return radio;
    }
    case ControlKind::HScrollBar:
    case ControlKind::VScrollBar: {
      // A slider takes the focus from Tab and from a click: its keys then set it.
      auto* bar = new DialogScrollBar(
          c.kind == ControlKind::HScrollBar ? Qt::Horizontal : Qt::Vertical, form);
      bar->setFocusPolicy(Qt::StrongFocus);
      return bar;
    }
  }
  return new QWidget(form);
}

QString accessibleNameOf(const ControlSpec& c) {
  switch (c.kind) {
    case ControlKind::BitmapLabel:
    case ControlKind::Picture: {
      const QString word = bitmapWord(c.bitmap);
      return word.isEmpty() ? plainText(c.text) : word;
    }
    case ControlKind::BitmapButton: {
      const QString word = bitmapWord(c.id + 1000);
      return word.isEmpty() ? plainText(c.text) : word;
    }
    default:
      return plainText(c.text);
  }
}

bool isText(ControlKind kind) {
  return kind == ControlKind::Text || kind == ControlKind::TextRight ||
         kind == ControlKind::TextCentre;
}

bool isFrame(ControlKind kind) { return kind == ControlKind::Frame || kind == ControlKind::Line; }

// The tables' rectangles are tight for this font: "+0050 %" is wider than its 18 units, "Emph:"
// than its 20. A text, check box or radio button may therefore use the free space beside its
// rectangle on its own row (up to the next control, the edge of the frame around it or of the
// form) in the direction its alignment lets the text run, a button only as far as its text
// needs; none ever covers another control. A gap between two texts that both run into it (a
// left-aligned label before a centred value, the value before a right-aligned label, two
// centred values) is shared: each takes at most half of it.
void growIntoFreeSpace(const DialogSpec& spec, const QVector<QWidget*>& widgets, QRect form) {
  QVector<QRect> table;
  table.reserve(widgets.size());
  for (QWidget* w : widgets) table.push_back(w->geometry());
  const auto kindOf = [&spec](qsizetype i) {
    return spec.controls[static_cast<std::size_t>(i)].kind;
  };
  const auto runsLeft = [](ControlKind k) {
    return k == ControlKind::TextRight || k == ControlKind::TextCentre;
  };
  const auto runsRight = [](ControlKind k) {
    return k == ControlKind::Text || k == ControlKind::TextCentre;
  };

  for (qsizetype i = 0; i < widgets.size(); ++i) {
    const ControlKind kind = kindOf(i);
    const bool button = kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
    if (!isText(kind) && !button) continue;
    // A sentence wraps inside its own rectangle; grown, it would run to the form's edge.
    if (isText(kind) && spec.controls[static_cast<std::size_t>(i)].height >= 16) continue;
    const QRect r = table[i];
    int leftFree = form.left(), rightFree = form.right() + 1;
    bool leftShared = false, rightShared = false;  // the nearest neighbour runs into the gap too
    for (qsizetype j = 0; j < widgets.size(); ++j) {
      const QRect g = table[j];
      if (j == i || g.top() > r.bottom() || g.bottom() < r.top()) continue;
      const bool frame = isFrame(kindOf(j));
      if (frame && g.contains(r)) {
        if (g.left() + 2 > leftFree) leftShared = false;
        if (g.right() - 1 < rightFree) rightShared = false;
        leftFree = std::max(leftFree, g.left() + 2);
        rightFree = std::min(rightFree, g.right() - 1);
      } else if (g.left() >= r.right() + 1) {
        if (g.left() < rightFree) rightShared = runsLeft(kindOf(j));
        rightFree = std::min(rightFree, g.left());
      } else if (g.right() + 1 <= r.left()) {
        if (g.right() + 1 > leftFree) leftShared = runsRight(kindOf(j));
        leftFree = std::max(leftFree, g.right() + 1);
      }
    }
    QRect grown = r;
    if (kind == ControlKind::TextRight) {
      // Of a shared gap half, rounded down as the neighbour's half is, so that the two never meet.
      if (leftShared) leftFree += (r.left() - leftFree + 1) / 2;
      grown.setLeft(std::min(r.left(), leftFree));
    } else if (kind == ControlKind::TextCentre) {
      // Half the smaller gap on each side, shared or not, so the text stays centred where the
      // table puts it.
      const int spare = std::max(0, std::min(r.left() - leftFree, rightFree - (r.right() + 1)) / 2);
      grown.adjust(-spare, 0, spare, 0);
    } else if (button) {
      // A button takes only the width its text needs, so its middle stays on the text.
      const int needed = r.left() + widgets[i]->sizeHint().width() - 1;
      grown.setRight(std::max(r.right(), std::min(rightFree - 1, needed)));
    } else {
      if (rightShared) rightFree -= (rightFree - (r.right() + 1) + 1) / 2;  // half, as above
      grown.setRight(std::max(r.right(), rightFree - 1));
    }
    widgets[i]->setGeometry(grown);
    // The grown part is only room for the text: clicks go to what lies beneath a text.
    if (isText(kind)) widgets[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

}  // namespace

QFont dialogFont(const DialogSpec& spec) {
  QFont font(QString::fromUtf8(spec.fontFamily));
  // Points to pixels at the 96 dpi of the logical screen, rounded as the system rounds them.
  font.setPixelSize(mulDiv(spec.fontPoints, 96, 72));
  font.setStyleHint(QFont::SansSerif);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  baseWidth_ = metrics.averageCharWidth();
  baseHeight_ = metrics.height();
}

int DialogUnits::x(int units) const { return mulDiv(units, baseWidth_, 4); }
int DialogUnits::y(int units) const { return mulDiv(units, baseHeight_, 8); }

QRect DialogUnits::rect(int left, int top, int width, int height) const {
  return QRect(x(left), y(top), x(width), y(height));
}

void DialogScrollBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  // One pixel at 100 %, more on the larger bars of a zoom.
  const int pen = std::max(1, std::min(width(), height()) / 10);
  painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), pen));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(rect()).adjusted(pen / 2.0, pen / 2.0, -pen / 2.0, -pen / 2.0));
}

void DialogScrollBar::focusInEvent(QFocusEvent* event) {
  QScrollBar::focusInEvent(event);
  update();
}

void DialogScrollBar::focusOutEvent(QFocusEvent* event) {
  QScrollBar::focusOutEvent(event);
  update();
}

void DialogScrollBar::wheelEvent(QWheelEvent* event) {
  // What the turn asks of the value: wheel up or a swipe to the right (a negative x) raises it.
  const QPoint delta = event->angleDelta();
  const int raise = std::abs(delta.x()) > std::abs(delta.y()) ? -delta.x() : delta.y();
  // A scroll bar moves towards its minimum for a positive vertical delta: the top of a vertical
  // bar, which is its highest value, and the left end, the lowest, of a horizontal one.
  const int towardsMinimum = orientation() == Qt::Vertical ? raise : -raise;
  QWheelEvent turned(event->position(), event->globalPosition(), QPoint(),
                     QPoint(0, towardsMinimum), event->buttons(), event->modifiers(),
                     event->phase(), event->inverted(), event->source());
  turned.setTimestamp(event->timestamp());
  tickTime_ = event->timestamp();
  QScrollBar::wheelEvent(&turned);
  tickTime_.reset();
  event->setAccepted(turned.isAccepted());
}

void DialogScrollBar::keyPressEvent(QKeyEvent* event) {
  // A vertical bar's highest value is at its minimum position, the top.
  const bool vertical = orientation() == Qt::Vertical;
  const auto byOrientation = [vertical](SliderAction horizontal, SliderAction onVertical) {
    return vertical ? onVertical : horizontal;
  };
  SliderAction action = SliderNoAction;
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
      action = byOrientation(SliderSingleStepAdd, SliderSingleStepSub);
      break;
    case Qt::Key_Left:
    case Qt::Key_Down:
      action = byOrientation(SliderSingleStepSub, SliderSingleStepAdd);
      break;
    case Qt::Key_PageUp:
      action = byOrientation(SliderPageStepAdd, SliderPageStepSub);
      break;
    case Qt::Key_PageDown:
      action = byOrientation(SliderPageStepSub, SliderPageStepAdd);
      break;
    case Qt::Key_Home:
      action = byOrientation(SliderToMinimum, SliderToMaximum);
      break;
    case Qt::Key_End:
      action = byOrientation(SliderToMaximum, SliderToMinimum);
      break;
    default:
      QScrollBar::keyPressEvent(event);
      return;
  }
  tickTime_ = event->timestamp();
  triggerAction(action);
  tickTime_.reset();
  event->accept();
}

QString bitmapWord(int bitmap) {
  switch (bitmap) {
    case 1234:
    case 3234:
      return QStringLiteral("Make");
    case 1235:
    case 3235:
      return QStringLiteral("Play");
    case 1456:
    case 3456:
      return QStringLiteral("Help");
    case 1876:
      return QStringLiteral("ENV");
    case 1877:
      return QStringLiteral("OSC");
    case 1878:
      return QStringLiteral("EFX");
    case 1879:
      return QStringLiteral("SVF");
    case 1880:
      return QStringLiteral("GEN");
    case 1521:
      return QStringLiteral("Quenor");
    default:
      return {};
  }
}

QString plainText(const char* text) {
  const QString in = QString::fromUtf8(text);
  QString out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == u'&') {
      if (i + 1 < in.size() && in[i + 1] == u'&') out += u'&';
      ++i;
      if (i < in.size() && in[i] != u'&') out += in[i];
      continue;
    }
    out += in[i];
  }
  return out;
}

namespace {

bool isTabStop(QWidget* w) {
  if (auto* radio = qobject_cast<QRadioButton*>(w)) return radio->isChecked();
  return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus ||
         w->property(TAB_STOP_PROPERTY).toBool();
}

// Tab and Shift+Tab (and the arrows on a check box or button) along a list of controls, round in
// a circle, past those that are hidden,
// disabled or take no focus from Tab. Qt's own order would stop once at each button group (the
// dialog's commands are one group), never at the check boxes after its first.
class ReadingOrder final : public QObject {
 public:
  ReadingOrder(QVector<QPointer<QWidget>> order, QObject* parent)
      : QObject(parent), order_(std::move(order)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // On a check box or a button the arrows go the same way: Qt would move to the nearest
    // button of the group in that direction, wherever on the panel it stands.
    const bool arrows = qobject_cast<QAbstractButton*>(watched) &&
                        !qobject_cast<QRadioButton*>(watched) && key->modifiers() == Qt::NoModifier;
    const bool arrowBack = arrows && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left);
    const bool arrowOn = arrows && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right);
    const bool back = arrowBack || key->key() == Qt::Key_Backtab ||
                      (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if ((key->key() != Qt::Key_Tab && !back && !arrowOn) ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
      return false;
    const qsizetype at = order_.indexOf(qobject_cast<QWidget*>(watched));
    if (at < 0) return false;
    const qsizetype n = order_.size();
    for (qsizetype step = 1; step < n; ++step) {
      QWidget* next = order_[((at + (back ? -step : step)) % n + n) % n];
      // Qt takes Tab focus from the other checkable buttons of a group whenever one of them
      // has it (only the checked radio button of a group is a stop, as everywhere); a check box
      // or button stays one.
      // The arrows stay among the switches and buttons; Tab goes to every stop.
      const bool button =
          qobject_cast<QAbstractButton*>(next) && !qobject_cast<QRadioButton*>(next);
      if (next && next->isVisible() && next->isEnabled() && isTabStop(next) &&
          (!(arrowBack || arrowOn) || button)) {
        next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
      }
    }
    return true;
  }

 private:
  QVector<QPointer<QWidget>> order_;
};

}  // namespace

void setReadingOrder(const BuiltDialog& built, const DialogSpec& spec) {
  QVector<QPointer<QWidget>> order;
  QWidget* form = nullptr;
  for (const ControlSpec& c : spec.controls) {
    switch (c.kind) {
      case ControlKind::BitmapButton:
      case ControlKind::PushButton:
      case ControlKind::CheckBox:
      case ControlKind::RadioButton:
      case ControlKind::HScrollBar:
      case ControlKind::VScrollBar:
        break;
      default:
        continue;
    }
    QWidget* w = built.control(c.id);
    if (!w || order.contains(w)) continue;
    order.push_back(w);
    form = w->parentWidget();
  }
  if (!form) return;
  auto* filter = new ReadingOrder(order, form);
  QWidget* previous = nullptr;
  for (QWidget* w : order) {
    w->installEventFilter(filter);
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
}

QButtonGroup* BuiltDialog::groupOf(int buttonId) const {
  for (QButtonGroup* group : groups_)
    if (group->button(buttonId)) return group;
  return nullptr;
}

BuiltDialog buildDialog(const DialogSpec& spec, QWidget* form) {
  const QFont font = dialogFont(spec);
  form->setFont(font);
  QPalette palette = form->palette();
  palette.setColor(QPalette::Window, QColor(DIALOG_GREY, DIALOG_GREY, DIALOG_GREY));
  palette.setColor(QPalette::Button, QColor(DIALOG_GREY, DIALOG_GREY, DIALOG_GREY));
  // Grey text of disabled controls, dark enough to read on the grey ground.
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    palette.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
  form->setPalette(palette);
  form->setAutoFillBackground(true);
  form->setObjectName(QString::fromUtf8(spec.name));

  BuiltDialog built{DialogUnits(font)};
  form->setFixedSize(built.units_.x(spec.width), built.units_.y(spec.height));
  built.commands_ = new QButtonGroup(form);
  built.commands_->setExclusive(false);

  int index = 0;
  for (const ControlSpec& c : spec.controls) {
    QRect geometry = built.units_.rect(c.x, c.y, c.width, c.height);
    QWidget* widget = makeWidget(c, form, geometry);
    widget->setGeometry(geometry);
    // A text's name is its live text (a value text changes); every other control gets a fixed one.
    if (c.kind != ControlKind::Text && c.kind != ControlKind::TextRight &&
        c.kind != ControlKind::TextCentre)
      widget->setAccessibleName(accessibleNameOf(c));
    widget->setObjectName(c.id == NO_ID ? QStringLiteral("%1%2").arg(kindName(c.kind)).arg(index)
                                        : QStringLiteral("id%1").arg(c.id));
    if (c.disabled) widget->setEnabled(false);

    if (c.kind == ControlKind::RadioButton) {
      QButtonGroup*& group = built.groups_[c.group];
      if (!group) {
        group = new QButtonGroup(form);
        group->setExclusive(true);
        group->setObjectName(QStringLiteral("group%1").arg(c.group));
      }
      group->addButton(static_cast<QAbstractButton*>(widget), c.id);
    } else if (c.id != NO_ID &&
               (c.kind == ControlKind::CheckBox || c.kind == ControlKind::PushButton ||
                c.kind == ControlKind::BitmapButton)) {
      if (!built.commands_->button(c.id))
        built.commands_->addButton(static_cast<QAbstractButton*>(widget), c.id);
    }
    if (c.id != NO_ID && !built.byId_.contains(c.id)) built.byId_.insert(c.id, widget);
    built.widgets_.push_back(widget);
    ++index;
  }
  growIntoFreeSpace(spec, built.widgets_, form->rect());
  return built;
}

void setLockedQuery(std::function<bool(const QWidget*)> query) { lockedQuery() = std::move(query); }

QString withLockNote(const QString& description, const QWidget* control) {
  if (!lockedQuery() || !lockedQuery()(control)) return description;
  // "..., locked" whether the description ends a sentence or not; alone, "Locked".
  QString text = description;
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text.isEmpty() ? QStringLiteral("Locked") : text + QStringLiteral(", locked");
}

}  // namespace quenor::ui
