/*
 * Turns menu items, shortcuts, drops, typed numbers and clicks on the panel into changes of the
 * panel's patch, and records these as steps that can be undone. Menu items that have a button on
 * the panel click that button; afterCommand then runs behind the panel's own handler and records
 * the step. Rolls, drops and recent presets work on the synth or panel directly and call
 * commitStep themselves. A step is the difference between current_ and a new snapshot, so code
 * that changes the patch must bring current_ up to date, or the next step would take in the older
 * change too.
 */
#include "shell/window_commands.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <set>

#include "notify/notifications.h"
#include "shell/help_menu.h"
#include "shell/labeled_slider.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/synth_panel.h"

namespace quenor::ui {

using namespace synthid;

namespace {

// The lock mark: an outline and a padlock in a colour no control of the panel uses.
const QColor LOCK_COLOUR(214, 96, 0);
const QColor LOCK_EDGE(96, 40, 0);

// The bars of the panel's sliders; their value texts have the bar's id + 500.
constexpr int SLIDER_BARS[] = {OSC_LFO_DEPTH,
                               OSC_PULSE_WIDTH,
                               OSC_FREQUENCY,
                               OSC_AMPLITUDE,
                               OSC_ENV_DEPTH,
                               FILTER_CUTOFF,
                               FILTER_PRE,
                               FILTER_ENV_DEPTH,
                               FILTER_EMPHASIS,
                               FILTER_LOW_HIGH,
                               FILTER_BAND_MIX,
                               FILTER_LFO_DEPTH,
                               STAGE_TIME_FIRST,
                               STAGE_TIME_FIRST + 1,
                               STAGE_TIME_FIRST + 2,
                               STAGE_TIME_FIRST + 3,
                               STAGE_TIME_FIRST + 4,
                               STAGE_LEVEL_FIRST,
                               STAGE_LEVEL_FIRST + 1,
                               STAGE_LEVEL_FIRST + 2,
                               STAGE_LEVEL_FIRST + 3,
                               STAGE_LEVEL_FIRST + 4,
                               BASE_NOTE};

// Wheel ticks and key presses on one slider closer together than this (ms), with no other step
// between them, make one step.
constexpr quint64 TICK_BURST_MS = 500;

bool isSliderBar(int id) {
  return std::find(std::begin(SLIDER_BARS), std::end(SLIDER_BARS), id) != std::end(SLIDER_BARS);
}

// A value text's id becomes its bar's.
int barOf(int id) {
  // The id is tested as a bar first, so a bar's own id is never shifted down, even if it should
  // lie VALUE_TEXT_OFFSET above another bar. Ids that are neither a bar nor a bar's text come back
  // unchanged.
  return !isSliderBar(id) && isSliderBar(id - VALUE_TEXT_OFFSET) ? id - VALUE_TEXT_OFFSET : id;
}

// The status text after a roll whose every draw was near-silent or audible for less than
// MIN_AUDIBLE_MS: "All 12 draws silent or short" (it fits the status pane).
std::string dudStatus(int draws) {
  return "All " + std::to_string(draws) + " draws silent or short";
}

// Slot numbers start at 1, and the newest preset is in RECENT_1.
std::string recentKey(int n) { return "RECENT_" + std::to_string(n); }

// A number, or for the base note also a note name as its text shows it ("C#2", "a 4").
std::optional<int> parseTyped(const QString& text, bool note) {
  // A plain number wins over a note name and is returned without a range check; closeEditor clamps
  // it to the slider. Text that is neither, or a number too large for an int, gives no value.
  const QString t = text.trimmed();
  bool ok = false;
  const int number = t.toInt(&ok);
  if (ok) return number;
  if (!note) return std::nullopt;
  // The octave is one digit and has to be there: "C#" alone does not match. Flats are not
  // understood.
  static const QRegularExpression NOTE(QStringLiteral("^([A-Ga-g])(#?)\\s*(\\d)$"));
  const auto match = NOTE.match(t);
  if (!match.hasMatch()) return std::nullopt;
  static constexpr int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const int letter = match.captured(1).toUpper().at(0).unicode() - 'A';
  // "C#2" has letter index 2, semitone 0 and a sharp: 2 * 12 + 0 + 1 = 25. "a 4" gives 4 * 12 + 9
  // = 57. "B#3" runs over into the next octave, 3 * 12 + 11 + 1 = 48, the same as "C4".
  return match.captured(3).toInt() * 12 + SEMITONES[letter] + (match.captured(2).isEmpty() ? 0 : 1);
}

// Passes every notification on, but answers the save dialog once with a name chosen beforehand:
// Save writes the preset it came from through the Save.. button's own code.
class NamedSaveSink : public NotificationSink {
 public:
  // Constructing it puts it in front of the sink in use, which the destructor installs again. Two
  // of them must therefore end in the reverse order of their making, which block scope gives.
  explicit NamedSaveSink(std::string path) : path_(std::move(path)), next_(installSink(this)) {}
  ~NamedSaveSink() override { installSink(next_); }
  NamedSaveSink(const NamedSaveSink&) = delete;
  NamedSaveSink& operator=(const NamedSaveSink&) = delete;

  // next_ is null if no sink was installed before; the notification is then dropped.
  void statusShown(const std::string& text) override {
    if (next_) next_->statusShown(text);
  }
  void progressShown(int percent, int blocks, bool restarted) override {
    if (next_) next_->progressShown(percent, blocks, restarted);
  }
  int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                 const void* owner) override {
    // A question needs an answer even without a next sink, so the base class supplies it.
    return next_ ? next_->messageBox(caption, text, flags, owner)
                 : NotificationSink::messageBox(caption, text, flags, owner);
  }
  void waitCursorShown(bool on) override {
    if (next_) next_->waitCursorShown(on);
  }
  std::optional<FileDialogResult> chooseFile(const FileDialogRequest& request) override {
    // Only the first Save request gets the prepared path. Open requests, and a second Save request
    // during the same life, go to the next sink, so a repeated question reaches the user instead
    // of getting the same answer again.
    if (request.mode == FileDialogRequest::Mode::Save && !answered_) {
      answered_ = true;
      return FileDialogResult{path_, 0};
    }
    return next_ ? next_->chooseFile(request) : std::nullopt;
  }
  void captionShown(const std::string& caption) override {
    if (next_) next_->captionShown(caption);
  }
  void waveDrawn(int channel, const std::vector<WaveColumn>& columns) override {
    if (next_) next_->waveDrawn(channel, columns);
  }

 private:
  std::string path_;
  NotificationSink* next_;
  bool answered_ = false;
};

}  // namespace

// Drawn over the panel, letting every mouse event through to the controls beneath.
class LockMarks : public QWidget {
 public:
  // The marks are a child of the panel, which owns them. They are still hidden when childrenRect
  // is taken, and hidden children do not count there, so the marks do not measure themselves.
  LockMarks(SynthPanel* panel, const WindowCommands* commands)
      : QWidget(panel), panel_(panel), commands_(commands) {
    setObjectName(QStringLiteral("lockMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Over the controls only: the panel's size, as the window measures it, stays theirs.
    setGeometry(panel->childrenRect());
    raise();
    show();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The boxes below are measured in the panel, while the painter starts at this widget's corner.
    // With the marks at (10, 20), a control at (50, 60) in the panel has to be painted at (40,
    // 40).
    painter.translate(-pos());  // in the panel's coordinates
    // Several controls can stand for one lockable value. Each of them gets the outline, but the
    // padlock is drawn only on the first one, so the indexes already marked are kept here.
    std::set<int> padlocked;
    for (QWidget* control : panel_->controls().widgets()) {
      if (qobject_cast<QLabel*>(control) || !control->isVisible()) continue;  // texts: with bars
      const QString name = control->objectName();
      if (!name.startsWith(QLatin1String("id"))) continue;
      const int id = name.mid(2).toInt();
      // The pages share their controls, so an id names a value only together with the page shown:
      // the same slider can be locked on one oscillator page and free on the next.
      const auto value = lockableForControl(id, panel_->shownOscPage(), panel_->shownEnvPage());
      if (!value || !commands_->locks().locked(*value)) continue;
      const QRect box = QRect(control->mapTo(panel_, QPoint(0, 0)), control->size());
      painter.setPen(QPen(LOCK_COLOUR, 2));
      painter.setBrush(Qt::NoBrush);
      // One pixel is added on each side so that the line runs around the control: a 20 x 10 box at
      // (5, 5) is outlined as 22 x 12 at (4, 4).
      painter.drawRoundedRect(QRectF(box).adjusted(-1, -1, 1, 1), 2, 2);
      if (padlocked.insert(value->index).second) drawPadlock(painter, box.topLeft());
    }
  }

 private:
  // A padlock of 8 x 10 pixels standing on the outline's upper left corner.
  static void drawPadlock(QPainter& painter, QPoint corner) {
    // Half the padlock's width to the left centres it on the corner. For a corner at (50, 60) it
    // starts at (46, 54), and its body covers x 46 to 54 and y 58.5 to 64.
    const QPointF at(corner.x() - 4, corner.y() - 6);
    painter.setPen(QPen(LOCK_EDGE, 1.5));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse,
    // ending at half its height, y + 3.5. The two lines carry the shackle on to y + 5, and the
    // body, drawn last from y + 4.5, covers their ends.
    painter.drawArc(QRectF(at.x() + 1.5, at.y(), 5, 7), 0, 180 * 16);
    painter.drawLine(QPointF(at.x() + 1.5, at.y() + 3.5), QPointF(at.x() + 1.5, at.y() + 5));
    painter.drawLine(QPointF(at.x() + 6.5, at.y() + 3.5), QPointF(at.x() + 6.5, at.y() + 5));
    painter.setPen(QPen(LOCK_EDGE, 1));
    painter.setBrush(LOCK_COLOUR);
    painter.drawRect(QRectF(at.x(), at.y() + 4.5, 8, 5.5));
  }

  SynthPanel* panel_;
  const WindowCommands* commands_;
};

// ---- Recent presets ----

std::vector<std::string> recentPresets() {
  // Empty slots and repeated paths are passed over, so the list has no gaps whatever the settings
  // hold: a, empty, b, a gives a, b. The order of the slots is kept.
  std::vector<std::string> paths;
  for (int n = 1; n <= RECENT_PRESETS; ++n) {
    std::string path = readSettingString(recentKey(n).c_str(), "");
    if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end())
      paths.push_back(std::move(path));
  }
  return paths;
}

namespace {
// Goes through all the slots, not just those the list fills: slots past its end are emptied, or
// old paths would come back at the next read. An empty list thus clears everything.
void writeRecentPresets(const std::vector<std::string>& paths) {
  for (int n = 1; n <= RECENT_PRESETS; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    const std::string key = recentKey(n);
    const std::string value = i < paths.size() ? paths[i] : std::string();
    // A slot that already holds the value is not written again. A missing key reads as empty here,
    // so clearing does not create keys that were never there.
    if (readSettingString(key.c_str(), "") != value) writeSettingString(key.c_str(), value);
  }
}
}  // namespace

// Moves the preset to the front of the list: with a, b, c stored, remembering c gives c, a, b. An
// empty path, or one too long for a setting, leaves the list as it is.
void rememberRecentPreset(const std::string& path) {
  if (path.empty()) return;
  // Made absolute so that one file named in two ways takes one slot, and so that the entry still
  // works from another current directory. Symbolic links are not resolved: a link and its target
  // are two entries.
  const std::string full = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
  if (full.size() > SETTING_TEXT_MAX) return;
  std::vector<std::string> paths = recentPresets();
  // The old entry goes before the new one is inserted, so a path already in the list pushes no
  // other path off the end.
  paths.erase(std::remove(paths.begin(), paths.end(), full), paths.end());
  paths.insert(paths.begin(), full);
  if (paths.size() > static_cast<std::size_t>(RECENT_PRESETS)) paths.resize(RECENT_PRESETS);
  writeRecentPresets(paths);
}

void clearRecentPresets() { writeRecentPresets({}); }

// ---- Step names ----

std::string stepName(int controlId, int shownOscPage, int shownEnvPage) {
  // Builds the name that the Undo and Redo items show. Oscillator and envelope controls get the
  // name of the shown page in front, since the pages share their ids: the third stage's time on
  // the second envelope page is "Osc Env Stage 3 Time". A page number out of range is clamped to
  // the nearest page, which keeps the array index valid.
  static constexpr const char* OSC_PAGES[] = {"Osc 1", "Osc 2", "Osc 3", "LFO"};
  static constexpr const char* ENV_PAGES[] = {"Amp Env", "Osc Env", "Filters Env"};
  const std::string osc =
      std::string(OSC_PAGES[std::clamp(shownOscPage - OSC_PAGE_FIRST, 0, 3)]) + " ";
  const std::string env =
      std::string(ENV_PAGES[std::clamp(shownEnvPage - ENV_PAGE_FIRST, 0, 2)]) + " ";
  const int id = barOf(controlId);
  for (int s = 0; s < 5; ++s) {
    if (id == STAGE_TIME_FIRST + s) return env + "Stage " + std::to_string(s + 1) + " Time";
    if (id == STAGE_LEVEL_FIRST + s) return env + "Stage " + std::to_string(s + 1) + " Level";
  }
  // These tests rely on the ids of a group being consecutive. A new choice given an id outside its
  // group's range would lose its name.
  if (id >= WAVE_TRI && id <= WAVE_FILE) return osc + "Waveform";
  if (id >= FILTER_OFF && id <= FILTER_POST) return "Filter Position";
  if (id >= EFFECT_OFF && id <= EFFECT_LAST) return "Effect";
  if (id >= RATE_11025 && id <= RATE_44100) return "Output Rate";
  switch (id) {
    case OSC_LFO_DEPTH:
      return osc + "Lfo Depth";
    case OSC_PULSE_WIDTH:
      return osc + "Pulse Width";
    case OSC_FREQUENCY:
      return osc + "Frequency";
    case OSC_AMPLITUDE:
      return osc + "Amplitude";
    case OSC_ENV_DEPTH:
      return osc + "Env Depth";
    case MUTE:
      return osc + "Mute";
    case OCTAVE_UP:
      return osc + "+1 Oct";
    case TWO_OCTAVES_UP:
      return osc + "+2 Oct";
    case DETUNE:
      return osc + "Detune";
    case CHOOSE:
      return osc + "Sound File";
    case LIKE_AMP:
      return env + "Like Amp";
    case FILTER_CUTOFF:
      return "Cut-off";
    case FILTER_PRE:
      return "Pre-gain";
    case FILTER_ENV_DEPTH:
      return "Filter Env Depth";
    case FILTER_EMPHASIS:
      return "Emphasis";
    case FILTER_LOW_HIGH:
      return "Low-High";
    case FILTER_BAND_MIX:
      return "Band Mix";
    case FILTER_LFO_DEPTH:
      return "Filter Lfo Depth";
    case BASE_NOTE:
      return "Base Note";
    case BOOST_AMP:
      return "Boost Amp";
    case LENGTH_X2:
      return "Length x2";
    case OPT_AMP:
      return "Opt Amp";
    case STEREO:
      return "Stereo";
    case SIXTEEN_BIT:
      return "16 Bit";
    case PRESET_LOAD:
      return "Load Preset";
    default:
      // No name for this control: commitStep then records the step as "Change".
      return {};
  }
}

QString soundKindTitle(SoundKind kind) {
  switch (kind) {
    case SoundKind::Coin:
      return QStringLiteral("Coin");
    case SoundKind::Laser:
      return QStringLiteral("Laser");
    case SoundKind::Explosion:
      return QStringLiteral("Explosion");
    case SoundKind::Jump:
      return QStringLiteral("Jump");
    case SoundKind::PowerUp:
      return QStringLiteral("Power-up");
    case SoundKind::Hit:
      return QStringLiteral("Hit");
    case SoundKind::Blip:
      return QStringLiteral("Blip");
    case SoundKind::Any:
      return QStringLiteral("Anything");
  }
  // Reached only by a value that no case names; its title is empty.
  return {};
}

// ---- The commands ----

WindowCommands::WindowCommands(QMainWindow* window, SynthPanel* panel, HelpCommands* help)
    : window_(window), panel_(panel) {
  // The menus come first because updateEditMenu, which resetHistory calls at the end, uses the
  // undo and redo actions without testing them for null. The marks have to exist before the first
  // command or slider move, since commitStep repaints them.
  buildMenus(help);
  watchPanel();
  marks_ = new LockMarks(panel_, this);
  // Without this the window would get no drag events, and eventFilter would have nothing to
  // answer.
  window_->setAcceptDrops(true);
  window_->installEventFilter(this);
  resetHistory();
}

// The editor is a child of the panel, so it would stay open there after this object if it were not
// deleted here. The window may have gone first, hence the test.
WindowCommands::~WindowCommands() {
  if (editor_) delete editor_;
  if (window_) window_->removeEventFilter(this);
}

// Takes the short name given to addAction, such as "undo", not the object name "action.undo".
// Unknown names give null.
QAction* WindowCommands::action(const QString& name) const {
  const auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

QWidget* WindowCommands::lockMarks() const { return marks_; }

QAction* WindowCommands::addAction(QMenu* menu, const QString& name, const QString& text,
                                   const QList<QKeySequence>& keys) {
  QAction* a = menu->addAction(text);
  a->setObjectName(QStringLiteral("action.") + name);
  a->setShortcuts(keys);
  // A held key runs a command once: Test plays to its end, and the repeats would queue up
  // behind it. Only stepping through the history repeats.
  a->setAutoRepeat(name == QLatin1String("undo") || name == QLatin1String("redo"));
  // Names must be unique: a second action with the same name would take the first one's place in
  // the lookup.
  actions_[name] = a;
  return a;
}

void WindowCommands::buildMenus(HelpCommands* help) {
  QMenuBar* bar = window_->menuBar();
  bar->setNativeMenuBar(false);  // inside the window everywhere: the panel stands below it
  const int barHeight = bar->sizeHint().height();

  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  connect(addAction(file, QStringLiteral("open"), QStringLiteral("&Open Preset..."),
                    {QKeySequence(Qt::CTRL | Qt::Key_O)}),
          &QAction::triggered, this, [this]() { clickPanelButton(PRESET_LOAD); });
  recent_ = file->addMenu(QStringLiteral("Open &Recent"));
  recent_->setObjectName(QStringLiteral("recentMenu"));
  connect(recent_, &QMenu::aboutToShow, this, &WindowCommands::fillRecentMenu);
  // Filled now as well as before each showing, so that the submenu is not empty before it is first
  // opened.
  fillRecentMenu();
  file->addSeparator();
  connect(addAction(file, QStringLiteral("save"), QStringLiteral("&Save Preset..."),
                    {QKeySequence(Qt::CTRL | Qt::Key_S)}),
          &QAction::triggered, this, &WindowCommands::savePreset);
  connect(addAction(file, QStringLiteral("saveAs"), QStringLiteral("Save Preset &As..."),
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}),
          &QAction::triggered, this, [this]() { clickPanelButton(PRESET_SAVE); });
  connect(addAction(file, QStringLiteral("export"), QStringLiteral("&Export Sound..."),
                    {QKeySequence(Qt::CTRL | Qt::Key_E)}),
          &QAction::triggered, this, [this]() { clickPanelButton(OUTPUT_SAVE); });
  file->addSeparator();
  connect(addAction(file, QStringLiteral("quit"), QStringLiteral("&Quit"),
                    {QKeySequence(Qt::CTRL | Qt::Key_Q)}),
          &QAction::triggered, this, [this]() {
            if (window_) window_->close();  // through the closing question
          });

  QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
  connect(addAction(edit, QStringLiteral("undo"), QStringLiteral("&Undo"),
                    {QKeySequence(Qt::CTRL | Qt::Key_Z)}),
          &QAction::triggered, this, &WindowCommands::undo);
  connect(addAction(
              edit, QStringLiteral("redo"), QStringLiteral("&Redo"),
              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}),
          &QAction::triggered, this, &WindowCommands::redo);
  edit->addSeparator();
  connect(addAction(edit, QStringLiteral("clearLocks"), QStringLiteral("Unlock &All"), {}),
          &QAction::triggered, this, [this]() {
            // Not a step in the history: that holds patch values, while the locks are kept apart
            // in locks_, and undo leaves them alone.
            locks_.clear();
            marks_->update();
          });

  QMenu* sound = bar->addMenu(QStringLiteral("&Sound"));
  connect(addAction(sound, QStringLiteral("make"), QStringLiteral("&Make"),
                    {QKeySequence(Qt::CTRL | Qt::Key_M), QKeySequence(Qt::Key_F5)}),
          &QAction::triggered, this, [this]() { clickPanelButton(MAKE); });
  connect(addAction(sound, QStringLiteral("test"), QStringLiteral("&Test"),
                    {QKeySequence(Qt::Key_Space), QKeySequence(Qt::CTRL | Qt::Key_T)}),
          &QAction::triggered, this, [this]() { clickPanelButton(TEST); });
  sound->addSeparator();
  QMenu* random = sound->addMenu(QStringLiteral("&Randomize"));
  random->setObjectName(QStringLiteral("randomizeMenu"));
  // The kinds get Ctrl+1, Ctrl+2 and so on in the order of SOUND_KINDS. The key is Key_0 plus this
  // number, so the scheme has digits for nine kinds; a tenth would run past Key_9.
  int number = 1;
  for (SoundKind kind : SOUND_KINDS) {
    const QString name = QStringLiteral("random.") + QString::fromLatin1(soundKindName(kind));
    connect(addAction(random, name, QStringLiteral("&") + soundKindTitle(kind),
                      {QKeySequence(Qt::CTRL | (Qt::Key_0 + number++))}),
            &QAction::triggered, this, [this, kind]() { randomize(kind); });
  }
  connect(addAction(sound, QStringLiteral("mutate"), QStringLiteral("M&utate"),
                    {QKeySequence(Qt::CTRL | Qt::Key_U)}),
          &QAction::triggered, this, &WindowCommands::mutate);
  sound->addSeparator();
  QAction* playAfterMake =
      addAction(sound, QStringLiteral("playAfterMake"), QStringLiteral("&Play after Make"), {});
  playAfterMake->setCheckable(true);
  // Set before the signal is connected, so reading the setting does not write it back. Play after
  // Make is off until chosen.
  playAfterMake->setChecked(readSettingInt(PLAY_AFTER_MAKE_KEY, 0) != 0);
  connect(playAfterMake, &QAction::toggled, this,
          [](bool on) { writeSettingInt(PLAY_AFTER_MAKE_KEY, on ? 1 : 0); });
  QAction* playRolls =
      addAction(sound, QStringLiteral("playRolls"), QStringLiteral("Play R&olls"), {});
  playRolls->setCheckable(true);
  // Unlike Play after Make, this one is on when nothing is stored.
  playRolls->setChecked(readSettingInt(PLAY_ROLLS_KEY, 1) != 0);
  connect(playRolls, &QAction::toggled, this,
          [](bool on) { writeSettingInt(PLAY_ROLLS_KEY, on ? 1 : 0); });

  if (help) {
    QMenu* helpMenu = bar->addMenu(QStringLiteral("&Help"));
    const auto item = [&](const char* text, int id) {
      // The help object is the connection's context, so Qt drops the connection when that object
      // goes, and the captured pointer is not used after that.
      connect(addAction(helpMenu, QStringLiteral("help.%1").arg(id), QString::fromUtf8(text), {}),
              &QAction::triggered, help, [help, id]() { help->runHelpCommand(id); });
    };
    item("About", helpid::ABOUT);
    helpMenu->addSeparator();
    item("&Parameter Reference", helpid::REFERENCE);
    item("&Introduction", helpid::INTRODUCTION);
    item("&How to", helpid::HOW_TO);
    helpMenu->addSeparator();
    item("&Make a custom oscillator...", helpid::CUSTOM_OSCILLATOR);
  }
  // The client area keeps the size that shows the whole panel.
  if (auto* main = qobject_cast<MainWindow*>(window_.data()))
    main->fitFirstSize();
  else
    window_->resize(window_->width(), window_->height() + barHeight);
}

void WindowCommands::clickPanelButton(int id) {
  // A value still being typed is dropped, not applied, before the command runs. A button that is
  // missing or disabled makes the menu item do nothing; otherwise click() sends the same signals
  // as a mouse click, and afterCommand follows from them.
  closeEditor(false);
  if (auto* button = panel_->controls().find<QAbstractButton>(id); button && button->isEnabled())
    button->click();
}

void WindowCommands::watchPanel() {
  // Qt calls the slots of a signal in the order they were connected. If these came before the
  // panel's handlers, the snapshot would be taken before the change, and the step would miss it.
  const BuiltDialog& ui = panel_->controls();
  // After the panel's own handlers, which were connected first.
  for (QButtonGroup* group : ui.radioGroups())
    connect(group, &QButtonGroup::idClicked, this, &WindowCommands::afterCommand);
  connect(ui.commands(), &QButtonGroup::idClicked, this, &WindowCommands::afterCommand);
  for (int barId : panel_->sliderIds()) {
    LabeledSlider* slider = panel_->slider(barId);
    connect(slider, &LabeledSlider::userMoved, this, [this, barId]() { sliderMoved(barId); });
  }
  // Only controls with a numeric id are watched; eventFilter needs the id to tell what was
  // clicked. The panel itself is watched for clicks that land beside them.
  for (QWidget* control : ui.widgets())
    if (controlIdOf(control) >= 0) control->installEventFilter(this);
  panel_->installEventFilter(this);
}

int WindowCommands::valueTextAt(QPoint panelPos) const {
  // The text rectangles are mapped to the panel so that they can be compared with panelPos,
  // whichever widget is the text's parent. Returns the text's id, not the bar's, or -1 if the
  // point is on none.
  for (int barId : panel_->sliderIds()) {
    QWidget* text = panel_->control(barId + VALUE_TEXT_OFFSET);
    if (text && QRect(text->mapTo(panel_, QPoint(0, 0)), text->size()).contains(panelPos))
      return barId + VALUE_TEXT_OFFSET;
  }
  return -1;
}

int WindowCommands::controlIdOf(const QObject* object) const {
  // The id is part of the object name: "id50" gives 50. A name without the prefix, or with
  // something other than a number behind it, such as "idle", gives -1.
  const QString name = object->objectName();
  if (!name.startsWith(QLatin1String("id"))) return -1;
  bool ok = false;
  const int id = name.mid(2).toInt(&ok);
  return ok ? id : -1;
}

// The panel's sync must come before the read, as the patch could otherwise lag behind the
// controls. Take the values through here rather than from the patch directly.
PatchValues WindowCommands::snapshot() {
  panel_->syncRequested();
  return PatchValues::of(panel_->patch());
}

// Makes the present state the new starting point with nothing to undo. The burst has to go too,
// because it refers to a last step that no longer exists.
void WindowCommands::resetHistory() {
  history_.clear();
  burst_.reset();
  current_ = snapshot();
  updateEditMenu();
}

// Call it after the change: current_ still holds the state before it, the snapshot the state
// after. If the base note went from 40 to 45, the step runs from 40 to 45 and current_ then holds
// 45. It ends any burst, and the result says whether a value differs, which sliderMoved needs.
bool WindowCommands::commitStep(const std::string& name) {
  const PatchValues after = snapshot();
  const bool changed = after != current_;
  history_.record(name.empty() ? std::string("Change") : name, current_, after);
  burst_.reset();
  current_ = after;
  updateEditMenu();
  marks_->update();
  return changed;
}

// burst_ must be set, and the last step in the history must be the burst's own; sliderMoved sees
// to both. The step keeps its beginning and gets a new end: ticks from 64 to 65 and then 66 leave
// one step from 64 to 66.
void WindowCommands::extendBurst(quint64 tickTime) {
  const PatchValues after = snapshot();
  // Back where the burst began: the step goes, and the next tick starts a new one.
  if (history_.extendLast(after))
    burst_->lastTick = tickTime;
  else
    burst_.reset();
  // Moves along with each tick, or the next step would start from a state within or before the
  // burst.
  current_ = after;
  updateEditMenu();
  marks_->update();
}

// Shows a state that the history has already moved to; it records nothing itself. showPatch must
// run before the snapshot, whose sync would otherwise meet controls still showing the old values.
// An open editor is closed first, without applying its text to the state being left.
void WindowCommands::restore(const PatchValues& values) {
  closeEditor(false);
  burst_.reset();
  Patch& patch = panel_->patch();
  values.applyTo(patch);
  panel_->showPatch();
  patch.markChanged();  // the sound and the file no longer match what is shown
  current_ = snapshot();
  updateEditMenu();
  marks_->update();
}

// The history moves before restore runs, so the menu texts that restore refreshes already belong
// to the new position.
void WindowCommands::undo() {
  if (history_.canUndo()) restore(history_.undo());
}

void WindowCommands::redo() {
  if (history_.canRedo()) restore(history_.redo());
}

void WindowCommands::updateEditMenu() {
  QAction* undoAction = action(QStringLiteral("undo"));
  QAction* redoAction = action(QStringLiteral("redo"));
  const QString undoName = QString::fromStdString(history_.undoName());
  const QString redoName = QString::fromStdString(history_.redoName());
  undoAction->setText(undoName.isEmpty() ? QStringLiteral("&Undo")
                                         : QStringLiteral("&Undo ") + undoName);
  redoAction->setText(redoName.isEmpty() ? QStringLiteral("&Redo")
                                         : QStringLiteral("&Redo ") + redoName);
  undoAction->setEnabled(history_.canUndo());
  redoAction->setEnabled(history_.canRedo());
}

// Runs for every radio and command button, including those that change no patch value. The step is
// recorded before the sound plays, and playing depends on soundMade, so a Make that yields no
// sound is not followed by playback.
void WindowCommands::afterCommand(int id) {
  commitStep(stepName(id, panel_->shownOscPage(), panel_->shownEnvPage()));
  if (id == PRESET_LOAD || id == PRESET_SAVE) rememberCurrentPreset();
  if (id == MAKE && panel_->synth().soundMade &&
      action(QStringLiteral("playAfterMake"))->isChecked())
    panel_->playOutput(true);
}

void WindowCommands::sliderMoved(int barId) {
  if (editor_ && barId == editedBar_) closeEditor(false);  // the thumb moved under the editor
  LabeledSlider* slider = panel_->slider(barId);
  // A drag is one step, from the press to the release.
  if (slider && slider->bar()->isSliderDown()) return;
  // So is a burst of wheel ticks or key presses (held arrows repeat) on one slider.
  const auto* bar = slider ? qobject_cast<const DialogScrollBar*>(slider->bar()) : nullptr;
  // Empty for a move that came from neither wheel nor key, such as a drag's release; such a move
  // is a step of its own and starts no burst.
  const std::optional<quint64> tick = bar ? bar->tickTime() : std::nullopt;
  // Each gap is measured from the tick before, not from the start: ticks at 1000, 1300 and 1700 ms
  // are one step although they span 700 ms. One at 2200 is 500 ms later and starts another. The
  // times are unsigned, so the order is tested before they are subtracted.
  if (tick && burst_ && burst_->barId == barId && *tick >= burst_->lastTick &&
      *tick - burst_->lastTick < TICK_BURST_MS) {
    extendBurst(*tick);
    return;
  }
  // commitStep stands first so that it runs with or without a tick. A burst begins only if the
  // tick changed something, as extendBurst would otherwise stretch an older step. It is set
  // afterwards because commitStep clears it.
  if (commitStep(stepName(barId, panel_->shownOscPage(), panel_->shownEnvPage())) && tick)
    burst_ = TickBurst{barId, *tick};
}

void WindowCommands::rememberCurrentPreset() {
  const Patch& patch = panel_->patch();
  // After a load or save that went through, the Patch is the file's.
  if (patch.unsavedChanges == 0 && !patch.presetPath.empty() &&
      QFileInfo(QString::fromStdString(patch.presetPath)).isFile()) {
    // A load that was refused while changes are unsaved does not get here. If nothing was unsaved,
    // the preset still open simply moves to the front again.
    rememberRecentPreset(patch.presetPath);
    // savePreset compares with this to decide whether it may write without asking for a name.
    knownFile_ = patch.presetPath;
  }
  fillRecentMenu();
}

void WindowCommands::fillRecentMenu() {
  recent_->clear();
  int n = 1;
  for (const std::string& path : recentPresets()) {
    const QString full = QString::fromStdString(path);
    // The path is filled in last, so percent signs in it are not taken for placeholders.
    QAction* a = recent_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(full));
    a->setData(full);
    connect(a, &QAction::triggered, this, [this, path]() { openRecent(path); });
  }
  // n is still 1 only if no path was added.
  if (n == 1) recent_->addAction(QStringLiteral("(none)"))->setEnabled(false);
  recent_->addSeparator();
  QAction* clear = recent_->addAction(QStringLiteral("&Clear List"));
  clear->setEnabled(n > 1);
  connect(clear, &QAction::triggered, this, [this]() {
    clearRecentPresets();
    fillRecentMenu();
  });
}

void WindowCommands::savePreset() {
  // Writes without a file dialog only if the patch's path is the one last loaded or saved from
  // here and the file still exists. In the other cases the Save.. button asks for the name.
  const std::string path = panel_->patch().presetPath;
  if (path.empty() || path != knownFile_ || !QFileInfo(QString::fromStdString(path)).isFile()) {
    clickPanelButton(PRESET_SAVE);  // Save As
    return;
  }
  closeEditor(false);
  panel_->takeControlValues();  // as the Save.. button does
  {
    // The block ends the sink as soon as the save is done, so later dialogs reach the user again.
    NamedSaveSink answer(path);
    panel_->synth().savePresetReporting();
  }
  rememberCurrentPreset();
}

void WindowCommands::openRecent(const std::string& path) {
  closeEditor(false);
  // This does not go through the panel's Load button, so afterCommand is not called, and the step
  // and the recent list are seen to here.
  panel_->synth().loadPreset(path);
  commitStep("Load Preset");
  rememberCurrentPreset();
}

// ---- Rolls ----

void WindowCommands::roll(const std::string& name, bool mutation, SoundKind kind) {
  closeEditor(false);
  // seedSource, if set, supplies the seed and lets a caller decide the roll; otherwise each roll
  // gets a new random one.
  Dice dice(seedSource ? seedSource() : QRandomGenerator::global()->generate64());
  // kind counts only for a random roll; mutate passes Any merely to fill the parameter.
  const RollResult result = mutation ? rollMutation(panel_->synth(), dice, locks_)
                                     : rollRandom(panel_->synth(), kind, dice, locks_);
  // However many draws it took, the roll is a single step, and one undo brings back the values
  // from before it.
  commitStep(name);
  if (action(QStringLiteral("playRolls"))->isChecked()) panel_->playOutput(true);
  // Locks can leave nothing but duds to draw: the roll keeps its last draw and says so in the
  // status pane (after the playing, which ends with "Ready") until the next Make or play.
  if (result.dud) setStatus(dudStatus(result.draws));
}

void WindowCommands::randomize(SoundKind kind) {
  roll("Randomize " + soundKindTitle(kind).toStdString(), false, kind);
}

void WindowCommands::mutate() { roll("Mutate", true, SoundKind::Any); }

// ---- Locks ----

bool WindowCommands::toggleLock(int controlId) {
  // The lock belongs to the value, not to the control, so it shows on all the controls that stand
  // for that value. False means that the control has nothing to lock on the shown pages.
  const auto value = lockableForControl(controlId, panel_->shownOscPage(), panel_->shownEnvPage());
  if (!value) return false;
  locks_.toggle(*value);
  marks_->update();
  return true;
}

bool WindowCommands::isLockedControl(int controlId) const {
  const auto value = lockableForControl(controlId, panel_->shownOscPage(), panel_->shownEnvPage());
  return value && locks_.locked(*value);
}

// ---- Typed values ----

bool WindowCommands::editValue(int valueTextId) {
  const int barId = valueTextId - VALUE_TEXT_OFFSET;
  LabeledSlider* slider = isSliderBar(barId) ? panel_->slider(barId) : nullptr;
  auto* text = panel_->controls().find<QLabel>(valueTextId);
  // Checked before closeEditor, so a request that is refused leaves an editor already open as it
  // is.
  if (!slider || !text || !slider->bar()->isEnabled()) return false;
  closeEditor(false);

  editor_ = new QLineEdit(panel_);
  editor_->setObjectName(QStringLiteral("valueEditor"));
  const bool note = slider->kind() == LabeledSlider::Kind::Note;
  // A note is offered in the short form, "C2" for "C 2"; parseTyped reads both.
  editor_->setText(note ? slider->text().remove(QLatin1Char(' '))
                        : QString::number(slider->value()));
  editor_->setToolTip(QStringLiteral("%1 ... %2").arg(slider->start()).arg(slider->end()));
  // Only limits what can be typed. Unfinished notes must pass, or a name could not be entered
  // letter by letter, so Return can also arrive with just "C"; parseTyped then finds no value and
  // the slider stays. The slider's range is applied on closing.
  editor_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(note ? QStringLiteral("[0-9]{0,2}|[A-Ga-g]#?\\s?[0-9]?")
                              : QStringLiteral("[+-]?[0-9]{0,5}")),
      editor_));
  const QRect at(text->mapTo(panel_, QPoint(0, 0)), text->size());
  // Wide enough for a sign and five digits, the longest number the validator lets through, even
  // over a narrower text.
  const int width =
      std::max(at.width(), editor_->fontMetrics().horizontalAdvance(QStringLiteral("-00000")) + 8);
  editor_->setGeometry(at.x() - 2, at.y() - 3, width + 4, at.height() + 6);
  editedBar_ = barId;
  connect(editor_, &QLineEdit::returnPressed, this, [this]() { closeEditor(true); });
  editor_->installEventFilter(this);
  editor_->show();
  editor_->raise();
  editor_->selectAll();
  editor_->setFocus(Qt::OtherFocusReason);
  return true;
}

// Every way of ending the editor comes through here. Only Return applies the text; Escape, loss of
// focus, a click elsewhere and other commands drop it. Without an open editor it does nothing, so
// callers need not check.
void WindowCommands::closeEditor(bool apply) {
  if (!editor_) return;
  QLineEdit* editor = editor_;
  editor_ = nullptr;  // a focus change while it goes finds no editor
  editor->removeEventFilter(this);
  LabeledSlider* slider = panel_->slider(editedBar_);
  // Out-of-range numbers go to the nearest end: on a slider from 0 to 100, 250 becomes 100. Text
  // that cannot be read changes nothing.
  if (apply && slider) {
    if (const auto typed = parseTyped(editor->text(), slider->kind() == LabeledSlider::Kind::Note))
      slider->setUserValue(std::clamp<int>(*typed, slider->start(), slider->end()));
  }
  editor->hide();
  // Not deleted at once, because this may be running inside the editor's own signal or event,
  // which still needs the object when it returns.
  editor->deleteLater();
  // Gives the keyboard back to the slider, so the arrow keys continue from the typed value.
  if (slider && slider->bar()->isEnabled()) slider->bar()->setFocus(Qt::OtherFocusReason);
}

// ---- Drag and drop ----

QRect WindowCommands::oscillatorArea() const {
  QWidget* frame = panel_->control(50);  // the frame around the oscillator controls
  if (!frame || !window_) return {};
  // In window coordinates, as the drop positions are. If there is no frame, the empty rectangle
  // contains no point and sound files are refused.
  return QRect(frame->mapTo(window_.data(), QPoint(0, 0)), frame->size());
}

// Goes by the suffix alone, in either case, and does not open the file. Presets may land anywhere,
// sound files only on the oscillator controls. The length is counted in UTF-8 bytes, so a letter
// such as é counts as two.
bool WindowCommands::acceptsDrop(const QString& path, const QPoint& pos) const {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("syn")) return true;
  if (suffix == QLatin1String("wav") || suffix == QLatin1String("osc"))
    return oscillatorArea().contains(pos) && path.toStdString().size() < FILE_PATH_BYTES;
  return false;
}

bool WindowCommands::dropFile(const QString& path, const QPoint& pos) {
  // Tested again because the call comes from a timer, after the drop event itself has ended.
  if (!acceptsDrop(path, pos)) return false;
  closeEditor(false);
  if (QFileInfo(path).suffix().toLower() == QLatin1String("syn")) {
    panel_->synth().loadPreset(path.toStdString());  // asks about unsaved changes first
    commitStep("Load Preset");
    rememberCurrentPreset();
    return true;
  }
  // A file the panel refuses leaves no step. One it takes is named after the shown page, for
  // instance "Osc 2 Sound File".
  if (!panel_->setShownFile(path.toStdString())) return false;
  commitStep(stepName(CHOOSE, panel_->shownOscPage(), panel_->shownEnvPage()));
  return true;
}

// ---- Events ----

namespace {
// The one local file a drag carries; empty for anything else.
QString draggedFile(const QMimeData* data) {
  // Two or more files are refused as a whole instead of taking the first. A link to a web page is
  // not a local file and gives an empty path too.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}
}  // namespace

// Returning true stops the event; false lets the watched object handle it as usual. The editor and
// the window are dealt with first, and what remains concerns the panel and its controls.
bool WindowCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      closeEditor(false);
      return true;
    }
    // The event still goes on to the line edit, which is alive because closeEditor only schedules
    // its deletion.
    if (event->type() == QEvent::FocusOut) closeEditor(false);
    return false;
  }
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves both. The answer
        // is worked out anew for each move, since a sound file is welcome only over part of the
        // window.
        auto* drag = static_cast<QDropEvent*>(event);
        const QString path = draggedFile(drag->mimeData());
        if (!path.isEmpty() && acceptsDrop(path, drag->position().toPoint()))
          drag->acceptProposedAction();
        else
          drag->ignore();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = draggedFile(drop->mimeData());
        const QPoint pos = drop->position().toPoint();
        if (path.isEmpty() || !acceptsDrop(path, pos)) return false;
        drop->acceptProposedAction();
        // Questions and dialogs of the load open after the drop has ended.
        QTimer::singleShot(0, this, [this, path, pos]() { dropFile(path, pos); });
        return true;
      }
      default:
        return false;
    }
  }
  // The panel's texts let the mouse through to the frame or the panel beneath them, so a click
  // on a value text is found by where it lands.
  const auto textUnder = [this, watched](QPoint pos) {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget ? valueTextAt(widget->mapTo(panel_, pos)) : -1;
  };
  int id = controlIdOf(watched);
  // The panel is let through without an id of its own, because a value text may lie under the
  // pointer there.
  if (watched != panel_ && id < 0) return false;
  // A click anywhere else on the panel leaves a typed value unset.
  if (event->type() == QEvent::MouseButtonPress && editor_) closeEditor(false);
  if (event->type() == QEvent::ContextMenu) {
    const int text = textUnder(static_cast<QContextMenuEvent*>(event)->pos());
    // The text under the pointer takes precedence over the watched frame or control, so a right
    // click on a value locks that value.
    if (text >= 0) id = text;
    // No scroll bar menu: the right button locks.
    return toggleLock(id) || qobject_cast<QScrollBar*>(watched);
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    const int text = textUnder(static_cast<QMouseEvent*>(event)->position().toPoint());
    // Only a double click that opened an editor is kept back; the others reach the control.
    return text >= 0 && editValue(text);
  }
  return false;
}

}  // namespace quenor::ui
