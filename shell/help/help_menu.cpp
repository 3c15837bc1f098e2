#include "shell/help/help_menu.h"

#include <QMainWindow>
#include <QMenu>
#include <QWidget>

#include "notify/notifications.h"
#include "shell/help/documents.h"
#include "shell/help/help_window.h"
#include "shell/window/main_window.h"
#include "shell/window/program_dialog.h"

namespace quenor::ui {

HelpCommands::HelpCommands(QWidget* owner, const QString& programDirectory)
    : owner_(owner), directory_(programDirectory) {}

HelpCommands::~HelpCommands() { closeHelp(); }

void HelpCommands::showHelpMenu() {
  QMenu menu(owner_);
  menu.setObjectName(QStringLiteral("helpMenu"));
  const auto item = [&menu](const char* text, int id) {
    menu.addAction(QString::fromUtf8(text))->setData(id);
  };
  item("About", helpid::ABOUT);
  menu.addSeparator();
  item("&Parameter Reference", helpid::REFERENCE);
  item("&Introduction", helpid::INTRODUCTION);
  item("&How to", helpid::HOW_TO);
  menu.addSeparator();
  item("&Make a custom oscillator...", helpid::CUSTOM_OSCILLATOR);

  QWidget* client = owner_;
  if (auto* window = qobject_cast<QMainWindow*>(owner_.data()); window && window->centralWidget()) {
    client = window->centralWidget();
    // The menu bar's font is the one at the window's zoom.
    if (window->menuWidget()) menu.setFont(window->menuWidget()->font());
  }
  const QPoint place = QPoint(HELP_MENU_X, HELP_MENU_Y) * (zoomOf(owner_) / 100.0);
  const QPoint at = client ? client->mapToGlobal(place) : place;
  if (QAction* chosen = menu.exec(at)) runHelpCommand(chosen->data().toInt());
}

void HelpCommands::runHelpCommand(int id) {
  switch (id) {
    case helpid::ABOUT:
      runAboutBox(owner_);
      break;
    case helpid::REFERENCE:
      showReference();
      break;
    case helpid::INTRODUCTION:
      showDocument(INTRODUCTION_FILE,
                   "I show an instance of the \"Intro\" file already active somewhere. Load "
                   "another?",
                   introductionStart_);
      break;
    case helpid::HOW_TO:
      showDocument(HOW_TO_FILE,
                   "I show an instance of the \"How to\" file already active somewhere. Load "
                   "another?",
                   howToStart_);
      break;
    case helpid::CUSTOM_OSCILLATOR:
      if (customOscillator) customOscillator();
      break;
    default:
      break;
  }
}

void HelpCommands::showReference() {
  const QString reference = directory_ + QLatin1String(REFERENCE_FILE);
  if (!help_) help_ = new HelpWindow(reference);
  if (help_->path() != reference)
    help_->showDocument(reference, QStringLiteral("Quenor Parameter Reference"));
  help_->setZoom(zoomOf(owner_));
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void HelpCommands::showInHelpWindow(const QString& path, const QString& caption) {
  if (!help_) help_ = new HelpWindow(directory_ + QLatin1String(REFERENCE_FILE));
  help_->showDocument(path, caption);
  help_->setZoom(zoomOf(owner_));
  help_->show();
  help_->raise();
  help_->activateWindow();
}

void HelpCommands::closeHelp() {
  if (help_) {
    help_->close();
    delete help_;
  }
}

void HelpCommands::showDocument(const char* file, const char* question, qint64& lastStart) {
  if (desktopViewerMissing()) {
    const bool introduction = QLatin1String(file) == QLatin1String(INTRODUCTION_FILE);
    showInHelpWindow(directory_ + QLatin1String(file), introduction
                                                           ? QStringLiteral("Quenor Introduction")
                                                           : QStringLiteral("Quenor How to"));
    return;
  }
  if (lastStart != 0 && processRunning(lastStart)) {
    if (!askYesNo("%s", question)) return;
  }
  QString commandLine;
  lastStart = startDocumentViewer(directory_ + QLatin1String(file), commandLine);
  if (lastStart == 0)
    errorBox("Error", "Unable to execute %s", commandLine.toLocal8Bit().constData());
}

}  // namespace quenor::ui
