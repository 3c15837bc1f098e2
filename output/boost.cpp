#include "output/boost.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/arith.h"
#include "engine/renderer.h"
#include "output/pass_progress.h"
#include "output/vector_units.h"

namespace quenor {

namespace {

constexpr double BOOST_DRIVE = 1.5;
constexpr double BOOST_OUTPUT_SCALE = 32767.0;
constexpr double TARGET_PEAK = 32512.0;
constexpr double MINIMUM_GAIN = 1.1;

// The boost curve for every one of the 65536 sample values, built once on first use: the same
// double-precision expression per value as a sample-by-sample pass, for a lookup per sample
// instead of a sine.
struct BoostCurve {
  uint16_t out[65536];
  BoostCurve() {
    for (uint32_t s = 0; s < 65536; ++s) {
      const double x = static_cast<double>(s) - 32768.0;
      // pi / 32767 radians per unit of input, evaluated left to right as x * 1.5 * pi / 32767
      // (folding pi / 32767 into one constant would round differently).
      const double angle = x * BOOST_DRIVE * std::numbers::pi / 32767.0;
      out[s] = wrapToU16(BOOST_OUTPUT_SCALE * std::sin(angle) + 32768.0);
    }
  }
};

const BoostCurve& boostCurve() {
  static const BoostCurve curve;
  return curve;
}

// trunc((s - 32768) gain + 32768) held to 0 ... 65535, as clampToU16 (never NaN here: gain is
// finite). Written as a clamp then a truncation so that the loop vectorises.
inline void scaleLoop(uint16_t* s, uint32_t begin, uint32_t end, double gain) {
  for (uint32_t i = begin; i < end; ++i) {
    double scaled = (static_cast<double>(s[i]) - 32768.0) * gain + 32768.0;
    scaled = scaled < 0.0 ? 0.0 : scaled;
    scaled = scaled > 65535.0 ? 65535.0 : scaled;
    s[i] = static_cast<uint16_t>(static_cast<int32_t>(scaled));
  }
}

inline void rangeLoop(const uint16_t* s, uint32_t n, uint16_t& lo, uint16_t& hi) {
  uint16_t l = 65535, h = 0;
  for (uint32_t i = 0; i < n; ++i) {
    l = s[i] < l ? s[i] : l;
    h = s[i] > h ? s[i] : h;
  }
  lo = l, hi = h;
}

#if QUENOR_X86
// The loops again for processors with AVX2, four doubles (sixteen samples) to a vector instead
// of two (eight): each operation is the same IEEE operation on each value, so the samples are the
// same bit for bit (no fused multiply-add: AVX2 alone has none, and contraction is off).
// Written with the vector operations themselves: compiled from scaleLoop, the two comparisons
// became masks narrowed to 16 bits and blended, three times the instructions. max(x, 0) and
// min(x, 65535) are the clamp exactly for every value the scaling gives (never NaN; -0 and 0
// both truncate to 0), and the truncated values, 0 ... 65535, pack to 16 bits unchanged.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i scaleFour(__m128i samples,
                                                                     __m256d gain) {
  const __m256d silence = _mm256_set1_pd(32768.0);
  __m256d x = _mm256_cvtepi32_pd(samples);
  x = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(x, silence), gain), silence);
  x = _mm256_min_pd(_mm256_max_pd(x, _mm256_setzero_pd()), _mm256_set1_pd(65535.0));
  return _mm256_cvttpd_epi32(x);
}
[[gnu::target("avx2")]] void scaleLoopAvx2(uint16_t* s, uint32_t begin, uint32_t end, double gain) {
  const __m256d g = _mm256_set1_pd(gain);
  uint32_t i = begin;
  for (; end - i >= 8; i += 8) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m256i wide = _mm256_cvtepu16_epi32(in);
    const __m128i a = scaleFour(_mm256_castsi256_si128(wide), g);
    const __m128i b = scaleFour(_mm256_extracti128_si256(wide, 1), g);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i), _mm_packus_epi32(a, b));
  }
  scaleLoop(s, i, end, gain);
}
[[gnu::target("avx2")]] void rangeLoopAvx2(const uint16_t* s, uint32_t n, uint16_t& lo,
                                           uint16_t& hi) {
  rangeLoop(s, n, lo, hi);
}

#endif

void scaleAroundSilence(uint16_t* s, uint32_t begin, uint32_t end, double gain) {
#if QUENOR_X86
  if (hasAvx2()) return scaleLoopAvx2(s, begin, end, gain);
#endif
  scaleLoop(s, begin, end, gain);
}

}  // namespace

void boostOutput(Renderer& r) {
  uint16_t* s = r.samples();
  const uint32_t n = r.sampleCount;
  PassProgress progress("Boosting output", n / 50, 2);
  const uint16_t* curve = boostCurve().out;
  progress.forEachBlock(0, n, [s, curve](uint32_t begin, uint32_t end) {
    for (uint32_t i = begin; i < end; ++i) s[i] = curve[s[i]];
  });
}

void optimizeAmplitude(Renderer& r) {
  uint16_t* s = r.samples();
  const uint32_t n = r.sampleCount;
  PassProgress progress("Optimizing amplitude", n / 10, 10);

  uint16_t lo = 65535;
  uint16_t hi = 0;
#if QUENOR_X86
  if (hasAvx2())
    rangeLoopAvx2(s, n, lo, hi);
  else
#endif
    rangeLoop(s, n, lo, hi);
  // Distances from silence, modulo 65536: a sound lying wholly on one side of 32768 measures
  // at least 32769 on the other side and so never qualifies. Below silence the distance is taken
  // from 32767, so the lowest value ends up about 32512 + gain below 32768.
  const uint16_t below = static_cast<uint16_t>(32767u - lo);
  const uint16_t above = static_cast<uint16_t>(hi - 32768u);
  const uint16_t peak = below > above ? below : above;
  if (peak == 0) return;
  const double gain = TARGET_PEAK / peak;
  if (gain < MINIMUM_GAIN) return;

  // Only with a peak below 127 under silence can the lowest values fall below 0; they are held
  // at 0 rather than wrapped to the top of the range.
  progress.forEachBlock(
      0, n, [s, gain](uint32_t begin, uint32_t end) { scaleAroundSilence(s, begin, end, gain); });
}

}  // namespace quenor
