#include "shell/app/app.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "notify/notifications.h"
#include "output/playback.h"
#include "shell/commands/window_commands.h"
#include "shell/designer/custom_oscillator.h"
#include "shell/help/help_menu.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/settings.h"
#include "shell/window/main_window.h"
#include "shell/window/program_dialog.h"
#include "shell/window/status_line.h"
#include "shell/window/window_sink.h"

// The sound output: the SDL audio layer when the build has it (CMake defines QUENOR_HAS_AUDIO).
#ifdef QUENOR_HAS_AUDIO
#include "audio/sdl_sound_output.h"
#endif

namespace quenor::ui {

namespace {

QString directory;

#ifdef QUENOR_HAS_AUDIO
// The program's one sound output, from the device check to the end of the run.
std::unique_ptr<SdlSoundOutput> soundOutput;

int waveOutputDevices() {
  if (!soundOutput) {
    // A Test plays to its end inside its handler, like every other operation: no idle work.
    soundOutput = std::make_unique<SdlSoundOutput>();
    installSoundOutput(soundOutput.get());
  }
  return soundOutput->deviceCount();
}
void playSoundFileAsync(const QString& path) {
  if (soundOutput) soundOutput->playFileAsync(path.toStdString());
}
void endSoundOutput() {
  installSoundOutput(nullptr);
  soundOutput.reset();
}
#else
// Without the audio layer in the build: one device, no start sound.
int waveOutputDevices() { return 1; }
void playSoundFileAsync(const QString& path) { (void)path; }
void endSoundOutput() {}
#endif

// The part of a dialog its controls cover, in pixels: the dialog's own rectangle is larger.
QSize controlsExtent(const DialogSpec& spec, const DialogUnits& units) {
  int right = 0, bottom = 0;
  for (const ControlSpec& c : spec.controls) {
    right = std::max(right, c.x + c.width);
    bottom = std::max(bottom, c.y + c.height);
  }
  return QSize(units.x(right), units.y(bottom));
}

// ---- A display that is named but does not answer. QApplication then ends the program from
// inside its constructor: a fatal message ("no Qt platform plugin could be initialized") and an
// abort. While it connects, Qt's messages are held back; a fatal one is replaced by the
// program's own line and exit status 1, and the others are passed on once the window system
// has answered.
struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};
QtMessageHandler passedOn = nullptr;
std::vector<HeldMessage>* heldMessages = nullptr;

void sayNoDisplay(const QString& reason) {
  std::fprintf(stderr,
               "quenor: no display (%s). The window needs a desktop; without one, quenor-render "
               "makes the same sounds from the command line (quenor-render --help).\n",
               reason.toLocal8Bit().constData());
  std::fflush(stderr);
}

QString unreachableDisplay() {
  QStringList named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (!qEnvironmentVariableIsEmpty(variable))
      named << QLatin1String(variable) + QLatin1Char('=') + qEnvironmentVariable(variable);
  }
  if (named.isEmpty()) return QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
  return named.join(QStringLiteral(" or ")) + QStringLiteral(" cannot be reached");
}

void holdWhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    sayNoDisplay(unreachableDisplay());
    std::_Exit(1);
  }
  heldMessages->push_back({type, QByteArray(context.file), QByteArray(context.function),
                           QByteArray(context.category), context.line, text});
}

void passOnHeldMessages() {
  qInstallMessageHandler(passedOn);
  for (const HeldMessage& m : *heldMessages) {
    const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                     m.function.isNull() ? nullptr : m.function.constData(),
                                     m.category.isNull() ? nullptr : m.category.constData());
    if (passedOn) {
      passedOn(m.type, context, m.text);
    } else {
      std::fprintf(stderr, "%s\n", m.text.toLocal8Bit().constData());
    }
  }
  heldMessages = nullptr;
}

}  // namespace

std::optional<std::string> findStartupPreset(const std::string& name,
                                             const QString& programFolder) {
  const QString given = QString::fromStdString(name);
  if (QFileInfo::exists(given) || QDir::isAbsolutePath(given)) return name;
  const QString installed = QDir(programFolder).filePath(given);
  if (!programFolder.isEmpty() && QFileInfo::exists(installed)) return installed.toStdString();
  return std::nullopt;
}

StartupPreset chooseStartupPreset(const QStringList& arguments) {
  StartupPreset choice;
  if (!arguments.isEmpty()) {
    // Leading blanks are skipped; the rest of the first argument is the name as given.
    QString word = arguments.front();
    qsizetype start = 0;
    while (start < word.size() && word[start] == QLatin1Char(' ')) ++start;
    word = word.mid(start);
    if (word.trimmed().isEmpty()) return choice;  // blanks only: nothing, and no setting applies
    choice.load = true;
    choice.path = word.toStdString();
    return choice;
  }
  choice.path = readSettingString("PATCH", "BLANK.SYN");
  if (readSettingInt("USE_DEFAULT", 0) != 0) {
    choice.load = true;
  } else {
    choice.namesPath = true;
  }
  return choice;
}

QString findProgramDirectory(const QString& executableFolder) {
  const QDir folder(executableFolder);
  const QString installed = QDir::cleanPath(folder.filePath(QStringLiteral("../share/quenor")));
  const bool beside = QFileInfo::exists(folder.filePath(QLatin1String(REFERENCE_FILE))) ||
                      QFileInfo::exists(folder.filePath(QLatin1String(START_SOUND)));
  if (!beside && QFileInfo(installed).isDir()) return installed + QLatin1Char('/');
  return QDir::cleanPath(folder.absolutePath()) + QLatin1Char('/');
}

const QString& programDirectory() { return directory; }

Program::Program(const QStringList& arguments) : arguments_(arguments) {}

Program::~Program() {
  if (window_) window_->setCloseRequest(nullptr);
  commands_.reset();
  delete panel_;
  panel_ = nullptr;
  buffer_.reset();
  if (help_) help_->closeHelp();
  help_.reset();
  sink_.reset();
  window_.reset();  // the panes go with it: status pane, banner, upper view, lower view
  endSoundOutput();
}

bool Program::start() {
  // Boxes before the window exists have no owner.
  sink_ = std::make_unique<WindowSink>(nullptr, nullptr, nullptr, nullptr);
  // 2. Without a sound device the box says so, and the program runs with playback off: Make,
  // export, presets and the designer need none.
  const bool sound = waveOutputDevices() != 0;
  if (!sound) errorBox("Quenor", "This application requires a waveform output device");
  // 3. Where the documents and the start sound are.
  directory = findProgramDirectory(QCoreApplication::applicationDirPath());
  // 4. Not waited for; a missing file plays nothing.
  if (sound && readSettingInt(START_SOUND_KEY, 1) != 0)  // Sound > Start-up Sound
    playSoundFileAsync(directory + QLatin1String(START_SOUND));

  // 5 to 7. The window with its icon, caption and panes.
  window_ = std::make_unique<MainWindow>();
  sink_.reset();  // before its successor installs itself
  sink_ = std::make_unique<WindowSink>(window_.get(), window_->statusLine(), window_->upperView(),
                                       window_->lowerView());
  window_->move(0, 0);
  window_->show();

  // 8. The one buffer every sound is rendered in, for the whole run.
  try {
    buffer_ = std::make_unique<SampleBuffer>();
  } catch (const std::bad_alloc&) {
    buffer_.reset();
  }
  if (!buffer_) {
    errorBox("ERROR", "Can't allocate the needed %luk buffer",
             static_cast<unsigned long>(SAMPLE_BUFFER_BYTES / 1024));
    window_.reset();
    return false;
  }

  // 9. The panel at (8, 86); the window grows to show it whole.
  panel_ = new SynthPanel(buffer_->bytes(), window_->client());
  window_->placePanel(panel_, controlsExtent(dialogSynth(), panel_->controls().units()));
  help_ = std::make_unique<HelpCommands>(window_.get(), directory);
  help_->customOscillator = [this]() { runCustomOscillatorDialog(*panel_); };
  wire();
  if (!sound) turnPlaybackOff();
  window_->setSoundImage(buffer_->bytes(), SAMPLE_BUFFER_BYTES);
  window_->restorePlace();  // the zoom, size and place of the last run

  // 10 to 12.
  loadStartupPreset();
  if (readSettingInt("FIRST_TIME", 0) == 0) {
    runIntroBox(window_.get());
    writeSettingInt("FIRST_TIME", 1);
  }
  panel_->patch().unsavedChanges = 0;
  // A start-up preset was loaded and made: its sound is the Patch's, and a first Save or Export
  // has nothing to ask. Without one no sound was made, and Save refuses before it would ask.
  if (!panel_->synth().soundMade) panel_->patch().changedSinceMake = 1;
  commands_->resetHistory();  // the start-up preset is where undo stops
  setStatus("");
  return true;
}

void Program::turnPlaybackOff() {
  panel_->setPlaybackOn(false);
  // Their check marks (and settings) stay as they are for a run with sound.
  for (const char* name : {"test", "playAfterMake", "playRolls"}) {
    if (QAction* item = commands_->action(QLatin1String(name))) item->setEnabled(false);
  }
  window_->statusLine()->setIdleText(QStringLiteral("No sound device: playback is off"));
}

void Program::loadStartupPreset() {
  const StartupPreset choice = chooseStartupPreset(arguments_);
  std::string path = choice.path;
  if (choice.load && arguments_.isEmpty()) {
    // The PATCH setting: a relative name not here may be one of the program's files (the
    // installed BLANK.SYN); found nowhere, the fresh Patch starts without a word.
    const std::optional<std::string> found = findStartupPreset(choice.path, directory);
    if (!found) {
      panel_->document().nameFile(namedPath_ = choice.path);
      return;
    }
    path = *found;
  }
  if (choice.load) {
    // Reports its own failure; start-up goes on.
    const Synth::LoadResult load = panel_->synth().loadPresetReporting(path);
    if (!load.loaded()) return;
    // A preset among the program's own files (the installed BLANK.SYN) is a template: its
    // values load, but the window's file stays unknown, so Save asks for a name and never
    // writes over it, and neither Open Recent nor the PATCH setting takes it over.
    if (QFileInfo(QString::fromStdString(path)).canonicalPath() ==
        QDir(directory).canonicalPath()) {
      panel_->document().forgetFile();
      setCaption(programCaption().toStdString());
      return;
    }
    panel_->document().adoptFile(load.path);
    commands_->soundLoaded(load.path);
  } else if (choice.namesPath) {
    panel_->document().nameFile(namedPath_ = choice.path);
  }
}

// Every path from the window to the commands, in one place.
void Program::wire() {
  QObject::connect(panel_, &SynthPanel::helpRequested, help_.get(), &HelpCommands::showHelpMenu);
  commands_ = std::make_unique<WindowCommands>(window_.get(), panel_, help_.get());
  window_->installCommands([this](const QString& name) { return commands_->action(name); });
  QObject::connect(window_.get(), &MainWindow::playRequested, panel_,
                   [this]() { panel_->playOutput(true); });
  window_->setCloseRequest([this]() {
    if (!closeRequest()) return false;
    stopAudition();            // the window goes: so does its sound
    QCoreApplication::quit();  // the loop ends with the main window, whatever else is open
    return true;
  });
}

bool Program::closeRequest() {
  Patch& patch = panel_->patch();
  if (patch.unsavedChanges) {
    const int answer = askYesNoCancel(window_.get(), "There are unsaved changes. Save now?");
    if (answer == box::ID_CANCEL) return false;
    if (answer == box::ID_YES) {
      // Yes asks to keep the edits: a save that failed with its box shown, or whose dialog or
      // question was cancelled, keeps the window open with them.
      if (panel_->synth().savePresetReporting() != Synth::SaveResult::Saved) return false;
    }
  }
  std::string reason;
  bool saved = true;
  if (!patch.presetPath.empty()) {
    // A preset that was loaded or saved is written with its absolute path, so that a start
    // from another folder finds it; a name start-up only took over goes back as it was.
    std::string value = patch.presetPath;
    if (value != namedPath_)
      value = QFileInfo(QString::fromStdString(value)).absoluteFilePath().toStdString();
    saved &= writeSettingString("PATCH", value, &reason);
  }
  saved &= writeSettingInt("OUTPUT_RATE", patch.outputRate, &reason);
  saved &= writeSettingInt("STEREO", patch.stereo, &reason);
  saved &= writeSettingInt("NUMBITS", patch.sixteenBit, &reason);
  if (!saved) {
    errorBox("Can't save", "The settings could not be saved (%s): %s", reason.c_str(),
             settingsFilePath().c_str());
  }
  return true;
}

int runProgram(int argc, char** argv) {
  // Without a desktop Qt would stop with a message about platform plugins; say what to do.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    sayNoDisplay(unreachableDisplay());
    return 1;
  }
  std::vector<HeldMessage> held;
  heldMessages = &held;
  passedOn = qInstallMessageHandler(holdWhileConnecting);
  QApplication application(argc, argv);
  passOnHeldMessages();
  QApplication::setApplicationName(QStringLiteral("Quenor"));
  QApplication::setDesktopFileName(QStringLiteral("quenor"));
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  Program program(arguments);
  if (!program.start()) return 1;  // the box has said why
  return application.exec();
}

}  // namespace quenor::ui
