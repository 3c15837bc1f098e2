// The arithmetic every layer shares: the 16-bit fixed-point product, and conversions from
// floating point that are defined for every input. A double converted to an integer must be in
// range first (an exploding filter or an out-of-range value from a file can give anything, NaN
// and infinities included).
#pragma once

#include <cmath>
#include <cstdint>

namespace quenor {

// (a * b) >> 16 with both factors unsigned 16-bit and the product formed in 32 bits.
constexpr uint16_t mulHigh16(uint16_t a, uint16_t b) {
  return static_cast<uint16_t>((static_cast<uint32_t>(a) * b) >> 16);
}

// Truncation toward zero into 32 bits; values beyond the range give its nearer end, NaN gives 0.
inline int32_t truncToInt32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Truncation toward zero into unsigned 32 bits; negative values and NaN give 0, values beyond
// the range 4294967295.
inline uint32_t truncToUint32(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(v);
}

// A sample value computed in floating point and stored as a 16-bit value: truncated toward zero
// and kept to 16 bits as the engine has always done (values produced in range are unaffected).
// NaN is silence (32768); infinities give the nearer end of the 32-bit range before the wrap.
inline uint16_t wrapToU16(double v) {
  if (!(v == v)) return 32768;
  return static_cast<uint16_t>(static_cast<uint32_t>(truncToInt32(v)));
}

// A sample clamped to 0 ... 65535, NaN being silence.
inline uint16_t clampToU16(double v) {
  if (!(v == v)) return 32768;
  if (v < 0) return 0;
  if (v > 65535) return 65535;
  return static_cast<uint16_t>(v);
}

}  // namespace quenor
