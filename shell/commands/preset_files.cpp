// The window's preset files: Save of the file loaded or saved last, File > Open Recent and the
// recent list it shows.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "shell/commands/window_commands.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/recent_presets.h"

namespace quenor::ui {

using namespace synthid;

void WindowCommands::rememberCurrentPreset(const std::string& file) {
  // Only the file a load or save went through with becomes the window's: a preset only named at
  // start-up (USE_DEFAULT=0), a template, or a load that was cancelled or failed adopts nothing.
  if (!file.empty() && QFileInfo(QString::fromStdString(file)).isFile()) {
    rememberRecentPreset(file);
    knownFile_ = file;
  }
  fillRecentMenu();
  // A load or save that went through leaves nothing unsaved: here is the history's clean state.
  if (panel_->patch().unsavedChanges == 0) history_.markClean();
  // A save names the file without a step of its own: the next step starts from it.
  syncDocument();
  showModified();
}

void WindowCommands::fillRecentMenu() {
  recent_->clear();
  int n = 1;
  for (const std::string& path : recentPresets()) {
    const QString full = QString::fromStdString(path);
    QAction* a = recent_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(full));
    a->setData(full);
    connect(a, &QAction::triggered, this, [this, path]() { openRecent(path); });
  }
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
  const std::string path = panel_->patch().presetPath;
  if (path.empty() || path != knownFile_ || !QFileInfo(QString::fromStdString(path)).isFile()) {
    clickPanelButton(PRESET_SAVE);  // Save As
    return;
  }
  closeEditor(false);
  const bool saved = panel_->synth().savePresetReporting(path) == Synth::SaveResult::Saved;
  rememberCurrentPreset(saved ? path : std::string());  // no dialog: the file it came from
}

void WindowCommands::openRecent(const std::string& path) {
  closeEditor(false);
  const Synth::LoadResult load = panel_->synth().loadPresetReporting(path);
  commitStep("Load Preset");
  rememberCurrentPreset(load.loaded() ? load.path : std::string());
  if (load.loaded()) soundLoaded(load.path);
}

}  // namespace quenor::ui
