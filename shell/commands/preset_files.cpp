// The window's preset files: Save of the file loaded or saved last, File > Open Recent and the
// recent list it shows.
#include <QAction>
#include <QMenu>

#include "shell/commands/window_commands.h"
#include "shell/dialogs/announcer.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/recent_presets.h"

namespace quenor::ui {

using namespace synthid;

void WindowCommands::fileAdopted(const std::string& file) {
  rememberRecentPreset(file);
  fillRecentMenu();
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
  if (!document_.savesWithoutAsking()) {
    clickPanelButton(PRESET_SAVE);  // Save As
    return;
  }
  closeEditor(false);
  // No dialog: the file it came from.
  if (document_.save(panel_->patch().presetPath) == Synth::SaveResult::Saved)
    announceSaved(panel_->patch().presetPath);
  showModified();
}

void WindowCommands::loadPreset(const std::string& path) {
  closeEditor(false);
  const Synth::LoadResult load = document_.load(path);  // asks about unsaved changes first
  commitStep("Load Preset");
  if (load.loaded()) soundLoaded(load.path);
}

void WindowCommands::openRecent(const std::string& path) { loadPreset(path); }

}  // namespace quenor::ui
