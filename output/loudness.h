// Loudness targets: the sound is scaled to an integrated loudness (EBU R128, in LUFS) with a
// true-peak ceiling, in the 44.1 kHz internal form before the output conversion, so that 8-bit
// output keeps its resolution. The meter itself is the encoder program's (the codec libraries);
// the core only computes and applies the gain.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quenor {

class Renderer;

// The targets a user may ask for, in LUFS, and the ceiling every levelled sound stays under.
constexpr double MIN_LOUDNESS_LUFS = -60.0;
constexpr double MAX_LOUDNESS_LUFS = -5.0;
constexpr double TRUE_PEAK_CEILING_DBTP = -1.0;
// Encodes of a levelled lossy sound before its gain is settled; each lowers the gain by what the
// file passed the ceiling and a margin, so the second almost always keeps it.
constexpr int MAX_LOSSY_TRIES = 6;

// A sound's measure: integrated loudness in LUFS (of the whole sound as one block when it is
// shorter than the 400 ms block of the measure) and the true peak of its loudest channel in
// dBTP. Both are -infinity for silence.
struct Loudness {
  double integratedLufs;
  double truePeakDbtp;
};

// Measures a sound file (a WAV image, or any format the encoder writes).
class LoudnessMeter {
 public:
  virtual ~LoudnessMeter();
  // The measure, or none with error set to the reason.
  virtual std::optional<Loudness> measure(std::span<const uint8_t> soundFile,
                                          std::string& error) = 0;
};

// The file a lossy format makes of a WAV image (the format and quality the sound is written
// in), or none with error set to the reason.
using LossyEncode = std::function<std::optional<std::vector<uint8_t>>(
    std::span<const uint8_t> waveImage, std::string& error)>;

// What Make does before the output conversion when a target is set, and what came of it.
struct Levelling {
  double targetLufs = -16.0;
  LoudnessMeter* meter = nullptr;
  // Set for a lossy output (Vorbis, Opus, MP3): its coding moves the true peak, so the encoded
  // file itself is measured and the gain lowered until the file keeps the ceiling.
  LossyEncode encodeLossy;

  // Filled by the last levelLoudness.
  bool done = false;  // false: not measured (error says why), the sound left as it was
  std::string error;
  Loudness before{};           // the sound at the output's rate and channels, before the gain
  double gainDb = 0.0;         // the gain applied (0 for silence)
  double reachedLufs = 0.0;    // the loudness the output has with it
  bool heldByCeiling = false;  // the true-peak ceiling kept the sound below the target
};

// Scales the 44.1 kHz 16-bit sound of r in place so that, converted as convertOutput(r, rate,
// halvings, stereo, sixteenBit) converts it, it measures level.targetLufs, or less when its
// true peak would rise above TRUE_PEAK_CEILING_DBTP. The measures are taken of converted copies,
// so halvings and the mono mix are counted: one at 16 bits, and for 8-bit output a second of
// the 8-bit sound at that gain, whose rounding changes a quiet sound's loudness, to correct the
// gain. With level.encodeLossy the sound at that gain is encoded and the file measured; while
// its true peak is above the ceiling the gain is lowered by the excess (and a margin) and the
// file made again, up to MAX_LOSSY_TRIES times, and heldByCeiling tells that the target was not
// reached. Silence is left as it is. Fills level's results; false when the meter gave no measure
// or the encoder no file (the sound is then unchanged).
bool levelLoudness(Renderer& r, uint32_t rate, int halvings, bool stereo, bool sixteenBit,
                   Levelling& level);

// The gain in dB that takes a sound measured m to targetLufs under the ceiling (ceilingDbtp);
// heldByCeiling tells whether the ceiling decided. 0 for silence.
double levelGainDb(const Loudness& m, double targetLufs, double ceilingDbtp, bool& heldByCeiling);

}  // namespace quenor
