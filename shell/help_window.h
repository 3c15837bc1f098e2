// The Parameter Reference in a window of the program: one text browser on the reference file,
// raised (not opened twice) when asked for again, closed when the program ends.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace quenor::ui {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  // path: the reference's HTML file; a missing file is said so in the window itself.
  explicit HelpWindow(const QString& path);

  QTextBrowser* browser() const { return browser_; }
  QString path() const { return path_; }

 private:
  QTextBrowser* browser_;
  QString path_;
};

}  // namespace quenor::ui
