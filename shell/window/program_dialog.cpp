/*
 * Builds a modal dialog from its table, places it over the owner and closes it with OK. The
 * constructor makes the controls and sets a first place; the first showing scales the controls
 * when the owner's zoom is not 100 % and places the dialog again. The two functions at the end
 * fill in the version text and wait in exec(), so the dialog lives on the stack until it is
 * closed.
 */
#include "shell/window/program_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>

#include "shell/window/main_window.h"

namespace quenor::ui {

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
  // A main window's bars lie outside its central widget, so measuring from the window's own corner
  // would put the dialog too high by their height.
  if (auto* window = qobject_cast<const QMainWindow*>(owner); window && window->centralWidget())
    client = window->centralWidget();
  const qreal zoom = zoomOf(owner) / 100.0;
  // The units turn into pixels first and the zoom follows: an offset of 20 pixels becomes 30 at
  // 150 %.
  const QPoint offset(qRound(built_.units().x(tablePlace_.x()) * zoom),
                      qRound(built_.units().y(tablePlace_.y()) * zoom));
  move(client->mapToGlobal(offset));
}

void ProgramDialog::showEvent(QShowEvent* event) {
  // Scales once, so a later showing leaves the dialog where it was moved to.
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
  if (id == boxid::OK) accept();
}

void runIntroBox(QWidget* owner) {
  ProgramDialog intro(dialogIntro(), owner);
  intro.setControlText(boxid::VERSION_TEXT, QStringLiteral("Version ") + versionText());
  // The help button's picture only shows what to look for: it takes no focus, OK has it.
  if (QWidget* help = intro.control(boxid::HELP_PICTURE)) help->setFocusPolicy(Qt::NoFocus);
  if (QWidget* ok = intro.control(boxid::OK)) ok->setFocus(Qt::OtherFocusReason);
  intro.exec();
}

void runAboutBox(QWidget* owner) {
  ProgramDialog about(dialogAbout(), owner);
  about.setControlText(boxid::VERSION_TEXT, QStringLiteral("Version ") + versionText());
  about.exec();
}

}  // namespace quenor::ui
