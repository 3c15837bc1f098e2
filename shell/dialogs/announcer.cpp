#include "shell/dialogs/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFileInfo>
#include <QPointer>

namespace quenor::ui {

namespace {

constexpr const char* ROLE_PROPERTY = "quenorAccessibleRole";

QPointer<Announcer>& newest() {
  static QPointer<Announcer> announcer;
  return announcer;
}

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  const QVariant role = widget->property(ROLE_PROPERTY);
  if (!role.isValid()) return nullptr;
  return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void giveAccessibleRole(QWidget* widget, int role) {
  static const bool installed = [] {
    QAccessible::installFactory(roleFactory);
    return true;
  }();
  (void)installed;
  widget->setProperty(ROLE_PROPERTY, role);
  // A face made before goes, so that the next question makes one of this role.
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  if (face && face->role() != static_cast<QAccessible::Role>(role))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("announcer"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(0, 0, 1, 1);
  for (QWidget*& voice : voices_) {
    voice = new QWidget(this);
    voice->setAttribute(Qt::WA_TransparentForMouseEvents);
    voice->setFocusPolicy(Qt::NoFocus);
    voice->setGeometry(0, 0, 1, 1);
    giveAccessibleRole(voice, QAccessible::Notification);
    voice->hide();
  }
  newest() = this;
}

Announcer::~Announcer() = default;

void Announcer::say(const QString& text) {
  said_ = text;
  if (text.isEmpty()) return;
  // The name first, then the appearance that the screen reader answers by reading it. A reader
  // reads the name when it comes to the event, so each text has a notification of its own
  // until VOICES texts later: an Undo's step and the Make that follows it are both heard.
  QWidget* voice = voices_[next_];
  next_ = (next_ + 1) % VOICES;
  voice->setAccessibleName(text);
  voice->hide();
  voice->show();
}

void announce(const QString& text) {
  if (Announcer* announcer = newest()) announcer->say(text);
}

void announceSaved(const std::string& path) {
  announce(QStringLiteral("Saved ") + QFileInfo(QString::fromStdString(path)).fileName());
}

}  // namespace quenor::ui
