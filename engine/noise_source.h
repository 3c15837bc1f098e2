// The "Noise" waveform: a new value from the engine's RandomSequence every `hold` frames, held
// as a step or reached by a straight-line glide. 4 values per period of the pitch, 8 with
// "+1 oct", 16 with both octave checks.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/arith.h"
#include "engine/generator.h"
#include "engine/pitch_tables.h"
#include "engine/random_sequence.h"

namespace quenor {

class NoiseSource final : public BlockStage<NoiseSource> {
 public:
  // pitch: pitch index (for the LFO page its "Frq:" value as it stands); stepped: the "Detune"
  // check, holding each value instead of gliding to it.
  NoiseSource(uint16_t pitch, uint16_t gain, bool octaveUp, bool twoOctavesUp, bool stepped);

  // Input ignored. Until the first draw, at tick `hold`, the output is 32768.
  uint16_t tick(uint16_t) override {
    if (stepped_) {
      if (++counter_ >= hold_) {
        counter_ = 0;
        target_ = random_->next() * 2.0;  // even, 0 ... 65534
      }
      return static_cast<uint16_t>(target_);
    }
    if (++counter_ >= hold_) {
      counter_ = 0;
      current_ = target_;
      target_ = random_->next() * 2.0;
      hold_ = holdFor(control);  // a gliding noise follows its pitch at each draw
      increment_ = (target_ - current_) / hold_;
    }
    current_ = current_ + increment_;
    return clampToU16(current_);
  }
  // control = base + m clamped to 2 ... 29996; it takes effect at the next draw of a glide.
  void modulate(int16_t m) override { control = clampPitch(static_cast<uint16_t>(base + m)); }
  bool drawsRandomNumbers() const override { return true; }

  // The ticks before the next one that draws: 0 ... hold - 1.
  int ticksBeforeDraw() const { return hold_ - 1 - counter_; }
  // n ticks that draw nothing (n <= ticksBeforeDraw()), their raw values into y: a held value,
  // or the glide's steps, each added to the last as tick adds it.
  void tickBetweenDraws(int n, uint16_t* y) {
    counter_ = static_cast<uint16_t>(counter_ + n);
    if (stepped_) {
      std::fill(y, y + n, static_cast<uint16_t>(target_));
      return;
    }
    double current = current_;
    const double increment = increment_;
    for (int i = 0; i < n; ++i) {
      current = current + increment;
      y[i] = clampToU16(current);
    }
    current_ = current;
  }
  // The block loop: the ticks between draws in runs of their own. The modulation only matters
  // at a draw and for control as the last frame leaves it, so modulate runs for those frames.
  void runBlock(int n, const int16_t* amounts, const uint16_t*, uint16_t* y) {
    for (int i = 0; i < n;) {
      const int run = std::min(ticksBeforeDraw(), n - i);
      tickBetweenDraws(run, y + i);
      i += run;
      if (i == n) break;
      if (amounts) modulate(amounts[i]);
      y[i] = tick(0);
      ++i;
    }
    if (amounts && n > 0) modulate(amounts[n - 1]);
  }

  uint16_t hold() const { return hold_; }
  uint16_t shift() const { return shift_; }
  double target() const { return target_; }

 private:
  // Frames between draws for a pitch index clamped to 2 ... 29996: the period >> shift, at
  // least 1.
  uint16_t holdFor(uint16_t p) const {
    const uint16_t h = static_cast<uint16_t>(periods_[p] >> shift_);
    return h == 0 ? 1 : h;
  }

  RandomSequence* random_;   // the engine's one sequence, reseeded by every render
  const uint16_t* periods_;  // the shared PeriodTable
  uint16_t shift_;
  uint16_t counter_ = 0;
  uint16_t hold_;
  bool stepped_;
  double current_ = 32768.0;
  double target_ = 32768.0;
  double increment_ = 0.0;
};

}  // namespace quenor
