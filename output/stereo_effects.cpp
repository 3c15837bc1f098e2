#include "output/stereo_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/arith.h"
#include "base/ids.h"
#include "output/pass_progress.h"
#include "output/vector_units.h"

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

// Chorus on frame k at read position at: the right channel reads the left there.
inline void chorusFrame(uint16_t* s, uint32_t n, uint32_t k, double at) {
  // The position is never negative and stays below the frame count: a plain truncation.
  const uint32_t i = static_cast<uint32_t>(at);
  uint16_t out = SILENCE;  // the read position is on one of the last two frames
  if (2 * i + 4 < n) {
    const double f = at - static_cast<double>(i);
    const double a = centred(s[2 * i]);
    const double b = centred(s[2 * i + 2]);
    out = inRangeToSample((1.0 - f) * a + f * b);
  }
  s[2 * k + 1] = out;
}

// The positions of a run of Chorus: it grows from 0 by rate a frame, the position moving first.
inline void chorusPositions(double* at, uint32_t count, Glide& glide) {
  double pos = glide.pos, rate = glide.rate, drift = glide.drift;
  for (uint32_t j = 0; j < count; ++j) {
    at[j] = pos;
    pos = pos + rate;
    rate = rate + drift;
    if (rate < 0.99 || rate > 1.01) drift = -drift;
  }
  glide = {pos, rate, drift};
}

// Chorus on frames first ... first + count - 1 (count <= POSITION_RUN). The positions' sums run
// first, in registers (a function of its own, with no call inside: around the progress call they
// would live in memory), then the frames, which do not wait on each other (the pass reads the
// left channel, writes the right).
[[gnu::noinline]] void chorusRun(uint16_t* s, uint32_t n, uint32_t first, uint32_t count,
                                 Glide& glide) {
  double at[POSITION_RUN];
  chorusPositions(at, count, glide);
  for (uint32_t j = 0; j < count; ++j) chorusFrame(s, n, first + j, at[j]);
}

#if QUENOR_X86
// Four frames k ... k + 3 of Chorus at once, each value by the same IEEE operations as
// chorusFrame: the two reads of the four frames lie among the 8 frames from the first
// position's (the rate is at most about 1.01), taken with one load and a permutation; the left
// channel they read is never written. False, with nothing written, for frames that chorusFrame
// must do: a read near the end, or positions that do not fit.
[[gnu::target("avx2"), gnu::always_inline]] inline bool chorusFour(uint16_t* s, uint32_t n,
                                                                   uint32_t k, const double* at) {
  const __m256d pos = _mm256_loadu_pd(at);
  const __m128i i = _mm256_cvttpd_epi32(pos);
  const int32_t i0 = _mm_cvtsi128_si32(i);
  const int32_t i3 = _mm_extract_epi32(i, 3);
  if (i0 < 0 || i3 - i0 > 6 || 2 * static_cast<uint32_t>(i3) + 4 >= n ||
      2 * static_cast<uint32_t>(i0) + 16 > n)
    return false;
  const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 2 * i0));
  const __m128i rel = _mm_sub_epi32(i, _mm_set1_epi32(i0));
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  const __m256i ia = _mm256_castsi128_si256(rel);
  const __m256i ib = _mm256_castsi128_si256(_mm_add_epi32(rel, _mm_set1_epi32(1)));
  const __m256i wa = _mm256_and_si256(_mm256_permutevar8x32_epi32(words, ia), low16);
  const __m256i wb = _mm256_and_si256(_mm256_permutevar8x32_epi32(words, ib), low16);
  const __m256d silence = _mm256_set1_pd(32768.0);
  const __m256d a = _mm256_sub_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(wa)), silence);
  const __m256d b = _mm256_sub_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(wb)), silence);
  const __m256d f = _mm256_sub_pd(pos, _mm256_cvtepi32_pd(i));
  const __m256d x =
      _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), f), a), _mm256_mul_pd(f, b));
  const __m128i right = _mm256_cvttpd_epi32(_mm256_add_pd(x, silence));
  const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * k));
  const __m128i frame =
      _mm_or_si128(_mm_and_si128(own, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(right, 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(s + 2 * k), frame);
  return true;
}

// chorusRun with four frames at a time wherever chorusFour can take them.
[[gnu::target("avx2"), gnu::noinline]] void chorusRunAvx2(uint16_t* s, uint32_t n, uint32_t first,
                                                          uint32_t count, Glide& glide) {
  double at[POSITION_RUN];
  chorusPositions(at, count, glide);
  uint32_t j = 0;
  while (j < count) {
    if (count - j >= 4 && chorusFour(s, n, first + j, at + j)) {
      j += 4;
      continue;
    }
    chorusFrame(s, n, first + j, at[j]);
    ++j;
  }
}
#endif

// One frame k of Flange at read position at: the left sample moves to -0.6 of the comb's read
// (the left channel at the position, as already processed: the feedback path) plus half its
// own; the right takes the processed left of 132 frames back. n is the sample count.
inline void flangeFrame(uint16_t* s, uint32_t n, uint32_t k, double at) {
  const uint32_t i = static_cast<uint32_t>(at);
  if (2 * i + 4 >= n) {
    s[2 * k + 1] = s[2 * k];
    return;
  }
  // L[i] and L[i + 1] lie behind k and were processed already: the feedback path.
  const double f = at - static_cast<double>(i);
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

// The positions of a run of Flange: it grows from 0 by rate a frame, the rate moving first.
inline void flangePositions(double* at, uint32_t count, Glide& glide) {
  double pos = glide.pos, rate = glide.rate, drift = glide.drift;
  for (uint32_t j = 0; j < count; ++j) {
    at[j] = pos;
    rate = rate + drift;
    pos = pos + rate;
    if (rate < 0.995 || rate > 1.0025) drift = -drift;
  }
  glide = {pos, rate, drift};
}

// Flange on frames first ... first + count - 1 (count <= POSITION_RUN), as chorusRun: the
// positions first, so that the rare call of the fold does not put them in memory frame by frame.
[[gnu::noinline]] void flangeRun(uint16_t* s, uint32_t n, uint32_t first, uint32_t count,
                                 Glide& glide) {
  double at[POSITION_RUN];
  flangePositions(at, count, glide);
  for (uint32_t j = 0; j < count; ++j) flangeFrame(s, n, first + j, at[j]);
}

#if QUENOR_X86
// Four frames k ... k + 3 of Flange at once, each value by the same IEEE operations as
// flangeFrame, when nothing they read is written by them: the comb's two reads for the four
// frames lie among the 8 frames from the first position's (the rate is at most 1.0025), taken
// with one load and a permutation, and those 8 frames end before k, so the left samples read are
// already processed, as frame by frame. The right copies come from 132 frames back. False, with
// nothing written, for frames that flangeFrame must do: a read near the end, a fold, or
// positions that do not fit.
[[gnu::target("avx2"), gnu::always_inline]] inline bool flangeFour(uint16_t* s, uint32_t n,
                                                                   uint32_t k, const double* at) {
  const __m256d pos = _mm256_loadu_pd(at);
  const __m128i i = _mm256_cvttpd_epi32(pos);
  const int32_t i0 = _mm_cvtsi128_si32(i);
  const int32_t i3 = _mm_extract_epi32(i, 3);
  if (i0 < 0 || i3 - i0 > 6 || static_cast<uint32_t>(i0) + 8 > k ||
      2 * static_cast<uint32_t>(i3) + 4 >= n || k < FLANGE_RIGHT_DELAY_FRAMES)
    return false;
  const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 2 * i0));
  const __m128i rel = _mm_sub_epi32(i, _mm_set1_epi32(i0));
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  const __m256i ia = _mm256_castsi128_si256(rel);
  const __m256i ib = _mm256_castsi128_si256(_mm_add_epi32(rel, _mm_set1_epi32(1)));
  const __m256i wa = _mm256_and_si256(_mm256_permutevar8x32_epi32(words, ia), low16);
  const __m256i wb = _mm256_and_si256(_mm256_permutevar8x32_epi32(words, ib), low16);
  const __m256d silence = _mm256_set1_pd(32768.0);
  const __m256d a = _mm256_sub_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(wa)), silence);
  const __m256d b = _mm256_sub_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(wb)), silence);
  const __m256d f = _mm256_sub_pd(pos, _mm256_cvtepi32_pd(i));
  const __m256d d =
      _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), f), a), _mm256_mul_pd(f, b));
  const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * k));
  const __m256d c =
      _mm256_sub_pd(_mm256_cvtepi32_pd(_mm_and_si128(own, _mm_set1_epi32(0xFFFF))), silence);
  const __m256d y =
      _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(-0.6), d), _mm256_mul_pd(_mm256_set1_pd(0.5), c));
  const __m256d over = _mm256_or_pd(_mm256_cmp_pd(y, _mm256_set1_pd(-32767.0), _CMP_LT_OQ),
                                    _mm256_cmp_pd(y, _mm256_set1_pd(32767.0), _CMP_GT_OQ));
  if (_mm256_movemask_pd(over) != 0) return false;
  const __m128i left = _mm256_cvttpd_epi32(_mm256_add_pd(y, silence));
  const __m128i back =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * (k - FLANGE_RIGHT_DELAY_FRAMES)));
  const __m128i frame =
      _mm_or_si128(_mm_and_si128(left, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(back, 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(s + 2 * k), frame);
  return true;
}

// flangeRun with four frames at a time wherever flangeFour can take them.
[[gnu::target("avx2"), gnu::noinline]] void flangeRunAvx2(uint16_t* s, uint32_t n, uint32_t first,
                                                          uint32_t count, Glide& glide) {
  double at[POSITION_RUN];
  flangePositions(at, count, glide);
  uint32_t j = 0;
  while (j < count) {
    if (count - j >= 4 && flangeFour(s, n, first + j, at + j)) {
      j += 4;
      continue;
    }
    flangeFrame(s, n, first + j, at[j]);
    ++j;
  }
}
#endif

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
    for (uint32_t run = begin; run < end; run += POSITION_RUN) {
#if QUENOR_X86
      if (hasAvx2()) {
        chorusRunAvx2(s, n, run, std::min(POSITION_RUN, end - run), glide);
        continue;
      }
#endif
      chorusRun(s, n, run, std::min(POSITION_RUN, end - run), glide);
    }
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
    for (uint32_t run = begin; run < end; run += POSITION_RUN) {
#if QUENOR_X86
      if (hasAvx2()) {
        flangeRunAvx2(s, n, run, std::min(POSITION_RUN, end - run), glide);
        continue;
      }
#endif
      flangeRun(s, n, run, std::min(POSITION_RUN, end - run), glide);
    }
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
