#include "shell/help/documents.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>

#include "shell/settings/settings.h"

namespace quenor::ui {

QString documentViewerCommand() {
  const QString fromEnvironment = qEnvironmentVariable(DOC_VIEWER_ENV).trimmed();
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  const QString fromSettings =
      QString::fromStdString(readSettingString(DOC_VIEWER_KEY, "")).trimmed();
  if (!fromSettings.isEmpty()) return fromSettings;
  return QStringLiteral("xdg-open");
}

bool desktopViewerMissing() {
  const QString command = documentViewerCommand();
  if (command != QLatin1String("xdg-open")) return false;  // a viewer the user named
  return QStandardPaths::findExecutable(command).isEmpty();
}

bool processRunning(qint64 pid) {
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // An ended program that nobody has reaped yet still answers; its state in /proc says "Z".
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray fields = stat.readAll();
  const qsizetype nameEnd = fields.lastIndexOf(')');
  return nameEnd < 0 || nameEnd + 2 >= fields.size() ||
         (fields[nameEnd + 2] != 'Z' && fields[nameEnd + 2] != 'X');
}

QProcess* startDocumentViewer(const QString& document, QString& commandLine, QObject* parent) {
  const QString command = documentViewerCommand();
  commandLine = command + QLatin1Char(' ') + document;
  QStringList arguments = QProcess::splitCommand(command);
  if (arguments.isEmpty() || !QFileInfo(document).isFile()) return nullptr;
  auto* viewer = new QProcess(parent);
  viewer->setProgram(arguments.takeFirst());
  viewer->setArguments(arguments << document);
  viewer->setProcessChannelMode(QProcess::ForwardedChannels);
  viewer->setStandardInputFile(QProcess::nullDevice());
  viewer->start();
  if (!viewer->waitForStarted()) {
    delete viewer;
    return nullptr;
  }
  return viewer;
}

}  // namespace quenor::ui
