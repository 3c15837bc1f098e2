// The marks of the locked values: an outline and a padlock over every control that shows a
// locked value on the shown pages, drawn over the panel.
#pragma once

#include <QWidget>

#include "patch/randomize.h"

namespace quenor::ui {

class SynthPanel;

// Drawn over the panel, letting every mouse event through to the controls beneath.
class LockMarks : public QWidget {
 public:
  // locks: kept for the marks' life.
  LockMarks(SynthPanel* panel, const PatchLocks* locks);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // A padlock of 8 x 10 pixels standing on the outline's upper left corner.
  static void drawPadlock(QPainter& painter, QRect box, bool isSwitch, qreal zoom = 1.0);

  SynthPanel* panel_;
  const PatchLocks* locks_;
};

}  // namespace quenor::ui
