// Status text, progress bar, message boxes, wait cursor and file dialogs: the few operations
// through which every long or failing operation reports. The core only formats and counts; what
// appears on a screen (or a terminal, or a test's record) is the installed NotificationSink's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quenor {

// Message-box flags (the values of the classic system message box) and the ids of its buttons.
namespace box {
constexpr unsigned OK = 0x0000;
constexpr unsigned OK_CANCEL = 0x0001;
constexpr unsigned ABORT_RETRY_IGNORE = 0x0002;
constexpr unsigned YES_NO_CANCEL = 0x0003;
constexpr unsigned YES_NO = 0x0004;
constexpr unsigned RETRY_CANCEL = 0x0005;
constexpr unsigned ICON_STOP = 0x0010;
constexpr unsigned ICON_QUESTION = 0x0020;
constexpr unsigned ICON_EXCLAMATION = 0x0030;
constexpr unsigned ICON_INFORMATION = 0x0040;
constexpr unsigned ICON_MASK = 0x00F0;
constexpr unsigned TASK_MODAL = 0x2000;
constexpr unsigned BUTTON_MASK = 0x000F;

constexpr unsigned ERROR_FLAGS = TASK_MODAL | ICON_EXCLAMATION | OK;     // 0x2030
constexpr unsigned YES_NO_FLAGS = TASK_MODAL | ICON_QUESTION | YES_NO;   // 0x2024
constexpr unsigned YES_NO_CANCEL_FLAGS = ICON_QUESTION | YES_NO_CANCEL;  // 0x23

constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;
constexpr int ID_ABORT = 3;
constexpr int ID_RETRY = 4;
constexpr int ID_IGNORE = 5;
constexpr int ID_YES = 6;
constexpr int ID_NO = 7;
}  // namespace box

// One progress display. blocksDrawn counts the bar's blocks already shown, 0 ... 31.
struct ProgressBox {
  int16_t blocksDrawn = 0;
};
constexpr unsigned PROGRESS_DELETE = 0x0001;  // closeProgress flag: delete the box too
constexpr int PROGRESS_BLOCKS = 31;

// Blocks shown for a percentage: percent / (99 / 31), truncated; 100 % and 99 % give 31, 4 % one.
int progressBlocks(int percent);

struct FileFilter {
  std::string description;  // "Synth Preset (*.syn)"
  std::string pattern;      // "*.syn"
};

struct FileDialogRequest {
  enum class Mode { Open, Save };
  Mode mode = Mode::Open;
  std::string caption;
  std::vector<FileFilter> filters;
  std::string initialName;       // a name starting with "*" leaves the name field empty
  std::string defaultExtension;  // without the dot, added to a name typed without one ("SYN")
  int initialFilter = 0;         // index into filters of the one in force when the dialog opens
};

struct FileDialogResult {
  std::string path;
  int filterIndex = 0;  // index into FileDialogRequest::filters of the filter in force
};

// A column of a wave view: the lowest, highest and middle sample value of the frames it covers.
struct WaveColumn {
  uint16_t low = 0;
  uint16_t high = 0;
  uint16_t mid = 0;
};

// An oscillator that plays something else than its settings name: silence in place of a sound
// file that cannot be used, of a name that is no sound file or of an unknown waveform code, a
// sine in place of an unusable .OSC file. Make reports it as it builds the oscillator, after any
// box the failure shows.
struct SourceFallback {
  int oscillator = 0;  // 1 ... 3
  std::string plays;   // "silence" or "a sine"
  std::string path;    // the sound file as last tried; empty when no file was tried
  std::string reason;  // why: the system's error text, or what is wrong with the file or name
};

// "path: reason; it plays silence", or "reason; it plays silence" without a path.
std::string describeFallback(const SourceFallback& fallback);

// A text that came from a preset, a file name or the command line, shown so that no byte of it
// acts on a terminal or a box: each control byte (0x00 ... 0x1F, 0x7F) becomes "\n", "\t",
// "\r" or "\xHH" (two upper-case hex digits), and each C1 control written in UTF-8
// (U+0080 ... U+009F) "\u00HH". Every other byte, backslashes included, stays as it is.
std::string visibleText(std::string_view text);

// Where the notifications go. The window, the terminal renderer and the tests each install one.
// Every operation has a harmless default, so a sink overrides only what it shows.
class NotificationSink {
 public:
  virtual ~NotificationSink() = default;

  // The status text as it is to be shown: "Ready" for an empty status.
  virtual void statusShown(const std::string& text) { (void)text; }
  // The bar now shows `blocks` of 31; restarted: it was emptied first (the percentage went down).
  virtual void progressShown(int percent, int blocks, bool restarted) {
    (void)percent, (void)blocks, (void)restarted;
  }
  // A modal message box; returns the id of the pressed button (box::ID_...). owner is the asking
  // window's handle, or null.
  virtual int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                         const void* owner);
  // The hourglass goes on (true) or the saved cursor comes back (false).
  virtual void waitCursorShown(bool on) { (void)on; }
  // An open or save dialog; nothing when cancelled.
  virtual std::optional<FileDialogResult> chooseFile(const FileDialogRequest& request) {
    (void)request;
    return std::nullopt;
  }
  // The main window's caption ("Quenor - [path]").
  virtual void captionShown(const std::string& caption) { (void)caption; }
  // A wave view was drawn: channel 0 is the upper view, 1 the lower one; 416 columns, column 0
  // the trace's starting point (see scanWaveColumns).
  virtual void waveDrawn(int channel, const std::vector<WaveColumn>& columns) {
    (void)channel, (void)columns;
  }
  // An oscillator plays its fallback (see SourceFallback).
  virtual void sourceFellBack(const SourceFallback& fallback) { (void)fallback; }
  // False for a sink that never draws the wave views: Make then scans no columns for it.
  virtual bool showsWaves() const { return true; }
};

// Installs the sink (not owned; null restores the silent default) and returns the previous one.
// It takes the reports of every thread that has no sink of its own (ThreadSinkScope).
NotificationSink* installSink(NotificationSink* sink);

// For its lifetime, the reports of the calling thread go to sink (not owned; null: the silent
// default) instead of the installed one, with a fresh status and wait depth of the thread's own;
// the thread's earlier sink and state come back at its end. So a library call made on any
// thread keeps its messages to itself, and two threads making sounds at once never share one.
class ThreadSinkScope {
 public:
  explicit ThreadSinkScope(NotificationSink* sink);
  ~ThreadSinkScope();
  ThreadSinkScope(const ThreadSinkScope&) = delete;
  ThreadSinkScope& operator=(const ThreadSinkScope&) = delete;

 private:
  NotificationSink* previous_;
  std::string savedStatus_;
  int16_t savedDepth_;
  bool savedHourglass_;
};

// ---- Status and progress.
void setStatus(std::string_view text);
const std::string& statusText();  // the stored text, empty for "Ready"
// box null: a box is created on the heap, which closeProgress(box, PROGRESS_DELETE) deletes.
ProgressBox* openProgress(ProgressBox* box, std::string_view caption);
void stepProgress(ProgressBox* box, int16_t percent);
void closeProgress(ProgressBox* box, unsigned flags = 0);

// ---- Message boxes. Texts are printf formats; a formatted text is shown whole, however long
// (a path may be up to PATH_MAX long, and its file name comes last).
int errorBox(const char* caption, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool askYesNo(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Returns box::ID_CANCEL, box::ID_YES or box::ID_NO (or whatever else the sink answered).
int askYesNoCancel(const void* owner, const char* text);

// ---- Wait cursor, nested.
void beginWait();
void endWait();
int16_t waitDepth();

// Pairs beginWait with endWait on every path out of a scope.
class WaitScope {
 public:
  WaitScope() { beginWait(); }
  ~WaitScope() { endWait(); }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;
};

// ---- The other platform operations the core asks for.
std::optional<FileDialogResult> chooseFile(const FileDialogRequest& request);
void setCaption(const std::string& caption);
void showWave(int channel, const std::vector<WaveColumn>& columns);
void reportFallback(const SourceFallback& fallback);
// Whether the installed sink draws the wave views (showWave is then worth its scan).
bool wavesShown();

// Restores the calling thread's notification state (status text, wait depth) to that of a fresh
// start. For tests and for the headless renderer between files.
void resetNotificationState();

}  // namespace quenor
