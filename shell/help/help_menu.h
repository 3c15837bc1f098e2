// The Help button's popup menu and its five commands: the About box, the Parameter Reference,
// the introduction and how-to documents, and the custom oscillator designer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "shell/help/help_window.h"

namespace quenor::ui {

namespace helpid {
constexpr int ABOUT = 10001;
constexpr int REFERENCE = 10002;
constexpr int INTRODUCTION = 10003;
constexpr int HOW_TO = 10004;
constexpr int CUSTOM_OSCILLATOR = 10005;
}  // namespace helpid

// Where the menu opens, in the main window's client area.
constexpr int HELP_MENU_X = 400, HELP_MENU_Y = 100;

// The documents, as found in the program directory.
constexpr const char* REFERENCE_FILE = "reference.html";
constexpr const char* INTRODUCTION_FILE = "introduction.html";
constexpr const char* HOW_TO_FILE = "howto.html";

class HelpCommands : public QObject {
  Q_OBJECT
 public:
  // owner: the main window (or any window whose client area places the menu and owns the
  // boxes). programDirectory ends with "/".
  HelpCommands(QWidget* owner, const QString& programDirectory);
  ~HelpCommands() override;

  // Shows the menu at (400, 100) and runs the chosen command; nothing when it is closed.
  void showHelpMenu();
  // Carries out a command of the menu; any other id is ignored.
  void runHelpCommand(int id);
  // Closes the reference window, as the program does when it ends.
  void closeHelp();

  HelpWindow* helpWindow() const { return help_; }
  // The designer for the synth panel, set where the window is wired.
  std::function<void()> customOscillator;

 private:
  void showReference();
  // The two documents: the question while the copy started last is still running, the start,
  // the failure box. Without a desktop viewer they show in the reference window.
  void showDocument(const char* file, const char* question, qint64& lastStart);
  void showInHelpWindow(const QString& path, const QString& caption);

  QPointer<QWidget> owner_;
  QString directory_;
  QPointer<HelpWindow> help_;
  qint64 introductionStart_ = 0;
  qint64 howToStart_ = 0;
};

}  // namespace quenor::ui
