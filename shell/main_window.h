// The program's top-level window: light grey, caption "Quenor v1.2", with the two wave views, the
// banner and the status pane along the top and the synth panel below them at (8, 71). Children
// stand at fixed positions in device-independent pixels.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <functional>

namespace quenor::ui {

class LogoPane;
class StatusLine;
class WaveView;

constexpr int PROGRAM_VERSION_MAJOR = 1;
constexpr int PROGRAM_VERSION_MINOR = 2;
// Where the synth panel stands in the client area, and its size in dialog units of "Arial" 8.
constexpr QPoint PANEL_POSITION(8, 71);
constexpr QSize PANEL_DIALOG_UNITS(483, 292);
// The smallest first size, 640 x 480; the first size grows to show the whole panel.
constexpr QSize FIRST_SIZE_MINIMUM(640, 480);

// "Quenor v1.2"
QString programCaption();
// "1.2"
QString versionText();
// The panel's size in pixels when its own widget cannot tell: dialog units of "Arial" 8 turned
// into pixels from the font's average character width (/4) and height (/8).
QSize panelPixelSize();

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Creates the window with its panes in order: upper view (BITMAP_RIGHT, top 4), lower view
  // (BITMAP_LEFT, top 36), banner, status pane. Not shown yet.
  MainWindow();
  ~MainWindow() override;

  QWidget* client() const { return client_; }
  WaveView* upperView() const { return upper_; }
  WaveView* lowerView() const { return lower_; }
  LogoPane* logoPane() const { return logo_; }
  StatusLine* statusLine() const { return status_; }

  // Places the synth panel at (8, 71) of the client area and sizes the window to show it whole.
  // shown: the part of the panel its controls cover (from its table); empty: the panel's size.
  void placePanel(QWidget* panel, QSize shown = QSize());
  QWidget* panel() const { return panel_; }
  // The first size: the panel's controls and a margin of 8, at least 640 x 480.
  QSize firstClientSize() const;
  // Resizes the window so that its client area has the first size (below a menu bar, if any).
  void fitFirstSize();

  // Asked when the user closes the window; false keeps it open. Without one, it closes.
  void setCloseRequest(std::function<bool()> request) { closeRequest_ = std::move(request); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* client_;
  WaveView* upper_;
  WaveView* lower_;
  LogoPane* logo_;
  StatusLine* status_;
  QWidget* panel_ = nullptr;
  QSize panelShown_;
  std::function<bool()> closeRequest_;
};

}  // namespace quenor::ui
