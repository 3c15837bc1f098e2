#include "cli/terminal_sink.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace quenor {

void TerminalSink::write(const std::string& line) {
  // A preset's path or a file name it holds may carry control bytes: shown visibly, they can
  // neither act on the terminal nor start a line of their own. The line's own end stays.
  const bool ends = !line.empty() && line.back() == '\n';
  const std::string whole =
      visibleText(ends ? std::string_view(line).substr(0, line.size() - 1) : line) +
      (ends ? "\n" : "");
  if (capture_) {
    *capture_ += whole;
    return;
  }
  if (barShown_) endBar();
  std::fputs(whole.c_str(), stderr);
}

void TerminalSink::statusShown(const std::string& text) {
  if (barShown_) endBar();
  caption_ = text;
}

void TerminalSink::progressShown(int percent, int blocks, bool) {
  if (!showProgress_ || capture_) return;
  std::string bar(static_cast<std::size_t>(blocks), '#');
  bar.resize(PROGRESS_BLOCKS, '.');
  std::fprintf(stderr, "\r%s%-22s [%s] %3d%%", visibleText(prefix()).c_str(),
               visibleText(caption_).c_str(), bar.c_str(), percent);
  std::fflush(stderr);
  barShown_ = true;
}

void TerminalSink::endBar() {
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  barShown_ = false;
}

}  // namespace quenor
