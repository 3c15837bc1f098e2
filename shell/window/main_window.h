// The program's top-level window: light grey, caption "Quenor v1.2", with the two wave views, the
// banner and the status pane along the top, the sound's length and peak under the views, and the
// synth panel below them at (8, 86). Children stand at fixed positions in device-independent
// pixels, multiplied by the zoom (100, 150 or 200 %); a window larger than its panel keeps them
// together in its middle. A toolbar above them holds the rolls, Mutate, Make and Play.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;

namespace quenor::ui {

class LogoPane;
class SoundDock;
class StatusLine;
class WaveView;

constexpr int PROGRAM_VERSION_MAJOR = 1;
constexpr int PROGRAM_VERSION_MINOR = 2;
// Where the synth panel stands in the client area, and its size in dialog units of "Arial" 8.
constexpr QPoint PANEL_POSITION(8, 86);
// The line under the wave views with the sound's length and peak.
constexpr QRect SOUND_FACTS_RECT(8, 69, 612, 15);
constexpr QSize PANEL_DIALOG_UNITS(483, 292);
// The smallest first size, 640 x 480; the first size grows to show the whole panel.
constexpr QSize FIRST_SIZE_MINIMUM(640, 480);

// The zooms of the View menu, in percent.
constexpr int ZOOMS[] = {100, 150, 200};
// Settings: the zoom in percent, whether the toolbar shows, where the window stood.
constexpr const char* ZOOM_KEY = "ZOOM";
constexpr const char* TOOLBAR_KEY = "TOOLBAR";
// Whether the sound list shows beside the panel (View > Sounds); without the setting it shows when
// the screen is wide enough for the window and the list side by side.
constexpr const char* SOUNDS_KEY = "SOUNDS";
constexpr const char* WINDOW_X_KEY = "WINDOW_X";
constexpr const char* WINDOW_Y_KEY = "WINDOW_Y";
constexpr const char* WINDOW_WIDTH_KEY = "WINDOW_WIDTH";
constexpr const char* WINDOW_HEIGHT_KEY = "WINDOW_HEIGHT";
// The zoom a first start picks: the largest whose first window height fits 85 % of the screen's
// height and whose width (the sound list's included) the screen's width (at least 100 %). A
// width of 0 is not checked.
int zoomForScreen(int screenHeight, int firstHeight, int screenWidth = 0, int firstWidth = 0);
// The zoom in percent of the main window `w` stands in or belongs to (100 without one).
int zoomOf(const QWidget* w);
// A dialog built from its table (the welcome and About boxes, the designer) at the zoom: its
// fixed size, font, and every child's place, size, font and picture, as the panel's. A zoom
// that would not fit the screen steps down to one that does.
void zoomDialog(QWidget* dialog, int percent);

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
  // The sound list beside the panel (hidden until installCommands places it).
  SoundDock* soundDock() const { return sounds_; }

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

  // The toolbar and the View menu over the window's commands, found by their names (null for
  // a name without one): "random.<kind>", "mutate", "make", "test". The View menu goes before
  // the Help menu.
  void installCommands(const std::function<QAction*(const QString&)>& action);
  QToolBar* toolBar() const { return toolBar_; }
  // "toolbar", "sounds", "zoom.150", "zoomIn", "zoomOut"
  QAction* viewAction(const QString& name) const;

  // The zoom in percent (100, 150, 200): every child's place, size and font, the pictures and
  // the toolbar's icons; the window is resized to show the panel whole. Remembered.
  void setZoom(int percent);
  int zoom() const { return zoom_; }
  void zoomIn();
  void zoomOut();
  // The bars' right-click menu, in the menu bar's font at the zoom.
  QMenu* createPopupMenu() override;
  // At start-up, once the panel is placed: the zoom, size and place of the last run, or on a
  // first start the zoom that fits the screen.
  void restorePlace();
  // The window's place and size go to the settings (when it closes).
  void rememberPlace() const;

  // The sound the views show, as a WAV image: its length and peak are shown under the views
  // each time the views are drawn again.
  void setSoundImage(const uint8_t* image, std::size_t capacity);
  QLabel* soundFacts() const { return facts_; }
  void showSoundFacts();

 signals:
  // A click on either wave view.
  void playRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The size of the client area's contents at the zoom.
  QSize zoomedClientSize() const;
  // The client's children at their zoomed places, the whole centred in the client area.
  void placeChildren();
  int barsHeight() const;
  // The width the sound list takes beside the client area (0 while hidden).
  int dockWidth() const;

  QWidget* client_;
  WaveView* upper_;
  WaveView* lower_;
  LogoPane* logo_;
  StatusLine* status_;
  QWidget* panel_ = nullptr;
  QSize panelShown_;
  std::function<bool()> closeRequest_;
  QLabel* facts_ = nullptr;
  class Announcer* announcer_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  SoundDock* sounds_ = nullptr;
  QMenu* viewMenu_ = nullptr;
  QActionGroup* zoomGroup_ = nullptr;
  int zoom_ = 100;
  bool zoomed_ = false;  // the children's own places are known (setZoom ran once)
  const uint8_t* soundImage_ = nullptr;
  std::size_t soundCapacity_ = 0;
};

}  // namespace quenor::ui
