#include "shell/window/window_sink.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "shell/window/status_line.h"
#include "shell/window/wave_view.h"

namespace quenor::ui {

namespace {

QMessageBox::Icon iconFor(unsigned flags) {
  switch (flags & box::ICON_MASK) {
    case box::ICON_STOP:
      return QMessageBox::Critical;
    case box::ICON_QUESTION:
      return QMessageBox::Question;
    case box::ICON_EXCLAMATION:
      return QMessageBox::Warning;
    case box::ICON_INFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

struct ButtonId {
  QMessageBox::StandardButton button;
  int id;
};

// The buttons of a flag set, in their order on the box, and the one Escape (or the window's
// close button) presses.
std::vector<ButtonId> buttonsFor(unsigned flags, QMessageBox::StandardButton& escape) {
  switch (flags & box::BUTTON_MASK) {
    case box::OK_CANCEL:
      escape = QMessageBox::Cancel;
      return {{QMessageBox::Ok, box::ID_OK}, {QMessageBox::Cancel, box::ID_CANCEL}};
    case box::ABORT_RETRY_IGNORE:
      escape = QMessageBox::Abort;
      return {{QMessageBox::Abort, box::ID_ABORT},
              {QMessageBox::Retry, box::ID_RETRY},
              {QMessageBox::Ignore, box::ID_IGNORE}};
    case box::YES_NO_CANCEL:
      escape = QMessageBox::Cancel;
      return {{QMessageBox::Yes, box::ID_YES},
              {QMessageBox::No, box::ID_NO},
              {QMessageBox::Cancel, box::ID_CANCEL}};
    case box::YES_NO:
      escape = QMessageBox::No;  // closing a question any other way counts as No
      return {{QMessageBox::Yes, box::ID_YES}, {QMessageBox::No, box::ID_NO}};
    case box::RETRY_CANCEL:
      escape = QMessageBox::Cancel;
      return {{QMessageBox::Retry, box::ID_RETRY}, {QMessageBox::Cancel, box::ID_CANCEL}};
    default:
      escape = QMessageBox::Ok;
      return {{QMessageBox::Ok, box::ID_OK}};
  }
}

}  // namespace

QStringList nameFilters(const FileDialogRequest& request) {
  QStringList filters;
  for (const FileFilter& filter : request.filters) {
    // Each pattern of the list once, with its lower- and upper-case forms; the lower case
    // first, because a save dialog gives a name the first pattern's extension when the user
    // picks the filter ("laser.ogg").
    QStringList patterns;
    const QString given =
        QString::fromStdString(filter.pattern).replace(QLatin1Char(';'), QLatin1Char(' '));
    for (const QString& one : given.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      for (const QString& variant : {one.toLower(), one.toUpper(), one})
        if (!patterns.contains(variant)) patterns << variant;
    // The description names the pattern already ("Synth Preset (*.syn)"); Qt reads the
    // patterns from the last parentheses, so they are given once more in full.
    filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.description),
                                             patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

WindowSink::WindowSink(QWidget* window, StatusLine* status, WaveView* upper, WaveView* lower)
    : window_(window), status_(status), views_{upper, lower}, previous_(installSink(this)) {}

WindowSink::~WindowSink() {
  if (cursorOverridden_) QApplication::restoreOverrideCursor();
  installSink(previous_);
}

void WindowSink::statusShown(const std::string& text) {
  if (status_) status_->setText(QString::fromStdString(visibleText(text)));
}

void WindowSink::progressShown(int, int blocks, bool restarted) {
  if (status_) status_->showBlocks(blocks, restarted);
}

int WindowSink::messageBox(const std::string& caption, const std::string& text, unsigned flags,
                           const void* owner) {
  const bool taskModal = (flags & box::TASK_MODAL) != 0 || owner == nullptr;
  QWidget* parent =
      taskModal ? window_.data() : const_cast<QWidget*>(static_cast<const QWidget*>(owner));
  // The text may hold a preset's file names: control bytes are shown visibly, and nothing in it
  // is read as markup.
  QMessageBox messageBox(iconFor(flags), QString::fromStdString(visibleText(caption)),
                         QString::fromStdString(visibleText(text)), QMessageBox::NoButton, parent);
  messageBox.setTextFormat(Qt::PlainText);
  messageBox.setWindowModality(taskModal ? Qt::ApplicationModal : Qt::WindowModal);
  QMessageBox::StandardButton escape = QMessageBox::Ok;
  const std::vector<ButtonId> buttons = buttonsFor(flags, escape);
  for (const ButtonId& b : buttons) messageBox.addButton(b.button);
  messageBox.setDefaultButton(buttons.front().button);
  messageBox.setEscapeButton(escape);

  messageBox.exec();
  const QMessageBox::StandardButton pressed = messageBox.standardButton(messageBox.clickedButton());
  for (const ButtonId& b : buttons) {
    if (b.button == pressed) return b.id;
  }
  for (const ButtonId& b : buttons) {
    if (b.button == escape) return b.id;
  }
  return box::ID_OK;
}

void WindowSink::waitCursorShown(bool on) {
  if (on && !cursorOverridden_) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    cursorOverridden_ = true;
  } else if (!on && cursorOverridden_) {
    QApplication::restoreOverrideCursor();
    cursorOverridden_ = false;
  }
}

std::optional<FileDialogResult> WindowSink::chooseFile(const FileDialogRequest& request) {
  QFileDialog dialog(window_, QString::fromStdString(request.caption));
  // Qt's own dialog: the same on every desktop, and one the tests can drive.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  const bool save = request.mode == FileDialogRequest::Mode::Save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Saving over a file of the same name asks first ("... already exists. Do you want to replace
  // it?"); a save without a dialog (Save of the window's own file) asks nothing.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  const QStringList filters = nameFilters(request);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  // A name typed without an extension gets the one of the filter in force (the request's
  // default for the first filter), so the name and the chosen filter agree.
  const auto suffixFor = [&request](qsizetype index) {
    QString suffix = QString::fromStdString(request.defaultExtension);
    if (index > 0 && index < static_cast<qsizetype>(request.filters.size())) {
      const QString pattern = QString::fromStdString(request.filters[index].pattern);
      if (pattern.startsWith(QLatin1String("*.")) && !pattern.contains(QLatin1Char(';')))
        suffix = pattern.mid(2);
    }
    return suffix.toLower();
  };
  const int inForce = request.initialFilter > 0 && request.initialFilter < filters.size()
                          ? request.initialFilter
                          : 0;
  if (inForce > 0) dialog.selectNameFilter(filters[inForce]);
  dialog.setDefaultSuffix(suffixFor(inForce));
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, &filters, &suffixFor](const QString& filter) {
                     dialog.setDefaultSuffix(suffixFor(filters.indexOf(filter)));
                   });
  const QString initial = QString::fromStdString(request.initialName);
  if (!initial.isEmpty() && !initial.startsWith(QLatin1Char('*'))) {
    const QFileInfo info(initial);
    if (info.path() != QLatin1String(".")) dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  FileDialogResult result;
  result.path = chosen.front().toStdString();
  result.filterIndex = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
  return result;
}

void WindowSink::captionShown(const std::string& caption) {
  // "[*]" is where the window shows its unsaved-changes mark (setWindowModified).
  if (window_) window_->setWindowTitle(QString::fromStdString(caption) + QStringLiteral("[*]"));
}

void WindowSink::waveDrawn(int channel, const std::vector<WaveColumn>& columns) {
  if (channel < 0 || channel > 1 || !views_[channel]) return;
  views_[channel]->drawWave(columns);
  views_[channel]->repaint();
}

}  // namespace quenor::ui
