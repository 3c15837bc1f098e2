// The status pane at the top right of the main window: the status text in cyan with a blue
// outline over BITMAP_SBGK, and while an operation runs, its bar of 31 blocks along the bottom.
// Every change paints at once (a Make runs inside one handler and never returns to the event
// loop until it ends, so a later repaint would show nothing while it runs).
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include "shell/window/logo_pane.h"

namespace quenor::ui {

class StatusLine : public QWidget {
  Q_OBJECT
 public:
  // Left 460, top 36, 160 x 32 pixels of the parent's client area.
  explicit StatusLine(QWidget* parent);

  // The text to show ("Ready" for an empty one); the bar drawn so far goes, as with any full
  // repaint. Paints now.
  void setText(const QString& text);
  QString text() const { return text_; }
  // What an empty text (or "Ready") shows: "Ready" unless set; a machine without a sound device
  // says so instead.
  void setIdleText(const QString& text);
  // The bar now has `blocks` blocks (0 ... 31); restarted: the whole pane is repainted first.
  // Only the blocks added are drawn.
  void showBlocks(int blocks, bool restarted);
  int blocksShown() const { return blocks_; }

  // Block i's rectangle: a 4 x 12 block at (5 + 5 i, 18), blue outline and cyan inside.
  static QRect blockRect(int i) { return QRect(5 + 5 * i, 18, 4, 12); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QString idleText_ = QStringLiteral("Ready");
  int blocks_ = 0;
  Picture background_;
  QFont font_;
};

}  // namespace quenor::ui
