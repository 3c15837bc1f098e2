// Files dropped on the window: a preset (.syn) anywhere is loaded; a sound file (.wav, .osc) on
// the oscillator area becomes the shown page's File.
#include <QDropEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "shell/commands/step_names.h"
#include "shell/commands/window_commands.h"
#include "shell/panel/synth_panel.h"

namespace quenor::ui {

using namespace synthid;

namespace {

// The one local file a drag carries; empty for anything else.
QString draggedFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}
}  // namespace

QRect WindowCommands::oscillatorArea() const {
  QWidget* frame = panel_->control(synthid::OSC_AREA);
  if (!frame || !window_) return {};
  return QRect(frame->mapTo(window_.data(), QPoint(0, 0)), frame->size());
}

bool WindowCommands::acceptsDrop(const QString& path, const QPoint& pos) const {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("syn")) return true;
  if (suffix == QLatin1String("wav") || suffix == QLatin1String("osc"))
    return oscillatorArea().contains(pos) && path.toStdString().size() < FILE_PATH_BYTES;
  return false;
}

bool WindowCommands::dropFile(const QString& path, const QPoint& pos) {
  if (!acceptsDrop(path, pos)) return false;
  if (QFileInfo(path).suffix().toLower() == QLatin1String("syn")) {
    loadPreset(path.toStdString());
    return true;
  }
  closeEditor(false);
  if (!panel_->setShownFile(path.toStdString())) return false;
  changeEnded(commitStep(stepName(CHOOSE, panel_->shownOscPage(), panel_->shownEnvPage())));
  return true;
}

bool WindowCommands::windowDragEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      const QString path = draggedFile(drag->mimeData());
      if (!path.isEmpty() && acceptsDrop(path, drag->position().toPoint()))
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = draggedFile(drop->mimeData());
      const QPoint pos = drop->position().toPoint();
      if (path.isEmpty() || !acceptsDrop(path, pos)) return false;
      drop->acceptProposedAction();
      // Questions and dialogs of the load open after the drop has ended.
      QTimer::singleShot(0, this, [this, path, pos]() { dropFile(path, pos); });
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quenor::ui
