/*
 * Builds the main window, scales its contents to a chosen zoom and keeps its place and size across
 * runs. Scaling starts from the unzoomed geometry, fixed sizes and fonts kept as dynamic
 * properties on the widgets, so repeated zooms do not add up rounding errors. setZoom scales the
 * widget tree and the bars, then fitFirstSize sizes the window and placeChildren spreads spare
 * room; later resizes of the client area reach placeChildren through the event filter. The zoomed_
 * flag, set by setZoom, gates the placing, the minimum size and the saving of the place. The first
 * zoom must find the widgets at their unzoomed size, because that is when most of them are
 * recorded.
 */
#include "shell/window/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "engine/sample_buffer.h"
#include "patch/randomize.h"
#include "shell/dialogs/announcer.h"
#include "shell/dialogs/bitmap_button.h"
#include "shell/dialogs/dialog_builder.h"
#include "shell/settings/settings.h"
#include "shell/window/logo_pane.h"
#include "shell/window/sound_dock.h"
#include "shell/window/status_line.h"
#include "shell/window/tool_icons.h"
#include "shell/window/wave_view.h"

namespace quenor::ui {

namespace {

// WaveView adds 3 to its offset and is 32 high, so 1 and 33 set the views edge to edge: 4 to 36
// and 36 to 68.
constexpr int UPPER_VIEW_OFFSET = 1;   // top 4
constexpr int LOWER_VIEW_OFFSET = 33;  // top 36
// Free pixels kept right of and below the panel when the client area is sized.
constexpr int PANEL_MARGIN = 8;
constexpr int TOOL_ICON_PIXELS = 20;  // at 100 %

// What a widget was before any zoom: its place and size, fixed size and own font.
constexpr const char* BASE_GEOMETRY = "quenorBaseGeometry";
constexpr const char* BASE_FIXED_SIZE = "quenorBaseFixedSize";
constexpr const char* BASE_FONT = "quenorBaseFont";

// Scales the edges, not the width, so rectangles that touch still touch after rounding. At 1.5,
// left 5 and width 3 give left 8 (7.5 rounded) and right edge 12, a width of 4, and a neighbour at
// left 8 starts at 12. Rounding the width by itself would give 5 and overlap it by a pixel.
QRect scaledRect(const QRect& r, qreal zoom) {
  const int left = qRound(r.left() * zoom), top = qRound(r.top() * zoom);
  return QRect(left, top, qRound((r.left() + r.width()) * zoom) - left,
               qRound((r.top() + r.height()) * zoom) - top);
}

// A QFont holds its size in pixels or in points and reports -1 for the other, so the unit that was
// set is the one scaled. The pixel size is held at 1 or more, as Qt refuses zero.
QFont scaledFont(QFont font, qreal zoom) {
  if (font.pixelSize() > 0)
    font.setPixelSize(std::max(1, qRound(font.pixelSize() * zoom)));
  else
    font.setPointSizeF(font.pointSizeF() * zoom);
  return font;
}

// The keys and the platform's own for a command, each once: a key given twice would make the
// shortcut ambiguous, and it would do nothing.
QList<QKeySequence> withoutRepeats(QList<QKeySequence> keys, QKeySequence::StandardKey standard) {
  for (const QKeySequence& k : QKeySequence::keyBindings(standard))
    if (!keys.contains(k)) keys << k;
  // The keys passed in stay first, and Qt takes the first of a list as the action's primary
  // shortcut, the one that menus show.
  return keys;
}

// Notes what the widget is at 100 %, the first time a zoom reaches it.
void rememberBase(QWidget* w) {
  // A second recording would take an already zoomed geometry as the base, and later zooms would
  // multiply.
  if (w->property(BASE_GEOMETRY).isValid()) return;
  w->setProperty(BASE_GEOMETRY, w->geometry());
  // Equal minimum and maximum sizes are how Qt holds a fixed size; other widgets get no such
  // property and are sized by geometry alone.
  if (w->minimumSize() == w->maximumSize()) w->setProperty(BASE_FIXED_SIZE, w->minimumSize());
  // WA_SetFont marks a font set on the widget itself. The others inherit theirs, so they follow
  // when the parent's font is scaled.
  if (w->testAttribute(Qt::WA_SetFont)) w->setProperty(BASE_FONT, w->font());
}

// The widget and everything inside it at the zoom: places, sizes, fonts and pictures; at
// `offset` from where its base place would put it. A line editor open over a value goes
// with the value it edits, so it is left alone.
void zoomTree(QWidget* w, qreal zoom, QPoint offset) {
  if (qobject_cast<QLineEdit*>(w)) return;
  rememberBase(w);
  const QRect base = w->property(BASE_GEOMETRY).toRect();
  // The fixed size has to change before setGeometry, which clamps to the minimum and maximum: with
  // the old limits still in force the widget would keep its old size.
  if (const QVariant fixed = w->property(BASE_FIXED_SIZE); fixed.isValid())
    w->setFixedSize(scaledRect(QRect(QPoint(0, 0), fixed.toSize()), zoom).size());
  w->setGeometry(scaledRect(base, zoom).translated(offset));
  if (const QVariant font = w->property(BASE_FONT); font.isValid())
    w->setFont(scaledFont(font.value<QFont>(), zoom));
  // A label that names its picture gets a pixmap made again for the new size, instead of the
  // previous one being stretched.
  if (auto* label = qobject_cast<QLabel*>(w)) {
    const QString picture = label->property(PICTURE_PROPERTY).toString();
    if (!picture.isEmpty())
      label->setPixmap(
          bitmapPixmap(picture, scaledRect(base, zoom).size(), label->devicePixelRatioF()));
  }
  // Child places are relative to their parent, so the offset applies to the outermost widget and
  // is not passed down. Child windows such as open dialogs are left out.
  for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isWindow()) zoomTree(child, zoom, QPoint());
}

QIcon programIcon() {
  // Every size of the icon that is built in: ICON_QUENOR.png, ICON_QUENOR_48.png, ...
  QIcon icon;
  const QDir pictures(QStringLiteral(":/bitmaps"));
  for (const QString& name : pictures.entryList({QStringLiteral("ICON_QUENOR*.png")}))
    icon.addFile(pictures.filePath(name));
  return icon;
}

}  // namespace

// Climbs the parents, across window borders too, so a dialog whose parent chain leads to the main
// window finds its zoom. A null widget or a chain without a main window gives the first entry of
// ZOOMS.
int zoomOf(const QWidget* w) {
  for (const QWidget* at = w; at; at = at->parentWidget())
    if (auto* window = qobject_cast<const MainWindow*>(at)) return window->zoom();
  return ZOOMS[0];
}

// Scales a dialog that has its unzoomed fixed size when it first comes here, as its minimum size
// is then recorded as the base. It may be called again with another percentage, because each
// result is worked out from that base.
void zoomDialog(QWidget* dialog, int percent) {
  if (!dialog->property(BASE_FIXED_SIZE).isValid())
    dialog->setProperty(BASE_FIXED_SIZE, dialog->minimumSize());
  if (!dialog->property(BASE_FONT).isValid()) dialog->setProperty(BASE_FONT, dialog->font());
  const QSize base = dialog->property(BASE_FIXED_SIZE).toSize();
  const QSize room = dialog->screen() ? dialog->screen()->availableSize() : QSize();
  // Without a known screen every zoom counts as fitting.
  const auto fits = [&](int z) {
    const QSize wanted = base * (z / 100.0);
    return !room.isValid() || (wanted.width() <= room.width() && wanted.height() <= room.height());
  };
  if (std::find(std::begin(ZOOMS), std::end(ZOOMS), percent) == std::end(ZOOMS)) percent = ZOOMS[0];
  // Steps down one entry at a time until the dialog fits the screen. The test against the first
  // entry keeps the "- 1" inside the array, and that first entry is used even where it does not
  // fit.
  while (percent > ZOOMS[0] && !fits(percent))
    percent = *(std::find(std::begin(ZOOMS), std::end(ZOOMS), percent) - 1);
  const qreal zoom = percent / 100.0;
  dialog->setFont(scaledFont(dialog->property(BASE_FONT).value<QFont>(), zoom));
  dialog->setFixedSize(scaledRect(QRect(QPoint(0, 0), base), zoom).size());
  for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isWindow()) zoomTree(child, zoom, QPoint());
}

QString versionText() {
  return QStringLiteral("%1.%2").arg(PROGRAM_VERSION_MAJOR).arg(PROGRAM_VERSION_MINOR);
}

QString programCaption() { return QStringLiteral("Quenor v") + versionText(); }

// Width is tested against the whole screen width, without the margin taken from the height, and a
// width of 0 or less skips that test. For example, a window 600 high on a 1080-line screen needs
// 900 at 150 %, within the room of 918. If no zoom fits, or a height is unknown, the first entry
// is the answer.
int zoomForScreen(int screenHeight, int firstHeight, int screenWidth, int firstWidth) {
  if (screenHeight <= 0 || firstHeight <= 0) return ZOOMS[0];
  // The largest zoom whose window leaves the screen's panels and a margin (15 %) free: on a
  // 1080-line screen 150 %, as 100 % would be a small window in a large screen.
  const double room = screenHeight * 0.85;
  int best = ZOOMS[0];
  for (int zoom : ZOOMS)
    if (firstHeight * zoom / 100.0 <= room &&
        (screenWidth <= 0 || firstWidth * zoom / 100.0 <= screenWidth))
      best = std::max(best, zoom);
  return best;
}

QSize panelPixelSize() {
  QFont font(QStringLiteral("Arial"));
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSize(8);
  const QFontMetrics metrics(font);
  // The average width of the 52 letters, rounded, as dialog base units are measured.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // 52 letters divided by 26 is twice the average, and adding 1 before halving rounds it: an
  // advance of 338 gives 13, then 14 / 2 = 7 for a true 6.5.
  const int average = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
  // A horizontal dialog unit is a quarter of the average character width and a vertical one an
  // eighth of the font height. Multiplying before the division keeps the integer rounding to the
  // final step.
  return QSize(PANEL_DIALOG_UNITS.width() * average / 4,
               PANEL_DIALOG_UNITS.height() * metrics.height() / 8);
}

MainWindow::MainWindow() : client_(new QWidget(this)) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowTitle(programCaption() + QStringLiteral("[*]"));  // [*]: the unsaved-changes mark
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
  facts_ = new QLabel(client_);
  facts_->setObjectName(QStringLiteral("soundFacts"));
  facts_->setGeometry(SOUND_FACTS_RECT);
  QFont factsFont(QStringLiteral("Arial"));
  factsFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  factsFont.setPixelSize(11);
  facts_->setFont(factsFont);
  facts_->setAccessibleName(QStringLiteral("No sound made yet"));
  announcer_ = new Announcer(this);
  // Either view asks for the sound to be played when clicked; the upper one stands for the right
  // channel.
  for (WaveView* view : {upper_, lower_}) {
    connect(view, &WaveView::clicked, this, &MainWindow::playRequested);
    view->setAccessibleName(view == upper_ ? QStringLiteral("Right channel")
                                           : QStringLiteral("Left channel"));
  }
  // After the Make that drew the views has ended: the image is then in its output format.
  connect(upper_, &WaveView::drawn, this, &MainWindow::showSoundFacts, Qt::QueuedConnection);
  // Catches resizes of the client area, which also come from docks and bars changing size and not
  // just from the window itself.
  client_->installEventFilter(this);
  sounds_ = new SoundDock(this);
  // Hidden before the first fit, so that dockWidth counts nothing for it; installCommands docks it
  // and decides whether it shows.
  sounds_->hide();
  fitFirstSize();
}

// Deleting a child takes it out of its parent's list, so the widget clean-up that follows does not
// delete these again. The remaining children are left to that clean-up.
MainWindow::~MainWindow() {
  // Status pane, banner, upper view, lower view.
  delete facts_;
  delete status_;
  delete logo_;
  delete upper_;
  delete lower_;
}

// The panel's size comes from the size given to placePanel if that is not empty, else from the
// panel itself, and before there is a panel from the estimate of panelPixelSize. The result never
// falls below FIRST_SIZE_MINIMUM in either direction.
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
  panel->setParent(client_);
  panel->move(PANEL_POSITION);
  // Grows the panel to its size hint where it is smaller, in each direction separately, and never
  // shrinks it.
  if (panel->size().isEmpty() || panel->size() != panel->sizeHint()) {
    if (panel->sizeHint().isValid()) panel->resize(panel->sizeHint().expandedTo(panel->size()));
  }
  // setParent hides a widget, so the panel has to be shown again.
  panel->show();
  fitFirstSize();
}

int MainWindow::barsHeight() const {
  int height = menuWidget() ? menuWidget()->sizeHint().height() : 0;
  // isHidden, unlike isVisible, is false for a bar that is merely waiting for its window to be
  // shown, so the height is right before the first show too.
  if (toolBar_ && !toolBar_->isHidden()) height += toolBar_->sizeHint().height();
  return height;
}

int MainWindow::dockWidth() const {
  // A list that is hidden or has no dock area takes no width from the window.
  if (!sounds_ || sounds_->isHidden() || dockWidgetArea(sounds_) == Qt::NoDockWidgetArea) return 0;
  return qRound(SoundDock::WIDTH * zoom_ / 100.0);
}

QSize MainWindow::zoomedClientSize() const {
  return scaledRect(QRect(QPoint(0, 0), firstClientSize()), zoom_ / 100.0).size();
}

// Sizes the window so that the client area holds its zoomed content. Before the first zoom a
// single resize from the hints is enough; afterwards a second pass corrects what the hints got
// wrong.
void MainWindow::fitFirstSize() {
  // The client area is what has to hold the panes and the panel; the bars come on top.
  const QSize wanted = zoomedClientSize() + QSize(dockWidth(), barsHeight());
  // Set ahead of the resize, since the minimum of a larger zoom would stop the window from
  // shrinking. It is capped at the screen's free area so that the window can still be made to fit
  // there.
  if (zoomed_) setMinimumSize(wanted.boundedTo(screen() ? screen()->availableSize() : wanted));
  resize(wanted);
  if (!zoomed_) return;
  // The bars may take other heights than their hints once laid out: the client area decides.
  if (layout()) layout()->activate();
  // May be negative as well. With 600 wanted and bars hinted at 50 the window is 650 high; if the
  // bars really take 54 the client area gets 596, so 4 are missing and the window becomes 654.
  const QSize missing = zoomedClientSize() - client_->size();
  if (!missing.isNull()) {
    if (zoomed_) setMinimumSize(minimumSize() + QSize(0, missing.height()));
    resize(size() + missing);
  }
}

// Works from the recorded base on each call, so it can run on every resize without the widgets
// drifting. With content 800 wide in a client area of 1000, extra is 200 and the offset 100: the
// panel moves right by 100, the wave views keep their left edge and grow by 200, the banner moves
// right by 200. The vertical offset applies to all of them.
void MainWindow::placeChildren() {
  if (!zoomed_) return;
  const qreal zoom = zoom_ / 100.0;
  const QSize content = zoomedClientSize();
  // A larger window keeps the panel in its middle; the wave views and the facts line under them
  // grow to the window's width, the banner and the status pane keep to its right.
  const int extra = std::max(0, client_->width() - content.width());
  const QPoint offset(extra / 2, std::max(0, (client_->height() - content.height()) / 2));
  for (QWidget* child : client_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) continue;
    // A child added since the last zoom has no base yet, and the next line needs one.
    rememberBase(child);
    const QRect place = scaledRect(child->property(BASE_GEOMETRY).toRect(), zoom);
    QPoint at = place.topLeft() + offset;
    if (child == upper_ || child == lower_ || child == facts_) {
      child->resize(place.width() + extra, child->height());
      at.rx() -= offset.x();
    } else if (child == logo_ || child == status_) {
      at.rx() += extra - offset.x();
    }
    child->move(at);
  }
}

// Changes the zoom, saves it and refits the window. A percentage that is not in ZOOMS is ignored.
void MainWindow::setZoom(int percent) {
  if (std::find(std::begin(ZOOMS), std::end(ZOOMS), percent) == std::end(ZOOMS)) return;
  zoom_ = percent;
  zoomed_ = true;
  const qreal zoom = percent / 100.0;
  for (QWidget* child : client_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isWindow()) zoomTree(child, zoom, QPoint());
  // menuWidget is asked because menuBar would create an empty bar where there is none.
  if (QMenuBar* bar = qobject_cast<QMenuBar*>(menuWidget())) {
    if (!bar->property(BASE_FONT).isValid()) bar->setProperty(BASE_FONT, bar->font());
    bar->setFont(scaledFont(bar->property(BASE_FONT).value<QFont>(), zoom));
  }
  // The menus open as windows of their own, which take no font from the bar.
  for (QMenu* menu : findChildren<QMenu*>()) {
    if (!menu->property(BASE_FONT).isValid()) menu->setProperty(BASE_FONT, menu->font());
    menu->setFont(scaledFont(menu->property(BASE_FONT).value<QFont>(), zoom));
  }
  if (toolBar_) {
    if (!toolBar_->property(BASE_FONT).isValid())
      toolBar_->setProperty(BASE_FONT, toolBar_->font());
    toolBar_->setFont(scaledFont(toolBar_->property(BASE_FONT).value<QFont>(), zoom));
    toolBar_->setIconSize(QSize(qRound(TOOL_ICON_PIXELS * zoom), qRound(TOOL_ICON_PIXELS * zoom)));
  }
  if (sounds_) {
    if (!sounds_->property(BASE_FONT).isValid()) sounds_->setProperty(BASE_FONT, sounds_->font());
    sounds_->setFont(scaledFont(sounds_->property(BASE_FONT).value<QFont>(), zoom));
    sounds_->setFixedWidth(qRound(SoundDock::WIDTH * zoom));
  }
  // Setting the marks emits toggled but not triggered, which is what the zoom actions are
  // connected to, so this does not call setZoom again.
  if (zoomGroup_)
    for (QAction* a : zoomGroup_->actions()) a->setChecked(a->data().toInt() == percent);
  writeSettingInt(ZOOM_KEY, static_cast<int16_t>(percent));
  fitFirstSize();
  // Needed even after the fit: zoomTree has put the children back without any offset, and a client
  // area that kept its size sends no resize event.
  placeChildren();
}

// Takes the first larger entry, which relies on ZOOMS being in ascending order; at the largest
// zoom nothing happens. zoomOut does the same from the other end.
void MainWindow::zoomIn() {
  for (int z : ZOOMS)
    if (z > zoom_) return setZoom(z);
}

void MainWindow::zoomOut() {
  for (auto it = std::rbegin(ZOOMS); it != std::rend(ZOOMS); ++it)
    if (*it < zoom_) return setZoom(*it);
}

// Zoom comes first, because setZoom fits the window and sets the minimum that the saved size is
// then held to. Without a usable saved zoom one is chosen for the screen, and setZoom saves that
// choice. The list should already be docked and shown or hidden, as its width enters the choice.
void MainWindow::restorePlace() {
  int zoom = readSettingInt(ZOOM_KEY, 0);
  if (std::find(std::begin(ZOOMS), std::end(ZOOMS), zoom) == std::end(ZOOMS)) {
    const int screenHeight = screen() ? screen()->geometry().height() : 0;
    const bool listShown = sounds_ && !sounds_->isHidden();
    // The list stands beside the panel behind the window's separator (pixels no zoom scales).
    const int separator =
        listShown ? style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this) : 0;
    const int screenWidth = screen() ? screen()->availableSize().width() - separator : 0;
    zoom = zoomForScreen(screenHeight, firstClientSize().height() + barsHeight(), screenWidth,
                         firstClientSize().width() + (listShown ? SoundDock::WIDTH : 0));
  }
  setZoom(zoom);
  const int width = readSettingInt(WINDOW_WIDTH_KEY, 0),
            height = readSettingInt(WINDOW_HEIGHT_KEY, 0);
  if (width > 0 && height > 0) resize(QSize(width, height).expandedTo(minimumSize()));
  const int x = readSettingInt(WINDOW_X_KEY, -1), y = readSettingInt(WINDOW_Y_KEY, -1);
  if (x >= 0 && y >= 0) {
    // Only onto a screen that is there now.
    const QRect onScreen(QPoint(x, y), QSize(64, 32));
    for (QScreen* s : QGuiApplication::screens())
      if (s->availableGeometry().intersects(onScreen)) {
        move(x, y);
        break;
      }
  }
}

// The position is that of the frame, which is what move takes, and the size is the one without the
// frame, which is what resize takes; mixing them would shift or grow the window at each start.
// Negative positions are stored as 0, as restorePlace reads them as not saved.
void MainWindow::rememberPlace() const {
  const QRect frame = frameGeometry();
  writeSettingInt(WINDOW_X_KEY, static_cast<int16_t>(std::max(0, frame.x())));
  writeSettingInt(WINDOW_Y_KEY, static_cast<int16_t>(std::max(0, frame.y())));
  writeSettingInt(WINDOW_WIDTH_KEY, static_cast<int16_t>(width()));
  writeSettingInt(WINDOW_HEIGHT_KEY, static_cast<int16_t>(height()));
}

// Builds the toolbar and the View menu around the commands that the given function finds by name.
// The menu bar should be filled and the commands' shortcuts set beforehand: the Help entry is
// looked up here, and the tooltips are composed once.
void MainWindow::installCommands(const std::function<QAction*(const QString&)>& action) {
  toolBar_ = new QToolBar(QStringLiteral("Toolbar"), this);
  toolBar_->setObjectName(QStringLiteral("mainToolBar"));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setIconSize(QSize(TOOL_ICON_PIXELS, TOOL_ICON_PIXELS));
  addToolBar(Qt::TopToolBarArea, toolBar_);
  const auto add = [&](const QString& name, const QString& icon, const QString& text) {
    QAction* a = action(name);
    // A command that is not found gets no button.
    if (!a) return;
    a->setIcon(toolIcon(icon));
    // The icon text is what the button shows, so the action's menu text stays as it is.
    a->setIconText(text);
    // The tooltip names the keys, as the menu does.
    QString tip = text;
    if (!a->shortcut().isEmpty())
      tip += QStringLiteral(" (%1)").arg(a->shortcut().toString(QKeySequence::NativeText));
    a->setToolTip(tip);
    toolBar_->addAction(a);
  };
  for (SoundKind kind : SOUND_KINDS) {
    const QString name = QString::fromLatin1(soundKindName(kind));
    add(QStringLiteral("random.") + name, name, QString::fromUtf8(soundKindTitle(kind)));
  }
  add(QStringLiteral("mutate"), QStringLiteral("mutate"), QStringLiteral("Mutate"));
  toolBar_->addSeparator();
  add(QStringLiteral("make"), QStringLiteral("make"), QStringLiteral("Make"));
  add(QStringLiteral("test"), QStringLiteral("test"), QStringLiteral("Play"));
  const bool shown = readSettingInt(TOOLBAR_KEY, 1) != 0;
  toolBar_->setVisible(shown);

  // The View menu, before Help.
  viewMenu_ = new QMenu(QStringLiteral("&View"), this);
  viewMenu_->setObjectName(QStringLiteral("viewMenu"));
  QAction* toolbar = viewMenu_->addAction(QStringLiteral("&Toolbar"));
  toolbar->setObjectName(QStringLiteral("view.toolbar"));
  toolbar->setCheckable(true);
  // Checked before the connection below is made, so that restoring the state does not write the
  // setting back.
  toolbar->setChecked(shown);
  connect(toolbar, &QAction::toggled, this, [this](bool on) {
    toolBar_->setVisible(on);
    writeSettingInt(TOOLBAR_KEY, on ? 1 : 0);
    fitFirstSize();
    placeChildren();
  });
  // The sound list, beside the panel.
  addDockWidget(Qt::RightDockWidgetArea, sounds_);
  const int screenWidth = screen() ? screen()->availableSize().width() : 0;
  // This is just the default for a first run: the list shows if the screen has room for it beside
  // the content. A saved choice takes precedence.
  const int wideEnough = screenWidth >= firstClientSize().width() + SoundDock::WIDTH ? 1 : 0;
  const bool soundsShown = readSettingInt(SOUNDS_KEY, static_cast<int16_t>(wideEnough)) != 0;
  QAction* sounds = viewMenu_->addAction(QStringLiteral("&Sounds"));
  sounds->setObjectName(QStringLiteral("view.sounds"));
  sounds->setCheckable(true);
  sounds->setChecked(soundsShown);
  sounds->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  sounds_->setVisible(soundsShown);
  connect(sounds, &QAction::toggled, this, [this](bool on) {
    sounds_->setVisible(on);
    writeSettingInt(SOUNDS_KEY, on ? 1 : 0);
    fitFirstSize();
    placeChildren();
    if (on) sounds_->tree()->setFocus(Qt::ShortcutFocusReason);
  });
  // F6 moves the keyboard between the panel and the list, as between the panes of any window:
  // Tab goes round the panel's controls in their reading order and stays there.
  QAction* pane = viewMenu_->addAction(QStringLiteral("Sounds or &Panel"));
  pane->setObjectName(QStringLiteral("view.otherPane"));
  pane->setShortcut(QKeySequence(Qt::Key_F6));
  connect(pane, &QAction::triggered, this, [this, sounds]() {
    // With the keyboard in the list it goes to the panel; from anywhere else, or with no focus at
    // all, it goes to the list.
    if (sounds_->isAncestorOf(QApplication::focusWidget())) {
      // The panel's first stop in its reading order.
      for (QWidget* w = panel_ ? panel_->nextInFocusChain() : nullptr; w && w != panel_;
           w = w->nextInFocusChain()) {
        if (panel_->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
          w->setFocus(Qt::ShortcutFocusReason);
          break;
        }
      }
      return;
    }
    // Checking the action runs its toggled handler, which shows the list, saves that and refits
    // the window. The focus call after it serves a list that was already shown.
    if (!sounds->isChecked()) sounds->setChecked(true);
    sounds_->tree()->setFocus(Qt::ShortcutFocusReason);
  });
  viewMenu_->addSeparator();
  zoomGroup_ = new QActionGroup(this);
  zoomGroup_->setExclusive(true);
  for (int z : ZOOMS) {
    QAction* a = viewMenu_->addAction(QStringLiteral("Zoom &%1 %").arg(z));
    a->setObjectName(QStringLiteral("view.zoom.%1").arg(z));
    a->setCheckable(true);
    a->setChecked(z == zoom_);
    a->setData(z);
    zoomGroup_->addAction(a);
    connect(a, &QAction::triggered, this, [this, z]() { setZoom(z); });
  }
  viewMenu_->addSeparator();
  QAction* in = viewMenu_->addAction(QStringLiteral("Zoom &In"));
  in->setObjectName(QStringLiteral("view.zoomIn"));
  in->setShortcuts(withoutRepeats(
      {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)},
      QKeySequence::ZoomIn));
  connect(in, &QAction::triggered, this, &MainWindow::zoomIn);
  QAction* out = viewMenu_->addAction(QStringLiteral("Zoom &Out"));
  out->setObjectName(QStringLiteral("view.zoomOut"));
  out->setShortcuts(
      withoutRepeats({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, QKeySequence::ZoomOut));
  connect(out, &QAction::triggered, this, &MainWindow::zoomOut);
  // The keys work in the whole window, with the menu closed.
  for (QAction* a : viewMenu_->actions()) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }

  QMenuBar* bar = menuBar();
  QAction* before = nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == QLatin1String("&Help")) before = a;
  // With no Help entry found, before is null and the menu goes to the end of the bar.
  bar->insertMenu(before, viewMenu_);
  fitFirstSize();
}

// The name comes without its "view." prefix, for example "zoomIn". The result is null for an
// unknown name and before installCommands has run.
QAction* MainWindow::viewAction(const QString& name) const {
  if (!viewMenu_) return nullptr;
  for (QAction* a : viewMenu_->actions())
    if (a->objectName() == QStringLiteral("view.") + name) return a;
  return nullptr;
}

// Keeps the pointer without reading the image. The buffer has to stay alive for as long as
// showSoundFacts can run, which is later than the drawing because that call is queued.
void MainWindow::setSoundImage(const uint8_t* image, std::size_t capacity) {
  soundImage_ = image;
  soundCapacity_ = capacity;
}

void MainWindow::showSoundFacts() {
  // No value here means there are no facts to show: the line is then emptied and nothing is
  // announced.
  const std::optional<SoundFacts> facts = soundFactsOf(soundImage_, soundCapacity_);
  const QString text = facts ? soundFactsText(*facts) : QString();
  facts_->setText(text);
  // The line's name is what it shows: a screen reader reads it there, and hears it after a Make.
  facts_->setAccessibleName(text.isEmpty() ? QStringLiteral("No sound made yet")
                                           : QStringLiteral("Sound made: ") + text);
  if (!text.isEmpty()) announce(text);
}

// Placing resizes the client area's children but not the client area, so it does not set off
// another round. The event is passed on, not consumed.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) placeChildren();
  return QMainWindow::eventFilter(watched, event);
}

// This context menu is made anew for each opening, so setZoom cannot have reached it; it takes the
// bar's font, which is already zoomed. Qt returns null when there is nothing to list.
QMenu* MainWindow::createPopupMenu() {
  QMenu* menu = QMainWindow::createPopupMenu();
  if (menu && menuWidget()) menu->setFont(menuWidget()->font());
  return menu;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A close request that returns false keeps the window open and leaves the saved place untouched;
  // with no function set the window closes.
  if (closeRequest_ && !closeRequest_()) {
    event->ignore();
    return;
  }
  if (zoomed_) rememberPlace();
  event->accept();
}

}  // namespace quenor::ui
