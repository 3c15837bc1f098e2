// quenor-render's notifications: boxes become "Caption: text" lines on standard error, progress
// a bar when that is a terminal. In a batch every line starts with the preset's path, so a log
// says which preset it concerns.
#pragma once

#include <string>

#include "notify/message_lines.h"

namespace quenor {

class TerminalSink final : public MessageLines {
 public:
  explicit TerminalSink(bool showProgress) : showProgress_(showProgress) {}

  // Lines go into *into instead of standard error (nullptr: back to standard error).
  void captureInto(std::string* into) { capture_ = into; }

  void statusShown(const std::string& text) override;
  void progressShown(int percent, int blocks, bool) override;

 protected:
  void write(const std::string& whole) override;

 private:
  // The bar line is wiped, so a finished run leaves only its messages on the terminal.
  void endBar();

  bool showProgress_;
  bool barShown_ = false;
  std::string caption_;
  std::string* capture_ = nullptr;
};

}  // namespace quenor
