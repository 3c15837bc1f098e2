#include "shell/help/help_menu.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QWidget>
#include <vector>

#include "notify/notifications.h"
#include "shell/help/documents.h"
#include "shell/help/help_window.h"
#include "shell/window/main_window.h"
#include "shell/window/program_dialog.h"

namespace quenor::ui {

HelpCommands::HelpCommands(QWidget* owner, const QString& programDirectory)
    : owner_(owner), directory_(programDirectory) {}

HelpCommands::~HelpCommands() {
  closeHelp();
  // A viewer still showing a page outlives the program: its process is let go, not ended (a
  // QProcess ends its program when deleted), and kept where the run's end still reaches it.
  static auto* letGo = new std::vector<QProcess*>;
  for (QProcess* viewer : findChildren<QProcess*>()) {
    viewer->disconnect(this);
    viewer->setParent(nullptr);
    letGo->push_back(viewer);
  }
}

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
  const bool introduction = QLatin1String(file) == QLatin1String(INTRODUCTION_FILE);
  const QString caption =
      introduction ? QStringLiteral("Quenor Introduction") : QStringLiteral("Quenor How to");
  const QString path = directory_ + QLatin1String(file);
  if (desktopViewerMissing()) {
    showInHelpWindow(path, caption);
    return;
  }
  if (lastStart != 0 && processRunning(lastStart)) {
    if (!askYesNo("%s", question)) return;
  }
  QString commandLine;
  QProcess* viewer = startDocumentViewer(path, commandLine, this);
  lastStart = viewer ? viewer->processId() : 0;
  if (!viewer) {
    errorBox("Error", "Unable to execute %s", commandLine.toLocal8Bit().constData());
    return;
  }
  // A viewer that started but could not show the page (xdg-open's exit 4: no program for it)
  // leaves the page to the reference window, and the status line says why.
  const QString program = viewer->program();
  connect(viewer, &QProcess::finished, this,
          [this, viewer, path, caption, program](int code, QProcess::ExitStatus status) {
            viewer->deleteLater();
            if (status != QProcess::NormalExit || code == 0) return;
            showInHelpWindow(path, caption);
            setStatus((QFileInfo(program).fileName() +
                       QStringLiteral(" failed (exit %1): shown here").arg(code))
                          .toStdString());
          });
}

}  // namespace quenor::ui
