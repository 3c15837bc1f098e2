#include "shell/help_window.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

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
  resize(640, 720);
}

}  // namespace quenor::ui
