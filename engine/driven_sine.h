// The driven filter's shaping: the sample clampToU16(sin(s x pi/2) x 32767 + 32768), where s is
// the filter's mix. The library sine costs far more than the 16-bit sample needs: a polynomial
// decides the sample wherever its value lies clearly inside one integer step, and the library
// sine decides it, exactly as before, only near a step's edge (about 2 in 10^6 frames) and for
// mixes beyond +-1024 (a filter that has run away) or not finite.
//
// Why the two agree. Let y = sin(s x pi/2) x 32767 + 32768 as the library path computes it and
// v the same expression with the polynomial's value. For |s| <= 1024:
//   - the polynomial is the Taylor series of sin(t x pi/2) to t^15 on |t| <= 1, after an exact
//     reduction of s by whole periods and the exact fold 2 - t: its error is at most
//     (pi/2)^17 / 17! < 6.1e-12, plus under 1e-14 for the rounding of its coefficients and of
//     its evaluation (POLYNOMIAL_ERROR);
//   - the library path rounds s x pi/2 (pi/2 itself is off by at most 2^-53, the product by a
//     half unit): its angle is off by at most |s| x 2.58 x 2^-53 <= 2.94e-13, and its sine by
//     at most one unit in the last place, 2^-52;
//   - x 32767 and + 32768 round each path twice by at most 2^-38 each.
// So |v - y| <= 32767 x (6.11e-12 + 2.94e-13 + 2.3e-16) + 4 x 2^-38 < 2.2e-7. A v whose distance
// from the nearest integer exceeds EDGE_MARGIN = 1e-6 has y in the same step, and truncation
// gives both the same sample. tests/engine/driven_sine_test.cpp checks the polynomial's error
// densely over the whole range and the sample at every step's edge.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/arith.h"

namespace quenor {

namespace drivensine {

// Beyond this mix the library sine decides: the error of the library's rounded angle grows
// with |s| (a mix this large only comes from a filter running away).
constexpr double FAST_LIMIT = 1024.0;
// The largest distance of the polynomial from sin(t x pi/2) on |t| <= 1, with its rounding.
constexpr double POLYNOMIAL_ERROR = 6.2e-12;
// Samples closer than this to an integer step go through the library sine.
constexpr double EDGE_MARGIN = 1e-6;

constexpr double ROUNDER = 6755399441055744.0;

// (-1)^k (pi/2)^(2k+1) / (2k+1)!, k = 0 ... 7.
constexpr double C1 = 1.5707963267948966;
constexpr double C3 = -0.6459640975062463;
constexpr double C5 = 0.07969262624616705;
constexpr double C7 = -0.004681754135318688;
constexpr double C9 = 0.00016044118478735983;
constexpr double C11 = -3.598843235212085e-06;
constexpr double C13 = 5.692172921967927e-08;
constexpr double C15 = -6.688035109811468e-10;

// sin(s x pi/2) for |s| <= FAST_LIMIT, within POLYNOMIAL_ERROR.
inline double sineOfQuarterTurns(double s) {
  // s - 4 round(s / 4) is exact (both terms are multiples of s's last place and the result is
  // no larger than s), so t lies in -2 ... 2 with sin(t x pi/2) = sin(s x pi/2).
  // Adding and taking away 1.5 x 2^52 rounds s / 4 to the nearest whole number (|s / 4| <= 256).
  const double turns = (s * 0.25 + ROUNDER) - ROUNDER;
  double t = s - 4.0 * turns;
  // sin((2 - t) x pi/2) = sin(t x pi/2); 2 - t and -2 - t are exact for 1 < |t| <= 2.
  if (t > 1.0) t = 2.0 - t;
  if (t < -1.0) t = -2.0 - t;
  const double u = t * t;
  double p = C15;
  p = p * u + C13;
  p = p * u + C11;
  p = p * u + C9;
  p = p * u + C7;
  p = p * u + C5;
  p = p * u + C3;
  p = p * u + C1;
  return p * t;
}

// The library path, as the filter always computed it.
inline uint16_t exactSample(double s) {
  return clampToU16(std::sin(s * 1.5707963267948966) * 32767 + 32768);
}

}  // namespace drivensine

// clampToU16(sin(s x pi/2) x 32767 + 32768) for any s, bit for bit: NaN and infinities give
// 32768 as the library sine's NaN does.
inline uint16_t drivenSample(double s) {
  if (std::fabs(s) <= drivensine::FAST_LIMIT) {
    const double v = drivensine::sineOfQuarterTurns(s) * 32767 + 32768;
    // v lies in 1 - 1e-7 ... 65535 + 1e-7: truncation is the floor, and the edge test sends
    // anything near 0 or 65535 to the library path too.
    const int32_t whole = static_cast<int32_t>(v);
    const double fraction = v - whole;
    if (fraction > drivensine::EDGE_MARGIN && fraction < 1.0 - drivensine::EDGE_MARGIN)
      return static_cast<uint16_t>(whole);
  }
  return drivensine::exactSample(s);
}

}  // namespace quenor
