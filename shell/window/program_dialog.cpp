#include "shell/window/program_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>

#include "shell/window/main_window.h"

namespace quenor::ui {

namespace {
constexpr int ID_VERSION_TEXT = 393;
constexpr int ID_INTRO_HELP_PICTURE = 456;  // the welcome box's picture of the Help button
}  // namespace

ProgramDialog::ProgramDialog(const DialogSpec& spec, QWidget* owner)
    : QDialog(owner), built_(buildDialog(spec, this)) {
  setObjectName(QString::fromUtf8(spec.name));
  setWindowTitle(QString::fromUtf8(spec.caption));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  if (built_.commands()) {
    connect(built_.commands(), &QButtonGroup::idClicked, this, &ProgramDialog::onCommand);
  }
  tablePlace_ = QPoint(spec.left, spec.top);
  placeAtTable();
}

void ProgramDialog::placeAtTable() {
  QWidget* owner = parentWidget();
  if (!owner) return;
  // The table's position is in dialog units from the owner's client area.
  const QWidget* client = owner;
  if (auto* window = qobject_cast<const QMainWindow*>(owner); window && window->centralWidget())
    client = window->centralWidget();
  const qreal zoom = zoomOf(owner) / 100.0;
  const QPoint offset(qRound(built_.units().x(tablePlace_.x()) * zoom),
                      qRound(built_.units().y(tablePlace_.y()) * zoom));
  move(client->mapToGlobal(offset));
}

void ProgramDialog::showEvent(QShowEvent* event) {
  if (!zoomed_) {
    zoomed_ = true;
    if (const int percent = zoomOf(parentWidget()); percent != ZOOMS[0]) {
      zoomDialog(this, percent);
      placeAtTable();
    }
  }
  QDialog::showEvent(event);
}

void ProgramDialog::setControlText(int id, const QString& text) {
  if (auto* label = built_.find<QLabel>(id)) label->setText(text);
}

void ProgramDialog::onCommand(int id) {
  if (id == ID_OK_BUTTON) accept();
}

void runIntroBox(QWidget* owner) {
  ProgramDialog intro(dialogIntro(), owner);
  intro.setControlText(ID_VERSION_TEXT, QStringLiteral("Version ") + versionText());
  // The help button's picture only shows what to look for: it takes no focus, OK has it.
  if (QWidget* help = intro.control(ID_INTRO_HELP_PICTURE)) help->setFocusPolicy(Qt::NoFocus);
  if (QWidget* ok = intro.control(ID_OK_BUTTON)) ok->setFocus(Qt::OtherFocusReason);
  intro.exec();
}

void runAboutBox(QWidget* owner) {
  ProgramDialog about(dialogAbout(), owner);
  about.setControlText(ID_VERSION_TEXT, QStringLiteral("Version ") + versionText());
  about.exec();
}

}  // namespace quenor::ui
