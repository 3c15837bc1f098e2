/*
 * Routes status, progress, boxes, wait cursor and wave reports from free functions to one sink,
 * picked by current() at the moment of each call: the thread's own sink if it has one, else the
 * installed one. The functions themselves format text, count blocks and nest waits; a sink only
 * receives the results. Status and wait depth are thread-local, and ThreadSinkScope sets them
 * aside together with the sink, so an inner sound starts fresh and the outer one resumes where it
 * was.
 */
#include "notify/notifications.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <utility>

namespace quenor {

namespace {

// The sink used while nobody installed one: silent, and answering every box with its first
// button's "no harm" choice (OK, or No for a question).
class SilentSink final : public NotificationSink {};

SilentSink silentSink;
// Never null: installSink() puts silentSink in place of null, so current() can be dereferenced
// without a check.
NotificationSink* installed = &silentSink;
// A thread's own sink (ThreadSinkScope), over the installed one.
thread_local NotificationSink* threadSink = nullptr;

// The state is each thread's own: two threads making sounds at once keep their own status and
// wait depth (the window makes every sound on its one thread).
thread_local std::string status;
thread_local int16_t depth = 0;
thread_local bool hourglassShown = false;

NotificationSink* current() { return threadSink ? threadSink : installed; }

// The whole formatted text: measured first, then formatted into a string of that length.
std::string vformat(const char* format, va_list args) {
  va_list again;
  // The measuring call uses up args, so the second pass needs its own copy, taken before it.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  std::string text;
  // An empty result (0) and a formatting error (negative) both leave the text empty.
  if (n > 0) {
    text.resize(static_cast<std::size_t>(n));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

void showStatus() { current()->statusShown(status.empty() ? std::string("Ready") : status); }

}  // namespace

int NotificationSink::messageBox(const std::string& caption, const std::string& text,
                                 unsigned flags, const void* owner) {
  (void)caption, (void)text, (void)owner;
  // Icon and modal bits must go before the comparison: 0x2024 & 0x000F = 4, which is YES_NO.
  unsigned buttons = flags & box::BUTTON_MASK;
  return (buttons == box::YES_NO || buttons == box::YES_NO_CANCEL) ? box::ID_NO : box::ID_OK;
}

NotificationSink* installSink(NotificationSink* newSink) {
  // The silent default is reported as null, so the returned value can be handed back to
  // installSink() to undo the change.
  NotificationSink* previous = installed == &silentSink ? nullptr : installed;
  installed = newSink ? newSink : &silentSink;
  return previous;
}

ThreadSinkScope::ThreadSinkScope(NotificationSink* sink) : previous_(threadSink) {
  // Null becomes silentSink here because a null threadSink means "use the installed sink" to
  // current().
  threadSink = sink ? sink : &silentSink;
  savedStatus_ = std::move(status);
  savedDepth_ = depth;
  savedHourglass_ = hourglassShown;
  // Must follow the saves above, since it overwrites what they read.
  resetNotificationState();
}

ThreadSinkScope::~ThreadSinkScope() {
  threadSink = previous_;
  status = std::move(savedStatus_);
  depth = savedDepth_;
  hourglassShown = savedHourglass_;
}

int progressBlocks(int percent) {
  if (percent > 100) percent = 100;
  // For example 50 / 3.19 = 15.65, so 15 blocks.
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
  // Clears what a reused box kept from its last run, so that the first step is not reported as a
  // restart.
  box->blocksDrawn = 0;
  stepProgress(box, 0);
  return box;
}

void stepProgress(ProgressBox* box, int16_t percent) {
  if (!box) return;
  int shown = percent > 100 ? 100 : percent;
  int blocks = progressBlocks(shown);
  if (blocks < 0) blocks = 0;  // negative percentages are never passed; show an empty bar
  // Compared before blocksDrawn is overwritten: going from 50 % to 10 % drops from 15 blocks to 3
  // and counts as a restart.
  bool restarted = box->blocksDrawn > blocks;
  box->blocksDrawn = static_cast<int16_t>(blocks);
  current()->progressShown(shown, blocks, restarted);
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
  return current()->messageBox(caption, text, box::ERROR_FLAGS, nullptr);
}

bool askYesNo(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  // Any answer but Yes counts as no, including the silent default's.
  return current()->messageBox("Question", text, box::YES_NO_FLAGS, nullptr) == box::ID_YES;
}

int askYesNoCancel(const void* owner, const char* text) {
  return current()->messageBox("Question", text, box::YES_NO_CANCEL_FLAGS, owner);
}

void beginWait() {
  // Only the outermost wait reaches the sink; nested ones just count.
  if (depth == 0) {
    hourglassShown = true;
    current()->waitCursorShown(true);
  }
  ++depth;
}

void endWait() {
  --depth;
  if (depth == 0 && hourglassShown) {
    hourglassShown = false;
    current()->waitCursorShown(false);
  }
  // An endWait() without its beginWait() takes depth to -1; back at 0, the next beginWait() is
  // again the outermost and shows the hourglass.
  if (depth < 0) depth = 0;
}

int16_t waitDepth() { return depth; }

std::optional<FileDialogResult> chooseFile(const FileDialogRequest& request) {
  return current()->chooseFile(request);
}

void setCaption(const std::string& caption) { current()->captionShown(caption); }

void showWave(int channel, const std::vector<WaveColumn>& columns) {
  current()->waveDrawn(channel, columns);
}

bool wavesShown() { return current()->showsWaves(); }

void reportFallback(const SourceFallback& fallback) { current()->sourceFellBack(fallback); }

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
      // The increment consumes the second byte, which would otherwise be copied as well.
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

// Changes the stored state only: the sink is not told, so a status or hourglass it already shows
// stays until the next report.
void resetNotificationState() {
  status.clear();
  depth = 0;
  hourglassShown = false;
}

}  // namespace quenor
