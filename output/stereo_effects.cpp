#include "output/stereo_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/arith.h"
#include "base/ids.h"
#include "output/pass_progress.h"

namespace quenor {

namespace {

constexpr uint32_t WIDE_DELAY_FRAMES = 176;
constexpr uint32_t DELAY_DELAY_FRAMES = 1322;
constexpr uint32_t FLANGE_SILENT_FRAMES = 44;  // the comb's initial lag
constexpr uint32_t FLANGE_RIGHT_DELAY_FRAMES = 132;
constexpr uint32_t ECHO_LEFT_DELAY_FRAMES = 11024;   // 0.250 s
constexpr uint32_t ECHO_RIGHT_DELAY_FRAMES = 11201;  // 0.254 s

// Frame counters step the bar by 4 % each 1/50 of the sample count (1/25 of the frames).
constexpr int16_t EFFECT_STEP = 4;
constexpr int16_t ECHO_STEP = 2;  // Echo counts both channel passes

// Chorus and Flange work out their read positions this many frames at a time.
constexpr uint32_t POSITION_RUN = 256;

// A value around silence (x = sample - 32768) back to a stored sample: truncation toward zero.
// Finite results lie in range by construction; the helper keeps every input defined.
inline uint16_t toSample(double x) { return wrapToU16(x + 32768.0); }

inline double centred(uint16_t s) { return static_cast<double>(s) - 32768.0; }

// toSample for a finite x well inside +-2^31 (the passes give -32768 ... 32767 and a rounding):
// the same truncation, without the checks for NaN and the ends of the 32-bit range.
inline uint16_t inRangeToSample(double x) {
  return static_cast<uint16_t>(static_cast<int32_t>(x + 32768.0));
}

// The right channel is the left delayed by `delay` frames, silence before it. A sound no longer
// than the delay gets an all-silent right channel and shows no progress.
void addFixedDelay(Renderer& r, const char* caption, uint32_t delay) {
  uint16_t* s = r.samples();
  const uint32_t frames = r.sampleCount / 2;
  if (frames <= delay) {
    for (uint32_t k = 0; k < frames; ++k) s[2 * k + 1] = SILENCE;
    return;
  }
  PassProgress progress(caption, r.sampleCount / 50, EFFECT_STEP);
  progress.forEachBlock(0, frames, [s, delay](uint32_t begin, uint32_t end) {
    for (uint32_t k = begin; k < end; ++k) s[2 * k + 1] = k < delay ? SILENCE : s[2 * (k - delay)];
  });
}

// The left (channel 0) or right (channel 1) samples of frames in order: each moves to three
// quarters of its distance from silence plus a quarter of the same channel `delay` frames back,
// as already processed. Unsigned 16-bit throughout: s - s/4 + e/4 never exceeds 65535.
void echoPass(uint16_t* s, uint32_t frames, int channel, uint32_t delay, PassProgress& progress) {
  progress.forEachBlock(0, frames, [s, channel, delay](uint32_t begin, uint32_t end) {
    for (uint32_t k = begin; k < end; ++k) {
      const uint16_t e = k >= delay ? s[2 * (k - delay) + channel] : SILENCE;
      const uint16_t v = s[2 * k + channel];
      s[2 * k + channel] = static_cast<uint16_t>(v - (v >> 2) + (e >> 2));
    }
  });
}

// The read position of Chorus and Flange: it grows from 0 by rate a frame, the rate moving by
// drift a frame and the drift turning at the ends of the rate's range.
struct Glide {
  double pos, rate, drift;
};

// Chorus on frames first ... first + count - 1 (count <= POSITION_RUN): the right channel reads
// the left at the gliding position. The positions' sums run first, in registers (a function of
// its own, with no call inside: around the progress call they would live in memory), then the
// frames, which do not wait on each other (the pass reads the left channel, writes the right).
[[gnu::noinline]] void chorusRun(uint16_t* s, uint32_t n, uint32_t first, uint32_t count,
                                 Glide& glide) {
  double at[POSITION_RUN];
  double pos = glide.pos, rate = glide.rate, drift = glide.drift;
  for (uint32_t j = 0; j < count; ++j) {
    at[j] = pos;
    pos = pos + rate;
    rate = rate + drift;
    if (rate < 0.99 || rate > 1.01) drift = -drift;
  }
  glide = {pos, rate, drift};
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t k = first + j;
    // The position is never negative and stays below the frame count: a plain truncation.
    const uint32_t i = static_cast<uint32_t>(at[j]);
    uint16_t out = SILENCE;  // the read position is on one of the last two frames
    if (2 * i + 4 < n) {
      const double f = at[j] - static_cast<double>(i);
      const double a = centred(s[2 * i]);
      const double b = centred(s[2 * i + 2]);
      out = inRangeToSample((1.0 - f) * a + f * b);
    }
    s[2 * k + 1] = out;
  }
}

// Flange on frames first ... first + count - 1 (count <= POSITION_RUN), as chorusRun: the
// positions first, so that the rare call of the fold does not put them in memory frame by frame.
[[gnu::noinline]] void flangeRun(uint16_t* s, uint32_t n, uint32_t first, uint32_t count,
                                 Glide& glide) {
  double at[POSITION_RUN];
  double pos = glide.pos, rate = glide.rate, drift = glide.drift;
  for (uint32_t j = 0; j < count; ++j) {
    at[j] = pos;
    rate = rate + drift;
    pos = pos + rate;
    if (rate < 0.995 || rate > 1.0025) drift = -drift;
  }
  glide = {pos, rate, drift};
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t k = first + j;
    const uint32_t i = static_cast<uint32_t>(at[j]);
    if (2 * i + 4 >= n) {
      s[2 * k + 1] = s[2 * k];
      continue;
    }
    // L[i] and L[i + 1] lie behind k and were processed already: the feedback path.
    const double f = at[j] - static_cast<double>(i);
    const double a = centred(s[2 * i]);
    const double b = centred(s[2 * i + 2]);
    const double d = (1.0 - f) * a + f * b;
    const double c = centred(s[2 * k]);
    double y = -0.6 * d + 0.5 * c;
    // Folds an overshoot back inside +-32767; continuous at both ends, |result| <= 32767.
    if (y < -32767.0 || y > 32767.0) y = 32767.0 * std::sin(y * std::numbers::pi / 65535.0);
    s[2 * k] = inRangeToSample(y);
    s[2 * k + 1] = k < FLANGE_RIGHT_DELAY_FRAMES ? SILENCE : s[2 * (k - FLANGE_RIGHT_DELAY_FRAMES)];
  }
}

}  // namespace

void addPan(Renderer& r, uint32_t, int16_t, int16_t) {
  uint16_t* s = r.samples();
  const uint32_t frames = r.sampleCount / 2;
  PassProgress progress("Adding pan", r.sampleCount / 50, EFFECT_STEP);
  double pos = 0.0;
  double step = 2.0 / static_cast<double>(r.sampleCount);
  progress.forEachBlock(0, frames, [&](uint32_t begin, uint32_t end) {
    double p = pos, d = step;  // in registers, not the captured variables
    for (uint32_t k = begin; k < end; ++k) {
      const double x = centred(s[2 * k]);
      s[2 * k] = toSample(x * p);
      s[2 * k + 1] = toSample(x * (1.0 - p));
      p = p + d;
      if (p < 0.0 || p > 1.0) {
        d = -d;
        p = p + d;
      }
    }
    pos = p, step = d;
  });
}

void addWidth(Renderer& r, uint32_t, int16_t, int16_t) {
  addFixedDelay(r, "Adding width", WIDE_DELAY_FRAMES);
}

void addDelay(Renderer& r, uint32_t, int16_t, int16_t) {
  addFixedDelay(r, "Adding delay", DELAY_DELAY_FRAMES);
}

void addChorus(Renderer& r, uint32_t, int16_t, int16_t) {
  uint16_t* s = r.samples();
  const uint32_t n = r.sampleCount;
  const uint32_t frames = n / 2;
  PassProgress progress("Adding chorus", n / 50, EFFECT_STEP);
  // The rate moves as a triangle between 0.99 and 1.01 (period 40,000 frames), first downwards.
  Glide glide{0.0, 1.0, -0.000001};
  progress.forEachBlock(0, frames, [&](uint32_t begin, uint32_t end) {
    for (uint32_t run = begin; run < end; run += POSITION_RUN)
      chorusRun(s, n, run, std::min(POSITION_RUN, end - run), glide);
  });
}

void addFlange(Renderer& r, uint32_t, int16_t, int16_t) {
  uint16_t* s = r.samples();
  const uint32_t n = r.sampleCount;
  const uint32_t frames = n / 2;
  PassProgress progress("Adding flange", n / 50, EFFECT_STEP);
  // The rate moves as a triangle between 0.995 and 1.0025 (period 100,000 frames), first up.
  Glide glide{0.0, 1.0, 0.00000015};
  const uint32_t silent = frames < FLANGE_SILENT_FRAMES ? frames : FLANGE_SILENT_FRAMES;
  progress.forEachBlock(0, silent, [s](uint32_t begin, uint32_t end) {
    for (uint32_t k = begin; k < end; ++k) {
      s[2 * k] = SILENCE;
      s[2 * k + 1] = SILENCE;
    }
  });
  progress.forEachBlock(silent, frames, [&](uint32_t begin, uint32_t end) {
    for (uint32_t run = begin; run < end; run += POSITION_RUN)
      flangeRun(s, n, run, std::min(POSITION_RUN, end - run), glide);
  });
}

void addEcho(Renderer& r, uint32_t, int16_t, int16_t) {
  uint16_t* s = r.samples();
  const uint32_t n = r.sampleCount;
  const uint32_t frames = n / 2;
  PassProgress progress("Adding echo", n / 50, ECHO_STEP);
  for (uint32_t k = 0; k < frames; ++k) s[2 * k + 1] = s[2 * k];
  if (n <= 2 * ECHO_LEFT_DELAY_FRAMES) return;  // 11,024 frames or fewer stay dual mono
  echoPass(s, frames, 0, ECHO_LEFT_DELAY_FRAMES, progress);
  echoPass(s, frames, 1, ECHO_RIGHT_DELAY_FRAMES, progress);
}

void enterStereoEffects(EffectTable& table) {
  table.enter(effect::PAN, addPan);
  table.enter(effect::WIDE, addWidth);
  table.enter(effect::CHORUS, addChorus);
  table.enter(effect::DELAY, addDelay);
  table.enter(effect::FLANGE, addFlange);
  table.enter(effect::ECHO, addEcho);
}

}  // namespace quenor
