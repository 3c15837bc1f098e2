/*
 * Answers questions about the sound formats from one constant table, searched row by row by enum
 * value, name or path ending, and from fixed rules per format. Nothing here changes state, so the
 * calls need no order.
 */
#include "output/sound_format.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace quenor {

namespace {

// A new enumerator needs its own row and a larger array size, or formatInfo describes it as the
// first row.
constexpr std::array<SoundFormatInfo, 6> FORMATS = {{
    {SoundFormat::Wav, "wav", ".wav", "Windows .WAV file (*.WAV)", -1, -1, false},
    {SoundFormat::Pcm, "pcm", ".pcm", "Raw PCM (*.PCM)", -1, -1, false},
    {SoundFormat::Vorbis, "ogg", ".ogg", "Ogg Vorbis (*.OGG)", 10, 5, true},
    {SoundFormat::Opus, "opus", ".opus", "Ogg Opus (*.OPUS)", 10, 3, true},
    {SoundFormat::Flac, "flac", ".flac", "FLAC (*.FLAC)", 8, 5, true},
    {SoundFormat::Mp3, "mp3", ".mp3", "MP3 (*.MP3)", 10, 6, true},
}};

}  // namespace

std::span<const SoundFormatInfo> soundFormats() { return FORMATS; }

const SoundFormatInfo& formatInfo(SoundFormat format) {
  for (const SoundFormatInfo& f : FORMATS)
    if (f.format == format) return f;
  return FORMATS[0];
}

std::optional<SoundFormat> soundFormatNamed(std::string_view name) {
  for (const SoundFormatInfo& f : FORMATS)
    if (f.name == name) return f.format;
  return std::nullopt;
}

std::optional<SoundFormat> soundFormatOfPath(std::string_view path) {
  // The extension includes its dot: "take.OGG" gives Vorbis, "takeogg" nothing.
  for (const SoundFormatInfo& f : FORMATS)
    if (endsWithIgnoringCase(path, f.extension)) return f.format;
  return std::nullopt;
}

bool isLossy(SoundFormat format) {
  return format == SoundFormat::Vorbis || format == SoundFormat::Opus || format == SoundFormat::Mp3;
}

bool beginsAsFormat(std::span<const uint8_t> file, SoundFormat format) {
  // The size test must come first: std::equal reads magic.size() bytes and would run past a
  // shorter or empty file.
  const auto begins = [&](std::string_view magic) {
    return file.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), file.begin(),
                      [](char m, uint8_t b) { return static_cast<uint8_t>(m) == b; });
  };
  switch (format) {
    case SoundFormat::Vorbis:
    // Both are Ogg streams, so a match does not tell Vorbis from Opus.
    case SoundFormat::Opus:
      return begins("OggS");
    case SoundFormat::Flac:
      return begins("fLaC");
    // For example FF FB passes, as FB & E0 is E0; FF 1F gives 0 and fails.
    case SoundFormat::Mp3:
      // An ID3v2 tag first, or a frame: eleven set sync bits.
      return begins("ID3") || (file.size() >= 2 && file[0] == 0xFF && (file[1] & 0xE0) == 0xE0);
    case SoundFormat::Wav:
    case SoundFormat::Pcm:
      break;
  }
  return false;
}

unsigned encodedRate(SoundFormat format, unsigned rate) {
  return format == SoundFormat::Opus ? 48000u : rate;
}

}  // namespace quenor
