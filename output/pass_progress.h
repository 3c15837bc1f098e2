// The progress counting shared by the output passes: a counter of frames (or samples) that
// restarts each time it reaches a fixed interval, raising the shown percentage by a fixed step.
// The passes count a block of units at a time (forEachBlock), so that their loops carry no
// counter and vectorise; the bar takes the same steps, each at most one block late.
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

  // Units of work per block of forEachBlock.
  static constexpr uint32_t BLOCK = 4096;

  // `units` units of work done: the steps that counting them one at a time would take.
  void count(uint32_t units) {
    if (interval_ == 0) return;
    counter_ += units;
    while (counter_ >= interval_) {
      counter_ -= interval_;
      percent_ = static_cast<int16_t>(percent_ + stepSize_);
      stepProgress(&box_, percent_);
    }
  }

  // body(begin, end) for the units begin ... end - 1 of first ... last - 1, a block at a time in
  // order, each block counted after it.
  template <typename Body>
  void forEachBlock(uint32_t first, uint32_t last, Body&& body) {
    for (uint32_t begin = first; begin < last;) {
      const uint32_t end = last - begin > BLOCK ? begin + BLOCK : last;
      body(begin, end);
      count(end - begin);
      begin = end;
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
