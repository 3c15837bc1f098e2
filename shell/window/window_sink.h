// Where the core's notifications go while the window runs: the status pane, the wave views, the
// main window's caption, message boxes, file dialogs and the wait cursor.
#pragma once

#include <QPointer>
#include <QWidget>

#include "notify/notifications.h"

namespace quenor::ui {

class StatusLine;
class WaveView;

class WindowSink : public NotificationSink {
 public:
  // Installs itself for its lifetime. window: the main window (caption, and the parent of
  // task-modal boxes); any of the panes may be null.
  WindowSink(QWidget* window, StatusLine* status, WaveView* upper, WaveView* lower);
  ~WindowSink() override;
  WindowSink(const WindowSink&) = delete;
  WindowSink& operator=(const WindowSink&) = delete;

  void statusShown(const std::string& text) override;
  void progressShown(int percent, int blocks, bool restarted) override;
  // owner: the asking window as a QWidget*, or null. Task-modal boxes block the whole program;
  // the others block their owner window.
  int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                 const void* owner) override;
  void waitCursorShown(bool on) override;
  std::optional<FileDialogResult> chooseFile(const FileDialogRequest& request) override;
  void captionShown(const std::string& caption) override;
  void waveDrawn(int channel, const std::vector<WaveColumn>& columns) override;

 private:
  QPointer<QWidget> window_;
  QPointer<StatusLine> status_;
  QPointer<WaveView> views_[2];
  NotificationSink* previous_;
  bool cursorOverridden_ = false;
};

// Qt name filters for a request: "Synth Preset (*.syn *.SYN)"; upper-case names match too.
// Qt name filters for a request: "Synth Preset (*.syn) (*.syn *.SYN)". Names in either case
// match, as they did where the program comes from.
QStringList nameFilters(const FileDialogRequest& request);

}  // namespace quenor::ui
