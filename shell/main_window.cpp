#include "shell/main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QIcon>
#include <QPalette>

#include "shell/logo_pane.h"
#include "shell/status_line.h"
#include "shell/wave_view.h"

namespace quenor::ui {

namespace {

constexpr int UPPER_VIEW_OFFSET = 1;   // top 4
constexpr int LOWER_VIEW_OFFSET = 33;  // top 36
constexpr int PANEL_MARGIN = 8;

QIcon programIcon() {
  // Every size of the icon that is built in: ICON_QUENOR.png, ICON_QUENOR_48.png, ...
  QIcon icon;
  const QDir pictures(QStringLiteral(":/bitmaps"));
  for (const QString& name : pictures.entryList({QStringLiteral("ICON_QUENOR*.png")}))
    icon.addFile(pictures.filePath(name));
  return icon;
}

}  // namespace

QString versionText() {
  return QStringLiteral("%1.%2").arg(PROGRAM_VERSION_MAJOR).arg(PROGRAM_VERSION_MINOR);
}

QString programCaption() { return QStringLiteral("Quenor v") + versionText(); }

// Converts the panel's dialog units to pixels: four horizontal units make one average character
// width, eight vertical units one line height. The result follows the font really found on the
// machine.
QSize panelPixelSize() {
  QFont font(QStringLiteral("Arial"));
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSize(8);
  const QFontMetrics metrics(font);
  // The average width of the 52 letters, rounded, as dialog base units are measured.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Integer rounding of the advance divided by 52: an advance of 290 gives 290 / 26 = 11, then (11
  // + 1) / 2 = 6, for a true average of about 5.6.
  const int average = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  return QSize(PANEL_DIALOG_UNITS.width() * average / 4,
               PANEL_DIALOG_UNITS.height() * metrics.height() / 8);
}

MainWindow::MainWindow() : client_(new QWidget(this)) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(programCaption());
  setWindowIcon(programIcon());
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(grey);
  client_->setObjectName(QStringLiteral("client"));
  client_->setAutoFillBackground(true);
  setCentralWidget(client_);

  upper_ = new WaveView(client_, UPPER_VIEW_OFFSET, QStringLiteral("BITMAP_RIGHT"));
  upper_->setObjectName(QStringLiteral("upperWaveView"));
  lower_ = new WaveView(client_, LOWER_VIEW_OFFSET, QStringLiteral("BITMAP_LEFT"));
  lower_->setObjectName(QStringLiteral("lowerWaveView"));
  logo_ = new LogoPane(client_);
  status_ = new StatusLine(client_);
  fitFirstSize();
}

MainWindow::~MainWindow() {
  // Status pane, banner, upper view, lower view.
  delete status_;
  delete logo_;
  delete upper_;
  delete lower_;
}

// The client size at 100 % that holds the panel and its margin. Before a panel is placed its size
// is computed from the font; afterwards a non-empty panelShown_ takes precedence over the widget's
// own size.
QSize MainWindow::firstClientSize() const {
  QSize panelSize = panelPixelSize();
  if (panel_) panelSize = panelShown_.isEmpty() ? panel_->size() : panelShown_;
  const QSize needed(PANEL_POSITION.x() + panelSize.width() + PANEL_MARGIN,
                     PANEL_POSITION.y() + panelSize.height() + PANEL_MARGIN);
  return needed.expandedTo(FIRST_SIZE_MINIMUM);
}

void MainWindow::placePanel(QWidget* panel, QSize shown) {
  panel_ = panel;
  panelShown_ = shown;
  // Changing the parent hides a widget, hence the show() further down.
  panel->setParent(client_);
  panel->move(PANEL_POSITION);
  if (panel->size().isEmpty() || panel->size() != panel->sizeHint()) {
    // Grows the panel to its hint where needed but doesn't shrink it in either direction.
    if (panel->sizeHint().isValid()) panel->resize(panel->sizeHint().expandedTo(panel->size()));
  }
  panel->show();
  fitFirstSize();
}

void MainWindow::fitFirstSize() {
  // The client area is what has to hold the panes and the panel; a menu bar comes on top.
  const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
  resize(firstClientSize() + QSize(0, menuHeight));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeRequest_ && !closeRequest_()) {
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace quenor::ui
