// What a screen reader is told without moving the focus: the results of commands ("400 ms,
// 8820 frames at 22050 Hz, peak -0.1 dBFS", "Saved laser1.wav", "Undid Length x2", "Osc 1 Frq
// locked").
//
// The window's toolkit has no announcement of its own for the desktop's accessibility bus, so an
// Announcer is a one-pixel widget holding a few notifications: each announce() gives the next
// the text as its name and shows it anew, and a notification that appears is read out.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

namespace quenor::ui {

class Announcer : public QWidget {
  Q_OBJECT
 public:
  // The newest Announcer is the one announce() speaks through.
  explicit Announcer(QWidget* parent);
  ~Announcer() override;

  void say(const QString& text);
  // The last text said.
  QString said() const { return said_; }

 private:
  static constexpr int VOICES = 4;
  QWidget* voices_[VOICES] = {};
  int next_ = 0;
  QString said_;
};

// Tells the screen reader through the newest Announcer; nothing without one.
void announce(const QString& text);
// "Saved laser1.wav": a file written, by its name without the folder.
void announceSaved(const std::string& path);

// Gives the widget an accessible face of the role, named by its accessible name: the status
// pane is a status bar to a screen reader.
void giveAccessibleRole(QWidget* widget, int role);

}  // namespace quenor::ui
