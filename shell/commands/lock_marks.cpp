#include "shell/commands/lock_marks.h"
#include "shell/dialogs/announcer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <set>

#include "shell/commands/window_commands.h"
#include "shell/panel/panel_bindings.h"
#include "shell/panel/synth_panel.h"
#include "shell/window/main_window.h"

namespace quenor::ui {

namespace {

// The lock mark: an outline and a padlock in a colour no control of the panel uses.
const QColor LOCK_COLOUR(214, 96, 0);
const QColor LOCK_EDGE(96, 40, 0);

}  // namespace

LockMarks::LockMarks(SynthPanel* panel, const PatchLocks* locks)
    : QWidget(panel), panel_(panel), locks_(locks) {
  setObjectName(QStringLiteral("lockMarks"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  // Over the controls only: the panel's size, as the window measures it, stays theirs.
  setGeometry(panel->childrenRect());
  raise();
  show();
}

void LockMarks::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(-pos());  // in the panel's coordinates
  std::set<int> padlocked;
  for (QWidget* control : panel_->controls().widgets()) {
    if (qobject_cast<QLabel*>(control) || !control->isVisible()) continue;  // texts: with bars
    const QString name = control->objectName();
    if (!name.startsWith(QLatin1String("id"))) continue;
    const int id = name.mid(2).toInt();
    const auto value = lockableForControl(id, panel_->shownOscPage(), panel_->shownEnvPage());
    if (!value || !locks_->locked(*value)) continue;
    const QRect box = QRect(control->mapTo(panel_, QPoint(0, 0)), control->size());
    painter.setPen(QPen(LOCK_COLOUR, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(box).adjusted(-1, -1, 1, 1), 2, 2);
    if (padlocked.insert(value->index).second)
      drawPadlock(painter, box, qobject_cast<QAbstractButton*>(control) != nullptr,
                  zoomOf(panel_) / 100.0);
  }
}

void LockMarks::drawPadlock(QPainter& painter, QRect box, bool isSwitch, qreal zoom) {
  // Inside the control's own rectangle, on its first arrow or its indicator, so that it covers
  // none of the texts around it; drawn in a 10-pixel cell, smaller on a lower control.
  // A switch keeps its indicator readable: a smaller padlock at the indicator's lower right.
  // At a zoom the cell grows with the controls.
  const bool vertical = box.height() > 2 * box.width();
  const bool bar = !isSwitch;
  const qreal scale = bar ? std::clamp(box.width() / 11.0, 0.6 * zoom, zoom) : 0.6 * zoom;
  painter.save();
  if (vertical)
    painter.translate(box.left() + (box.width() - 8 * scale) / 2, box.top() + 1);
  else if (bar)
    painter.translate(box.left() + 1, box.top() + std::max(0.0, (box.height() - 10 * scale) / 2));
  else
    painter.translate(box.left() + 7 * zoom, box.top() + std::max(0.0, box.height() - 10 * scale));
  painter.scale(scale, scale);
  const QPointF at(0, 0);
  painter.setPen(QPen(LOCK_EDGE, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(at.x() + 1.5, at.y(), 5, 7), 0, 180 * 16);
  painter.drawLine(QPointF(at.x() + 1.5, at.y() + 3.5), QPointF(at.x() + 1.5, at.y() + 5));
  painter.drawLine(QPointF(at.x() + 6.5, at.y() + 3.5), QPointF(at.x() + 6.5, at.y() + 5));
  painter.setPen(QPen(LOCK_EDGE, 1));
  painter.setBrush(LOCK_COLOUR);
  painter.drawRect(QRectF(at.x(), at.y() + 4.5, 8, 5.5));
  painter.restore();
}

// ---- The lock commands ----

QWidget* WindowCommands::lockMarks() const { return marks_; }

bool WindowCommands::toggleLock(int controlId) {
  const auto value = lockableForControl(controlId, panel_->shownOscPage(), panel_->shownEnvPage());
  if (!value) return false;
  locks_.toggle(*value);
  marks_->update();
  // A screen reader hears the lock now, and later in the control's description.
  if (QWidget* control = panel_->control(controlId)) {
    QAccessibleEvent event(control, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    const QString name = face ? face->text(QAccessible::Name) : QString();
    announce(name +
             (locks_.locked(*value) ? QStringLiteral(" locked") : QStringLiteral(" unlocked")));
  }
  return true;
}

bool WindowCommands::isLockedControl(int controlId) const {
  const auto value = lockableForControl(controlId, panel_->shownOscPage(), panel_->shownEnvPage());
  return value && locks_.locked(*value);
}

}  // namespace quenor::ui
