#include "shell/help/help_window.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace quenor::ui {

HelpWindow::HelpWindow(const QString& path) : browser_(new QTextBrowser(this)), path_(path) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Quenor Parameter Reference"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  browser_->setObjectName(QStringLiteral("referenceText"));
  browser_->setOpenExternalLinks(true);
  if (QFileInfo::exists(path)) {
    browser_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  } else {
    browser_->setPlainText(QStringLiteral("The reference file %1 was not found.").arg(path));
  }
  // Ctrl+W (and Ctrl+F4) as every document window closes, and Escape as a help window does.
  for (const QKeySequence& key : {QKeySequence(QKeySequence::Close), QKeySequence(Qt::Key_Escape),
                                  QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
  baseFont_ = browser_->font();
  resize(640, 720);
}

void HelpWindow::setZoom(int percent) {
  const qreal zoom = percent / 100.0;
  QFont font = baseFont_;
  if (font.pixelSize() > 0)
    font.setPixelSize(std::max(1, qRound(font.pixelSize() * zoom)));
  else
    font.setPointSizeF(font.pointSizeF() * zoom);
  browser_->setFont(font);
  if (sized_ || isVisible()) return;
  // Once, before the first showing: later the user's size stands.
  sized_ = true;
  QSize wanted = QSize(640, 720) * zoom;
  if (screen()) wanted = wanted.boundedTo(screen()->availableSize());
  resize(wanted);
}

void HelpWindow::showDocument(const QString& path, const QString& caption) {
  setWindowTitle(caption);
  path_ = path;
  if (QFileInfo::exists(path))
    browser_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  else
    browser_->setPlainText(QStringLiteral("The file %1 was not found.").arg(path));
}

}  // namespace quenor::ui
