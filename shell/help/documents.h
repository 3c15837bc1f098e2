// Documents shown outside the program: the desktop's document viewer is started as a program of
// its own with the document's full path, and the program remembers what it started.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace quenor::ui {

// Environment variable and setting that name the viewer command ("xdg-open" when neither is
// set). The command may carry arguments of its own; the document's path is added as the last.
constexpr const char* DOC_VIEWER_ENV = "QUENOR_DOC_VIEWER";
constexpr const char* DOC_VIEWER_KEY = "DOC_VIEWER";

// The viewer command in force: the environment variable, else the setting, else "xdg-open".
QString documentViewerCommand();
// True when no viewer was named and the desktop's own ("xdg-open") is not installed: the
// program then shows its documents itself.
bool desktopViewerMissing();

// True while the process of that id (a viewer started earlier) is still running.
bool processRunning(qint64 pid);

// Starts the viewer on the document as a child of parent, so its exit status is known (a
// desktop viewer that finds no program for the page, such as xdg-open's exit 4, ends at once with
// a status other than 0). The command line shown in messages is `commandLine`. Returns the
// running process, or null when it could not be started (the document missing included). No
// shell is involved: the path is one argument whatever its characters.
QProcess* startDocumentViewer(const QString& document, QString& commandLine, QObject* parent);

}  // namespace quenor::ui
