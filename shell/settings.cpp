#include "shell/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <cstdlib>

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

// The stored text of a key, or nothing. An unquoted comma makes QSettings read a list; the
// user meant the text as it stands in the file.
bool storedText(const char* key, QString& text) {
  QSettings file(fileName(), QSettings::IniFormat);
  const QVariant value = file.value(keyName(key));
  if (!value.isValid()) return false;
  if (value.metaType().id() == QMetaType::QStringList) {
    text = value.toStringList().join(QLatin1Char(','));
  } else {
    text = value.toString();
  }
  return true;
}

void store(const char* key, const QString& text) {
  const QString path = fileName();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSettings file(path, QSettings::IniFormat);
  file.setValue(keyName(key), text);
  file.sync();  // write results are not checked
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

void writeSettingInt(const char* key, int16_t value) { store(key, QString::number(value)); }

void writeSettingString(const char* key, const std::string& text) {
  store(key, QString::fromStdString(text));
}

}  // namespace quenor
