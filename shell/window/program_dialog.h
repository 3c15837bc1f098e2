// The program's modal dialogs (the welcome box, the About box, the oscillator designer): a light
// grey dialog built from its table, placed at the table's position in the owner's client area,
// closed by its OK button (boxid::OK) or the window's close button.
#pragma once

#include <QDialog>

#include "shell/dialogs/dialog_builder.h"
#include "shell/dialogs/dialog_layout.h"
#include "shell/window/box_tables.h"

namespace quenor::ui {

class ProgramDialog : public QDialog {
  Q_OBJECT
 public:
  ProgramDialog(const DialogSpec& spec, QWidget* owner);

  const BuiltDialog& controls() const { return built_; }
  QWidget* control(int id) const { return built_.control(id); }
  // Sets the text of a static text control (393 takes the version text).
  void setControlText(int id, const QString& text);

 protected:
  // On its first showing the dialog takes the zoom of the window it belongs to, and its
  // table's place in that window's client area at that zoom.
  void showEvent(QShowEvent* event) override;

 private:
  void onCommand(int id);
  void placeAtTable();

  BuiltDialog built_;
  QPoint tablePlace_;  // dialog units from the owner's client area
  bool zoomed_ = false;
};

// The welcome box and the About box, with "Version 1.2" in their control 393.
void runIntroBox(QWidget* owner);
void runAboutBox(QWidget* owner);

}  // namespace quenor::ui
