/*
 * Keeps what the program would show the user in public containers that a test reads afterwards.
 * Each override in this file adds a line to events, which gives the order across all kinds, and
 * most also fill a container of their own. Answers are taken from the front of the scripted
 * queues.
 */
#include "tests/support/recording_sink.h"

namespace quenor::testing {

RecordingSink::RecordingSink() {
  resetNotificationState();
  previous_ = installSink(this);
}

RecordingSink::~RecordingSink() {
  // Sinks that overlap must be destroyed in reverse order, or an earlier one is put back too late.
  installSink(previous_);
  resetNotificationState();
}

void RecordingSink::statusShown(const std::string& text) { events.push_back("status:" + text); }

void RecordingSink::progressShown(int percent, int blocks, bool restarted) {
  percents.push_back(percent);
  // Percent 4 with 2 blocks after a restart gives "progress:4 restart blocks 2".
  events.push_back("progress:" + std::to_string(percent) + (restarted ? " restart" : "") +
                   " blocks " + std::to_string(blocks));
}

int RecordingSink::messageBox(const std::string& caption, const std::string& text, unsigned flags,
                              const void* owner) {
  boxes.push_back({caption, text, flags});
  events.push_back("box:" + caption + "|" + text);
  if (!boxAnswers.empty()) {
    int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
  }
  return NotificationSink::messageBox(caption, text, flags, owner);
}

void RecordingSink::waitCursorShown(bool on) {
  (on ? waitOnCount : waitOffCount)++;
  events.push_back(on ? "wait:on" : "wait:off");
}

std::optional<FileDialogResult> RecordingSink::chooseFile(const FileDialogRequest& request) {
  dialogs.push_back(request);
  events.push_back("dialog:" + request.caption);
  // The queue's entries are optional too, so a test can script a cancelled dialog between two
  // answered ones.
  if (fileAnswers.empty()) return std::nullopt;
  auto answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

void RecordingSink::captionShown(const std::string& caption) {
  captions.push_back(caption);
  events.push_back("caption:" + caption);
}

void RecordingSink::waveDrawn(int channel, const std::vector<WaveColumn>& columns) {
  // waves has two places; another channel leaves only its event.
  if (channel == 0 || channel == 1) waves[channel].push_back(columns);
  events.push_back("wave:" + std::to_string(channel));
}

std::vector<std::string> RecordingSink::boxLines() const {
  std::vector<std::string> lines;
  for (const auto& b : boxes) lines.push_back(b.caption + "|" + b.text);
  return lines;
}

}  // namespace quenor::testing
