// The five-stage envelope behind "1:Amp", "2:Osc" and "3:Filters": linear ramps of a 16.16
// accumulator from level to level, returned squared.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/generator.h"

namespace quenor {

class Envelope final : public BlockStage<Envelope> {
 public:
  static constexpr int STAGES = 5;

  // times: five stage durations in ms, read as unsigned (a negative 16-bit time from a file
  // arrives here as a huge value); levels: five target levels 0 ... 65535 (panel level x 256).
  Envelope(uint16_t base, uint16_t gain, const uint32_t times[STAGES],
           const uint16_t levels[STAGES]);

  // Input ignored. The first tick already returns the first step of the first ramp.
  uint16_t tick(uint16_t) override {
    uint32_t r = remaining_--;
    while (r == 0) {
      nextStage();
      r = remaining_--;
    }
    acc_ += static_cast<uint32_t>(delta_);
    const uint32_t level = acc_ >> 16;
    return static_cast<uint16_t>((level * level) >> 16);
  }

  // The block loop's raw values (stepBlockOf): the frames up to the next stage change as one run
  // of the ramp, which the compiler can turn into vector code; the frame that changes the stage
  // through tick. Modulation changes nothing but control.
  void runBlock(int n, const int16_t* amounts, const uint16_t*, uint16_t* y) {
    if (amounts && n > 0) control = static_cast<uint16_t>(base + amounts[n - 1]);
    for (int i = 0; i < n;) {
      if (remaining_ == 0) {
        y[i++] = tick(0);
        continue;
      }
      const int run =
          remaining_ < static_cast<uint32_t>(n - i) ? static_cast<int>(remaining_) : n - i;
      remaining_ -= static_cast<uint32_t>(run);
      uint32_t acc = acc_;
      const auto delta = static_cast<uint32_t>(delta_);
      if (delta == 0) {
        // A held level: every frame squares the same value.
        const auto level = static_cast<uint16_t>(acc >> 16);
        std::fill(y + i, y + i + run, mulHigh16(level, level));
      } else {
        // level x level >> 16 as a 16-bit high product: the same value, eight frames at a time.
        for (int k = 0; k < run; ++k) {
          acc += delta;
          const auto level = static_cast<uint16_t>(acc >> 16);
          y[i + k] = mulHigh16(level, level);
        }
      }
      acc_ = acc;
      i += run;
    }
  }

  // Frames of the sound this envelope describes: the stages up to the release after the last
  // non-zero level, plus 1 ... 16 frames, a multiple of 16.
  uint32_t lengthFrames;

  uint32_t duration(int stage) const { return durations_[stage]; }  // frames, stages 0 ... 5
  int32_t deltaOf(int stage) const { return deltas_[stage]; }       // per-frame change of acc
  int16_t stage() const { return stage_; }

 private:
  // The held fifth level: 4294967295 frames, far beyond any render.
  static constexpr uint32_t HOLD_FRAMES = 4294967295u;

  void nextStage() {
    if (stage_ == STAGES) {
      // The hold has run out (only reachable by ticking 2^32 times): hold again.
      remaining_ = HOLD_FRAMES;
      return;
    }
    acc_ = static_cast<uint32_t>(levels_[stage_]) << 16;  // land exactly on the stage's level
    ++stage_;
    remaining_ = durations_[stage_];
    delta_ = deltas_[stage_];
  }

  int16_t stage_ = 0;
  uint32_t remaining_ = 0;
  int32_t delta_ = 0;
  uint32_t acc_ = 0;  // 16.16: the level is acc >> 16
  uint32_t durations_[STAGES + 1];
  int32_t deltas_[STAGES + 1];
  uint16_t levels_[STAGES + 1];
};

}  // namespace quenor
