// libFuzzer target: quenor-encode's input, through the functions the program calls on it. The
// first byte chooses the format (bits 0-1: ogg, opus, flac, mp3) and the quality (the byte / 4,
// taken modulo the format's scale); the rest is what arrives on the program's standard input,
// encoded as the image to encode and measured as the file for --measure.
//
// Checked beyond "no crash": every refusal has its reason; what the encoder makes decodes, with
// the input's channels and frames (Opus: the converter's frames at 48000 Hz), and a
// FLAC file to the input's samples exactly.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "codec/sound_codec.h"
#include "output/sound_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quenor;
  if (size < 1) return 0;
  static constexpr SoundFormat FORMATS[] = {SoundFormat::Vorbis, SoundFormat::Opus,
                                            SoundFormat::Flac, SoundFormat::Mp3};
  const SoundFormat format = FORMATS[data[0] & 3];
  const int quality = (data[0] >> 2) % (formatInfo(format).maxQuality + 1);
  const std::span<const uint8_t> input(data + 1, size - 1);

  std::string error;
  const auto encoded = codec::encodeSound(input, format, quality, error);
  if (!encoded) {
    if (error.empty()) __builtin_trap();
  } else {
    const auto source = codec::decodeSound(input, error);
    const auto back = codec::decodeSound(*encoded, error);
    if (!source || !back || back->channels != source->channels) __builtin_trap();
    std::size_t frames = source->frames();
    if (back->rate != source->rate) {
      const auto coded = codec::resampled(*source, back->rate, error);
      if (!coded) __builtin_trap();
      frames = coded->frames();
    }
    if (back->frames() != frames) __builtin_trap();
    if (format == SoundFormat::Flac &&
        codec::decodeShorts(*encoded, error) != codec::decodeShorts(input, error))
      __builtin_trap();
  }

  error.clear();
  if (!codec::measureLoudness(input, error) && error.empty()) __builtin_trap();
  return 0;
}
