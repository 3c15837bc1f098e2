// The reports of a program without a window as lines of text: each box becomes one
// "Caption: text" line, each oscillator's fallback a "Warning: oscillator N: ..." line, and the
// sink keeps whether anything came that makes the sound other than its preset means. The
// headless renderer prints the lines; the library hands them to its caller.
#pragma once

#include <string>

#include "notify/notifications.h"

namespace quenor {

class MessageLines : public NotificationSink {
 public:
  // Starts the messages of one sound: prefix (empty, or the preset's path and ": ") goes before
  // each line; errorShown() then tells whether an "Error" box (or "Length truncated!") or an
  // oscillator's fallback came since: the sound is then not the one the preset describes.
  void beginSound(std::string prefix) {
    prefix_ = std::move(prefix);
    errorShown_ = false;
  }
  bool errorShown() const { return errorShown_; }
  const std::string& prefix() const { return prefix_; }

  // One line: prefix, caption, ": ", text and a newline, handed to write().
  void line(const std::string& caption, const std::string& text);

  // Every box is a line, answered as the silent default answers (OK, or No to a question).
  int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                 const void* owner) override;
  // "Warning: oscillator N: <file tried last>: <reason>; it plays silence".
  void sourceFellBack(const SourceFallback& fallback) override;
  // No wave views without a window.
  bool showsWaves() const override { return false; }

  // The lines written so far by the default write().
  const std::string& text() const { return text_; }

 protected:
  // Where a whole line goes: by default to text().
  virtual void write(const std::string& whole) { text_ += whole; }

 private:
  bool errorShown_ = false;
  std::string prefix_;
  std::string text_;
};

}  // namespace quenor
