// The file formats a finished sound can be written in: the WaveImage itself (.wav), its sample
// data alone (.pcm), and the compressed formats that the encoder program makes of the image
// (Ogg Vorbis, Ogg Opus, FLAC, MP3). Names, extensions and quality scales live here, so the
// command line and the window offer the same set.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quenor {

enum class SoundFormat { Wav, Pcm, Vorbis, Opus, Flac, Mp3 };

// One format's description. The quality is the codec's own scale, higher always better:
// - Vorbis: the encoder's quality step 0 ... 10;
// - Opus: the bit rate, 6 + 25 x Q kbit/s a channel (6 ... 256);
// - FLAC: the compression level 0 ... 8 (the samples are the same at every level);
// - MP3: the variable bit rate step V = 10 - Q (V0 the best);
// WAV and raw PCM take none (maxQuality -1).
struct SoundFormatInfo {
  SoundFormat format;
  std::string_view name;       // --format NAME: "wav", "pcm", "ogg", "opus", "flac", "mp3"
  std::string_view extension;  // ".wav" ...
  std::string_view filter;     // the save dialog's filter text
  int maxQuality;              // 0 ... maxQuality; -1: no quality
  int defaultQuality;
  bool compressed;  // made by the encoder program
};

// Every format, WAV first: the save dialog's filters in this order.
std::span<const SoundFormatInfo> soundFormats();
const SoundFormatInfo& formatInfo(SoundFormat format);

// The format a --format NAME names (lower case only, as listed); none for any other name.
std::optional<SoundFormat> soundFormatNamed(std::string_view name);
// The format an output path's extension names (any case); none when it names none of them.
std::optional<SoundFormat> soundFormatOfPath(std::string_view path);

// Vorbis, Opus and MP3: formats whose coding changes the samples (and so their true peak).
bool isLossy(SoundFormat format);

// Whether a compressed file begins as its format's files do: "OggS" (Vorbis and Opus), "fLaC",
// and for MP3 an ID3v2 tag or an MPEG frame's sync. What an encoder program hands back is
// checked so before it replaces a file; WAV and raw PCM are never handed back.
bool beginsAsFormat(std::span<const uint8_t> file, SoundFormat format);

// The encoder's sample rate for a sound of `rate` Hz: Opus codes 48000 Hz only, every other
// format keeps the sound's rate.
unsigned encodedRate(SoundFormat format, unsigned rate);

}  // namespace quenor
