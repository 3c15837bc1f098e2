#include "cli/terminal_sink.h"

#include <cstdio>
#include <string>

namespace quenor {

void TerminalSink::line(const std::string& caption, const std::string& text) {
  // A preset's path or a file name it holds may carry control bytes: shown visibly, they can
  // neither act on the terminal nor start a line of their own.
  const std::string whole = visibleText(prefix_ + caption + ": " + text) + "\n";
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
  std::fprintf(stderr, "\r%s%-22s [%s] %3d%%", visibleText(prefix_).c_str(),
               visibleText(caption_).c_str(), bar.c_str(), percent);
  std::fflush(stderr);
  barShown_ = true;
}

int TerminalSink::messageBox(const std::string& caption, const std::string& text, unsigned flags,
                             const void* owner) {
  line(caption, text);
  // The harmonic and sample oscillators report a sound file they could not use this way,
  // and so does an x2 that did not fit: the sound is then not the one the preset describes.
  // Nor is a render cut to the longest sound the buffer holds, which the window shows as a
  // warning.
  if (caption == "Error" || (caption == "Warning" && text == "Length truncated!"))
    errorShown_ = true;
  return NotificationSink::messageBox(caption, text, flags, owner);
}

void TerminalSink::sourceFellBack(const SourceFallback& fallback) {
  line("Warning",
       "oscillator " + std::to_string(fallback.oscillator) + ": " + describeFallback(fallback));
  errorShown_ = true;
}

void TerminalSink::endBar() {
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  barShown_ = false;
}

}  // namespace quenor
