// The codec libraries behind the compressed formats and the loudness meter: libsndfile writes
// and reads Ogg Vorbis, Ogg Opus, FLAC and MP3, libsamplerate takes a sound to Opus's 48000 Hz,
// libebur128 measures loudness (EBU R128). Only quenor-encode and the tests link this folder,
// so a program that writes WAV never loads these libraries. Everything works in memory: bytes
// in, bytes or values out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/loudness.h"
#include "output/sound_format.h"

namespace quenor::codec {

// A decoded sound: interleaved samples, full scale +-1.0.
struct DecodedSound {
  unsigned rate = 0;
  int channels = 0;
  std::vector<float> samples;
  std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Any sound file libsndfile reads (WAV, Ogg Vorbis, Ogg Opus, FLAC, MP3), held in memory.
std::optional<DecodedSound> decodeSound(std::span<const uint8_t> file, std::string& error);

// The samples of a PCM file as 16-bit values (an 8-bit sample u becomes (u - 128) x 256), for
// exact comparisons of lossless files.
std::optional<std::vector<int16_t>> decodeShorts(std::span<const uint8_t> file, std::string& error);

// The sound at another rate, by libsamplerate's best converter (the one the Opus encoder uses).
std::optional<DecodedSound> resampled(const DecodedSound& sound, unsigned rate, std::string& error);

// Encodes a WAV image (8- or 16-bit PCM, 1 or 2 channels) as a compressed format (not Wav or
// Pcm). quality: 0 ... formatInfo(format).maxQuality. FLAC keeps the samples and their width
// exactly; Opus is coded at 48000 Hz, resampled by libsamplerate's best converter. The file is
// decoded before it is returned: one that does not give back the input's channels and frames
// (Opus: the resampled frames) is refused (see decodesAs).
std::optional<std::vector<uint8_t>> encodeSound(std::span<const uint8_t> waveImage,
                                                SoundFormat format, int quality,
                                                std::string& error);

// Whether a file decodes, in full, to exactly `frames` frames of `channels` channels; else false
// with the reason ("the encoded file decodes to N frames, not M"). encodeSound checks each file
// it makes so: libsndfile 1.2 gives back exactly the frames its encoder took in every format
// (FLAC by its stream header, Vorbis by the last page's granule position, Opus by the granule
// position less the pre-skip, MP3 by the encoder delay and padding in the LAME header), so a
// file of any other length is damaged.
bool decodesAs(std::span<const uint8_t> file, int channels, std::size_t frames, std::string& error);

// Integrated loudness and true peak of a sound file. A sound shorter than the measure's 400 ms
// block is measured as one block of its own length (no gating). Sounds below 8000 Hz are
// refused.
std::optional<Loudness> measureLoudness(std::span<const uint8_t> file, std::string& error);
// The same of decoded samples.
std::optional<Loudness> measureLoudness(const DecodedSound& sound, std::string& error);

}  // namespace quenor::codec
