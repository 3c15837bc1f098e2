// quenor-render's notifications: boxes become "Caption: text" lines on standard error, progress
// a bar when that is a terminal. In a batch every line starts with the preset's path, so a log
// says which preset it concerns.
#pragma once

#include <string>

#include "notify/notifications.h"

namespace quenor {

class TerminalSink final : public NotificationSink {
 public:
  explicit TerminalSink(bool showProgress) : showProgress_(showProgress) {}

  // Starts the messages of one sound: prefix (empty, or the preset's path and ": ") goes before
  // each line; errorShown() then tells whether an "Error" box (or "Length truncated!") or an
  // oscillator's fallback came since: the sound is then not the one the preset describes.
  void beginSound(std::string prefix) {
    prefix_ = std::move(prefix);
    errorShown_ = false;
  }
  bool errorShown() const { return errorShown_; }

  // Lines go into *into instead of standard error (nullptr: back to standard error).
  void captureInto(std::string* into) { capture_ = into; }

  void line(const std::string& caption, const std::string& text);

  void statusShown(const std::string& text) override;
  void progressShown(int percent, int blocks, bool) override;
  int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                 const void* owner) override;
  // "Warning: oscillator N: <file tried last>: <reason>; it plays silence".
  void sourceFellBack(const SourceFallback& fallback) override;
  // No wave views on a terminal.
  bool showsWaves() const override { return false; }

 private:
  // The bar line is wiped, so a finished run leaves only its messages on the terminal.
  void endBar();

  bool showProgress_;
  bool barShown_ = false;
  bool errorShown_ = false;
  std::string caption_;
  std::string prefix_;
  std::string* capture_ = nullptr;
};

}  // namespace quenor
