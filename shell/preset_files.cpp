// The window's preset files: Save of the file loaded or saved last, File > Open Recent and the
// recent list it shows.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "notify/notifications.h"
#include "shell/recent_presets.h"
#include "shell/synth_panel.h"
#include "shell/window_commands.h"

namespace quenor::ui {

using namespace synthid;

namespace {

// Passes every notification on, but answers the save dialog once with a name chosen beforehand:
// Save writes the preset it came from through the Save.. button's own code.
class NamedSaveSink : public NotificationSink {
 public:
  explicit NamedSaveSink(std::string path) : path_(std::move(path)), next_(installSink(this)) {}
  ~NamedSaveSink() override { installSink(next_); }
  NamedSaveSink(const NamedSaveSink&) = delete;
  NamedSaveSink& operator=(const NamedSaveSink&) = delete;

  void statusShown(const std::string& text) override {
    if (next_) next_->statusShown(text);
  }
  void progressShown(int percent, int blocks, bool restarted) override {
    if (next_) next_->progressShown(percent, blocks, restarted);
  }
  int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                 const void* owner) override {
    return next_ ? next_->messageBox(caption, text, flags, owner)
                 : NotificationSink::messageBox(caption, text, flags, owner);
  }
  void waitCursorShown(bool on) override {
    if (next_) next_->waitCursorShown(on);
  }
  std::optional<FileDialogResult> chooseFile(const FileDialogRequest& request) override {
    if (request.mode == FileDialogRequest::Mode::Save && !answered_) {
      answered_ = true;
      return FileDialogResult{path_, 0};
    }
    return next_ ? next_->chooseFile(request) : std::nullopt;
  }
  void captionShown(const std::string& caption) override {
    if (next_) next_->captionShown(caption);
  }
  void waveDrawn(int channel, const std::vector<WaveColumn>& columns) override {
    if (next_) next_->waveDrawn(channel, columns);
  }

 private:
  std::string path_;
  NotificationSink* next_;
  bool answered_ = false;
};

}  // namespace

void WindowCommands::rememberCurrentPreset() {
  const Patch& patch = panel_->patch();
  // After a load or save that went through, the Patch is the file's.
  if (patch.unsavedChanges == 0 && !patch.presetPath.empty() &&
      QFileInfo(QString::fromStdString(patch.presetPath)).isFile()) {
    rememberRecentPreset(patch.presetPath);
    knownFile_ = patch.presetPath;
  }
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
  const std::string path = panel_->patch().presetPath;
  if (path.empty() || path != knownFile_ || !QFileInfo(QString::fromStdString(path)).isFile()) {
    clickPanelButton(PRESET_SAVE);  // Save As
    return;
  }
  closeEditor(false);
  panel_->takeControlValues();  // as the Save.. button does
  {
    NamedSaveSink answer(path);
    panel_->synth().savePresetReporting();
  }
  rememberCurrentPreset();
}

void WindowCommands::openRecent(const std::string& path) {
  closeEditor(false);
  panel_->synth().loadPreset(path);
  commitStep("Load Preset");
  rememberCurrentPreset();
}

}  // namespace quenor::ui
