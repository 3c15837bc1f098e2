// The signal-to-noise ratio of a decoded sound against the sound it was made of, and the
// thresholds the compressed formats are held to.
#pragma once

#include <algorithm>
#include <cmath>

#include "codec/sound_codec.h"

namespace quenor::testing {

// Vorbis, Opus and MP3 at their default quality keep the power-up example at least this far
// above its coding noise, sample by sample with no delay allowed (measured: 20 ... 29 dB in the
// three output formats of the tests; the laser's fast sweep, the hardest example, 12 ... 17 dB).
constexpr double LOSSY_MIN_SNR_DB = 15.0;
// How far a decoded length may stray from the sound's: one codec frame at the coded rate (the
// libraries' decoders here give the exact length; the margin is the encoder's padding).
constexpr long VORBIS_PADDING_FRAMES = 0;
constexpr long OPUS_PADDING_FRAMES = 960;
constexpr long MP3_PADDING_FRAMES = 1152;

// 10 log10(signal energy / energy of the difference) over the frames both sounds have, sample
// by sample.
inline double snrDb(const codec::DecodedSound& reference, const codec::DecodedSound& decoded) {
  const std::size_t n = std::min(reference.samples.size(), decoded.samples.size());
  double signal = 0.0, noise = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double s = reference.samples[i];
    const double d = decoded.samples[i] - s;
    signal += s * s;
    noise += d * d;
  }
  if (noise == 0.0) return INFINITY;
  return 10.0 * std::log10(signal / noise);
}

}  // namespace quenor::testing
