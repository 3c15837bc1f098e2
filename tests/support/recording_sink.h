// A notification sink for tests: records every notification as a line of text and answers
// message boxes and file dialogs from scripted queues.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "notify/notifications.h"

namespace quenor::testing {

struct RecordedBox {
  std::string caption;
  std::string text;
  unsigned flags = 0;
};

class RecordingSink : public NotificationSink {
 public:
  // Installs itself for the lifetime of the object and resets the process-wide status and wait
  // state, so each test starts as the program does.
  RecordingSink();
  ~RecordingSink() override;

  void statusShown(const std::string& text) override;
  void progressShown(int percent, int blocks, bool restarted) override;
  int messageBox(const std::string& caption, const std::string& text, unsigned flags,
                 const void* owner) override;
  void waitCursorShown(bool on) override;
  std::optional<FileDialogResult> chooseFile(const FileDialogRequest& request) override;
  void captionShown(const std::string& caption) override;
  void waveDrawn(int channel, const std::vector<WaveColumn>& columns) override;
  bool showsWaves() const override { return wavesWanted; }
  void sourceFellBack(const SourceFallback& fallback) override { fallbacks.push_back(fallback); }

  // Scripted answers, used in order. A box with no scripted answer gets OK (or No for a
  // question); a dialog with none is cancelled.
  std::deque<int> boxAnswers;
  std::deque<std::optional<FileDialogResult>> fileAnswers;

  std::vector<std::string> events;  // "status:Ready", "progress:4", "box:Warning|Length truncated!"
  std::vector<RecordedBox> boxes;
  std::vector<int> percents;  // every stepProgress percentage, as shown (0 ... 100)
  std::vector<FileDialogRequest> dialogs;
  std::vector<std::string> captions;
  std::vector<SourceFallback> fallbacks;
  std::vector<std::vector<WaveColumn>> waves[2];
  bool wavesWanted = true;  // false: a sink without wave views, as the terminal's
  int waitOnCount = 0;
  int waitOffCount = 0;

  // Convenience: the boxes as "caption|text" lines.
  std::vector<std::string> boxLines() const;

 private:
  NotificationSink* previous_;
};

}  // namespace quenor::testing
