// Start-up and shutdown of the window program: the output-device check, the program directory,
// the start sound, the main window with its panes, the sample buffer, the synth panel, the
// start-up preset, the welcome box on the first run; and, when the window closes, the question
// about unsaved changes and the settings written back.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

#include "engine/renderer.h"

namespace quenor::ui {

class HelpCommands;
class MainWindow;
class SynthPanel;
class WindowCommands;
class WindowSink;

// What start-up does about a preset, from the arguments after the program's name.
struct StartupPreset {
  bool load = false;       // load `path` (which also makes its sound)
  bool namesPath = false;  // without loading, `path` becomes the preset path
  std::string path;
};
// The first argument names a preset, taken as given (a path with blanks is quoted by the shell);
// leading blanks are skipped and an argument of blanks loads nothing. Without arguments: the
// PATCH setting ("BLANK.SYN") is loaded when USE_DEFAULT is not 0, else only named.
StartupPreset chooseStartupPreset(const QStringList& arguments);
// Where start-up loads the preset the PATCH setting names from: the name as given when it is
// there or absolute (a missing absolute file is reported by the load), else a relative name in
// programFolder. Nothing when neither holds it: start-up then keeps the fresh Patch quietly.
std::optional<std::string> findStartupPreset(const std::string& name, const QString& programFolder);

// The folder of the documents and the start sound, ending with "/": the program's own folder
// in the build tree, or the installed data folder (../share/quenor beside bin/).
QString findProgramDirectory(const QString& executableFolder);
const QString& programDirectory();

// The sound played at start-up, in the program directory.
constexpr const char* START_SOUND = "Start.wav";

class Program {
 public:
  // arguments: those after the program's name.
  explicit Program(const QStringList& arguments);
  // Shutdown in order: the panel, the buffer, the reference window, the panes, the window.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Start-up up to the event loop. False when the program has to end (no buffer); the reason
  // has been shown. Without a sound device it runs with playback off.
  bool start();
  // The closing question and the settings (a failed write is reported); false keeps the window
  // open.
  bool closeRequest();

  MainWindow* window() const { return window_.get(); }
  SynthPanel* panel() const { return panel_; }
  HelpCommands* help() const { return help_.get(); }
  WindowCommands* commands() const { return commands_.get(); }

 private:
  void wire();
  void loadStartupPreset();
  // No sound device: Play, Test and the playing menu items off, the status line says so.
  void turnPlaybackOff();

  QStringList arguments_;
  std::string namedPath_;  // the PATCH name start-up took over without loading it
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<WindowSink> sink_;
  std::unique_ptr<SampleBuffer> buffer_;
  SynthPanel* panel_ = nullptr;
  std::unique_ptr<HelpCommands> help_;
  std::unique_ptr<WindowCommands> commands_;  // the menu bar, undo, locks, drops
};

// The whole program: start-up, event loop, shutdown. Returns the exit code.
int runProgram(int argc, char** argv);

}  // namespace quenor::ui
