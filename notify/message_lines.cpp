#include "notify/message_lines.h"

namespace quenor {

void MessageLines::line(const std::string& caption, const std::string& text) {
  write(prefix_ + caption + ": " + text + "\n");
}

int MessageLines::messageBox(const std::string& caption, const std::string& text, unsigned flags,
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

void MessageLines::sourceFellBack(const SourceFallback& fallback) {
  line("Warning",
       "oscillator " + std::to_string(fallback.oscillator) + ": " + describeFallback(fallback));
  errorShown_ = true;
}

}  // namespace quenor
