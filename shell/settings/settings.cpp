#include "shell/settings/settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "soundfiles/file_io.h"

namespace quenor {

namespace {

constexpr const char* SETTINGS_FILE = "MORVADEL.INI";
constexpr const char* SECTION = "Quenor";

QString fileName() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  QString folder;
  if (xdg && *xdg == '/') {
    folder = QString::fromLocal8Bit(xdg);
  } else {
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as the XDG rules say.
    folder = QDir::homePath() + QStringLiteral("/.config");
  }
  return folder + QLatin1Char('/') + QLatin1String(SETTINGS_FILE);
}

QString keyName(const char* key) {
  return QLatin1String(SECTION) + QLatin1Char('/') + QLatin1String(key);
}

enum class FileKind { Missing, Regular, Other };

// What the name holds, found as the readers find it: opened without waiting (a FIFO without a
// writer, a terminal or a device returns at once) and looked at through the open file, links
// followed. Only a regular file is handed to QSettings, whose own open would wait on a FIFO.
// reason: why anything else cannot serve as the settings file.
FileKind fileKind(const QString& path, std::string& reason) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  bool statted = false;
  if (fd >= 0) {
    statted = ::fstat(fd, &st) == 0;
    ::close(fd);
  } else {
    // ENOENT: no file yet; the defaults apply and the first write creates it.
    if (errno == ENOENT) return FileKind::Missing;
    // Not to be opened (no read permission, a socket): a regular file is left to QSettings,
    // which then reads nothing and reports a failed write.
    statted = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (!statted) return FileKind::Regular;
  }
  if (statted && S_ISREG(st.st_mode)) return FileKind::Regular;
  reason = statted && S_ISDIR(st.st_mode) ? systemErrorText(EISDIR) : "not a regular file";
  return FileKind::Other;
}

// The stored text of a key, or nothing. An unquoted comma makes QSettings read a list; the
// user meant the text as it stands in the file.
bool storedText(const char* key, QString& text) {
  const QString path = fileName();
  std::string reason;
  if (fileKind(path, reason) != FileKind::Regular) return false;
  QSettings file(path, QSettings::IniFormat);
  const QVariant value = file.value(keyName(key));
  if (!value.isValid()) return false;
  if (value.metaType().id() == QMetaType::QStringList) {
    text = value.toStringList().join(QLatin1Char(','));
  } else {
    text = value.toString();
  }
  return true;
}

// A write past the file size limit (ulimit -f) fails with EFBIG instead of ending the program by
// SIGXFSZ while this is held.
class FileSizeSignalHeld {
 public:
  FileSizeSignalHeld() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before_);
  }
  ~FileSizeSignalHeld() { ::sigaction(SIGXFSZ, &before_, nullptr); }
  FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
  FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

 private:
  struct sigaction before_ {};
};

// Why a write QSettings reported as failed did not happen; it names no system error itself.
// The system is asked why the file, then its folder, cannot be written (an immutable file:
// "Operation not permitted"; a read-only file system: "Read-only file system"); when both may be
// written (as root), a file of the size the new one would have is written beside it ("File too
// large" past the file size limit, "No space left on device"). What is left is the permissions.
int whyNotWritten(const QString& path, const QString& folder, qint64 addedBytes) {
  const QByteArray file = QFile::encodeName(path);
  const QByteArray dir = QFile::encodeName(folder);
  if (::access(file.constData(), W_OK) != 0 && errno != ENOENT) return errno;
  if (::access(dir.constData(), W_OK | X_OK) != 0) return errno;
  QByteArray probe = dir + "/.MORVADEL.INI.XXXXXX";
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  // The new file: the old one's bytes, the key's line and the section's, generously.
  const qint64 size = QFileInfo(path).size() + addedBytes + 256;
  const std::vector<char> zeros(static_cast<std::size_t>(size), '\0');
  int error = EACCES;
  for (std::size_t at = 0; at < zeros.size();) {
    const ssize_t n = ::write(fd, zeros.data() + at, zeros.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    at += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 && error == EACCES) error = errno;
  ::close(fd);
  ::unlink(probe.constData());
  return error;
}

bool store(const char* key, const QString& text, std::string* reason) {
  const QString path = fileName();
  std::string why;
  if (fileKind(path, why) == FileKind::Other) {
    if (reason) *reason = why;
    return false;
  }
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) {
    if (reason) *reason = systemErrorText(QFileInfo(folder).exists() ? ENOTDIR : EACCES);
    return false;
  }
  const FileSizeSignalHeld held;
  QSettings file(path, QSettings::IniFormat);
  const QString name = keyName(key);
  const QVariant stored = file.value(name);  // what the file holds
  file.setValue(name, text);
  file.sync();
  if (file.status() == QSettings::NoError) return true;
  // QSettings keeps a change it could not write for every later QSettings of the same file,
  // which would read it as stored and write it at their next sync. Undone, the file's own value
  // is what reads give.
  if (stored.isValid())
    file.setValue(name, stored);
  else
    file.remove(name);
  if (reason) *reason = systemErrorText(whyNotWritten(path, folder, text.toUtf8().size()));
  return false;
}

}  // namespace

std::string settingsFilePath() { return fileName().toStdString(); }

int16_t readSettingInt(const char* key, int16_t defaultValue) {
  QString text;
  if (!storedText(key, text)) return defaultValue;
  bool ok = false;
  const long value = text.trimmed().toLong(&ok, 10);
  if (!ok) return defaultValue;
  return static_cast<int16_t>(value);  // a 16-bit value: larger numbers wrap
}

std::string readSettingString(const char* key, const char* defaultText) {
  QString text;
  std::string result = storedText(key, text) ? text.toStdString() : std::string(defaultText);
  if (result.size() > SETTING_TEXT_MAX) {
    // Cut at a character boundary: a UTF-8 sequence is never split.
    std::size_t end = SETTING_TEXT_MAX;
    while (end > 0 && (static_cast<unsigned char>(result[end]) & 0xC0) == 0x80) --end;
    result.resize(end);
  }
  return result;
}

bool writeSettingInt(const char* key, int16_t value, std::string* reason) {
  return store(key, QString::number(value), reason);
}

bool writeSettingString(const char* key, const std::string& text, std::string* reason) {
  return store(key, QString::fromStdString(text), reason);
}

}  // namespace quenor
