// The Parameter Reference in a window of the program: one text browser on the reference file,
// raised (not opened twice) when asked for again, closed with Escape or Ctrl+W and when the
// program ends. Without a desktop viewer, the Introduction and How to are shown in it too.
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

  // Shows another document of the program (or the reference again) in the same window; the
  // caption names it: "Quenor Introduction".
  void showDocument(const QString& path, const QString& caption);

  QTextBrowser* browser() const { return browser_; }
  QString path() const { return path_; }

 private:
  QTextBrowser* browser_;
  QString path_;
};

}  // namespace quenor::ui
