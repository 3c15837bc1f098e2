// The progress counting shared by the output passes: a counter of frames (or samples) that
// restarts each time it reaches a fixed interval, raising the shown percentage by a fixed step.
#pragma once

#include <cstdint>
#include <string_view>

#include "notify/notifications.h"

namespace quenor {

class PassProgress {
 public:
  // interval: units of work per step (sampleCount / 50 or / 10). An interval of 0 is never
  // reached, because the counter is compared after it has been incremented.
  PassProgress(std::string_view caption, uint32_t interval, int16_t stepSize)
      : interval_(interval), stepSize_(stepSize) {
    openProgress(&box_, caption);
  }
  ~PassProgress() { closeProgress(&box_); }
  PassProgress(const PassProgress&) = delete;
  PassProgress& operator=(const PassProgress&) = delete;

  // One unit of work done.
  void count() {
    if (++counter_ == interval_) {
      counter_ = 0;
      percent_ = static_cast<int16_t>(percent_ + stepSize_);
      stepProgress(&box_, percent_);
    }
  }

 private:
  ProgressBox box_;
  uint32_t interval_;
  uint32_t counter_ = 0;
  int16_t percent_ = 0;
  int16_t stepSize_;
};

}  // namespace quenor
