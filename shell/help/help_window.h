// The Parameter Reference in a window of the program: one text browser on the reference file,
// raised (not opened twice) when asked for again, closed with Escape or Ctrl+W and when the
// program ends. Without a desktop viewer, the Introduction and How to are shown in it too.
#pragma once

#include <QFont>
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

  // The text at the main window's zoom in percent (100, 150, 200), and on first showing a
  // window size to match.
  void setZoom(int percent);

  QTextBrowser* browser() const { return browser_; }
  QString path() const { return path_; }

 private:
  QTextBrowser* browser_;
  QString path_;
  QFont baseFont_;
  bool sized_ = false;
};

}  // namespace quenor::ui
