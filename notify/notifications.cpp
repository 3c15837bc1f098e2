#include "notify/notifications.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace quenor {

namespace {

// The sink used while nobody installed one: silent, and answering every box with its first
// button's "no harm" choice (OK, or No for a question).
class SilentSink final : public NotificationSink {};

SilentSink silentSink;
NotificationSink* sink = &silentSink;

std::string status;
int16_t depth = 0;
bool hourglassShown = false;

// The whole formatted text: measured first, then formatted into a string of that length.
std::string vformat(const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  std::string text;
  if (n > 0) {
    text.resize(static_cast<std::size_t>(n));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

void showStatus() { sink->statusShown(status.empty() ? std::string("Ready") : status); }

}  // namespace

int NotificationSink::messageBox(const std::string& caption, const std::string& text,
                                 unsigned flags, const void* owner) {
  (void)caption, (void)text, (void)owner;
  unsigned buttons = flags & box::BUTTON_MASK;
  return (buttons == box::YES_NO || buttons == box::YES_NO_CANCEL) ? box::ID_NO : box::ID_OK;
}

NotificationSink* installSink(NotificationSink* newSink) {
  NotificationSink* previous = sink == &silentSink ? nullptr : sink;
  sink = newSink ? newSink : &silentSink;
  return previous;
}

int progressBlocks(int percent) {
  if (percent > 100) percent = 100;
  return static_cast<int>(percent / (99.0 / 31.0));
}

void setStatus(std::string_view text) {
  status.assign(text);
  showStatus();
}

const std::string& statusText() { return status; }

ProgressBox* openProgress(ProgressBox* box, std::string_view caption) {
  if (!box) box = new (std::nothrow) ProgressBox;
  if (!box) return nullptr;  // no memory for a box: nothing is shown
  status.assign(caption);
  showStatus();
  box->blocksDrawn = 0;
  stepProgress(box, 0);
  return box;
}

void stepProgress(ProgressBox* box, int16_t percent) {
  if (!box) return;
  int shown = percent > 100 ? 100 : percent;
  int blocks = progressBlocks(shown);
  if (blocks < 0) blocks = 0;  // negative percentages are never passed; show an empty bar
  bool restarted = box->blocksDrawn > blocks;
  box->blocksDrawn = static_cast<int16_t>(blocks);
  sink->progressShown(shown, blocks, restarted);
}

void closeProgress(ProgressBox* box, unsigned flags) {
  if (!box) return;
  status.clear();
  showStatus();
  if (flags & PROGRESS_DELETE) delete box;
}

int errorBox(const char* caption, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  return sink->messageBox(caption, text, box::ERROR_FLAGS, nullptr);
}

bool askYesNo(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  return sink->messageBox("Question", text, box::YES_NO_FLAGS, nullptr) == box::ID_YES;
}

int askYesNoCancel(const void* owner, const char* text) {
  return sink->messageBox("Question", text, box::YES_NO_CANCEL_FLAGS, owner);
}

void beginWait() {
  if (depth == 0) {
    hourglassShown = true;
    sink->waitCursorShown(true);
  }
  ++depth;
}

void endWait() {
  --depth;
  if (depth == 0 && hourglassShown) {
    hourglassShown = false;
    sink->waitCursorShown(false);
  }
  if (depth < 0) depth = 0;
}

int16_t waitDepth() { return depth; }

std::optional<FileDialogResult> chooseFile(const FileDialogRequest& request) {
  return sink->chooseFile(request);
}

void setCaption(const std::string& caption) { sink->captionShown(caption); }

void showWave(int channel, const std::vector<WaveColumn>& columns) {
  sink->waveDrawn(channel, columns);
}

bool wavesShown() { return sink->showsWaves(); }

void reportFallback(const SourceFallback& fallback) { sink->sourceFellBack(fallback); }

std::string describeFallback(const SourceFallback& fallback) {
  std::string text =
      fallback.path.empty() ? fallback.reason : fallback.path + ": " + fallback.reason;
  return text + "; it plays " + fallback.plays;
}

std::string visibleText(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      const auto c1 = static_cast<unsigned char>(text[++i]);
      shown += "\\u00";
      shown += HEX[c1 >> 4];
      shown += HEX[c1 & 0xF];
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += HEX[byte >> 4];
      shown += HEX[byte & 0xF];
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

void resetNotificationState() {
  status.clear();
  depth = 0;
  hourglassShown = false;
}

}  // namespace quenor
