#include "cli/terminal_sink.h"

#include <cstdio>
#include <string>

namespace quenor {

void TerminalSink::write(const std::string& whole) {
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
  std::fprintf(stderr, "\r%s%-22s [%s] %3d%%", prefix().c_str(), caption_.c_str(), bar.c_str(),
               percent);
  std::fflush(stderr);
  barShown_ = true;
}

void TerminalSink::endBar() {
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  barShown_ = false;
}

}  // namespace quenor
