#include "codec/sound_codec.h"

#include <ebur128.h>
#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

#include "base/version.h"

namespace quenor::codec {

namespace {

// A file in memory for libsndfile's virtual I/O: read from `in`, or written to `out` (which
// grows as the encoder writes and seeks back to fill in its headers).
struct MemoryFile {
  std::span<const uint8_t> in;
  // When set, it decides everything: length, reads and writes go by this vector and `in` is
  // ignored. The vector belongs to the caller.
  std::vector<uint8_t>* out = nullptr;
  sf_count_t position = 0;

  // Asked afresh each time, since the vector grows during encoding.
  sf_count_t length() const {
    return out ? static_cast<sf_count_t>(out->size()) : static_cast<sf_count_t>(in.size());
  }
};

sf_count_t fileLength(void* user) { return static_cast<MemoryFile*>(user)->length(); }

// SEEK_SET needs no adjustment. A target before the start fails and leaves the position alone; one
// past the end is accepted, after which a read gives 0 bytes and a write fills the gap with zeros.
sf_count_t fileSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to += f->position;
  if (whence == SEEK_END) to += f->length();
  if (to < 0) return -1;
  f->position = to;
  return to;
}

// A short count marks the end: at position 96 of 100 bytes, a request for 16 copies 4 and the next
// one gets 0.
sf_count_t fileRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t length = f->length();
  if (f->position >= length || count <= 0) return 0;
  const sf_count_t n = std::min(count, length - f->position);
  const uint8_t* from = f->out ? f->out->data() : f->in.data();
  std::memcpy(ptr, from + f->position, static_cast<std::size_t>(n));
  f->position += n;
  return n;
}

// Grows the vector only when the write ends past it, so rewriting a header at the start of a
// 1000-byte file leaves it at 1000 bytes. A file opened on `in` takes nothing and returns 0.
sf_count_t fileWrite(const void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  if (!f->out || count <= 0) return 0;
  const auto end = static_cast<std::size_t>(f->position + count);
  if (f->out->size() < end) f->out->resize(end);
  std::memcpy(f->out->data() + f->position, ptr, static_cast<std::size_t>(count));
  f->position += count;
  return count;
}

sf_count_t fileTell(void* user) { return static_cast<MemoryFile*>(user)->position; }

SF_VIRTUAL_IO memoryIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = fileLength;
  io.seek = fileSeek;
  io.read = fileRead;
  io.write = fileWrite;
  io.tell = fileTell;
  return io;
}

// Lets every early return close its file. unique_ptr doesn't call it for a null handle, so a
// failed open needs no special case.
struct CloseFile {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
using SoundFile = std::unique_ptr<SNDFILE, CloseFile>;

SoundFile openForReading(MemoryFile& file, SF_INFO& info, std::string& error) {
  SF_VIRTUAL_IO io = memoryIo();
  info = SF_INFO{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!f) error = sf_strerror(nullptr);
  // An Opus file is decoded at the 48000 Hz it is coded at (as ffmpeg decodes it), not at the
  // rate nearest the source rate its header records.
  if (f && (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS) {
    int coded = 48000;
    if (sf_command(f, SFC_SET_ORIGINAL_SAMPLERATE, &coded, sizeof coded) == SF_TRUE)
      info.samplerate = coded;
  }
  return SoundFile(f);
}

// The library's compression setting (0.0 ... 1.0, 0 the best) for a quality on the format's
// own scale (higher the better).
double compressionFor(SoundFormat format, int quality) {
  switch (format) {
    case SoundFormat::Flac:
      return quality / 8.0;  // the library's 0 ... 1 is FLAC's level 0 ... 8
    case SoundFormat::Mp3:
      // V = 10 x c, but the MP3 encoder's scale stops just short of V 10: quality 0 is its
      // lowest step instead of a refusal.
      return std::min(1.0 - quality / 10.0, 0.9999);
    default:
      // Vorbis: quality step q is 1 - q/10; Opus: 6 + 250 x (1 - c) kbit/s a channel; MP3:
      // V = 10 x c.
      return 1.0 - quality / 10.0;
  }
}

int libraryFormat(SoundFormat format) {
  switch (format) {
    case SoundFormat::Vorbis:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFormat::Opus:
      return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case SoundFormat::Flac:
      // 16 bits for 8-bit sounds too: common players (SDL_mixer among them) play an 8-bit FLAC
      // as silence. Each 8-bit sample u is stored as (u - 128) x 256, still lossless.
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SoundFormat::Mp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    default:
      return 0;
  }
}

// Resamples interleaved frames by libsamplerate's best converter.
bool resample(const std::vector<float>& in, int channels, double ratio, std::vector<float>& out,
              std::string& error) {
  // Refused before the output is sized: a ratio the converter cannot take (more than 256 either
  // way) would otherwise ask for up to 48000 times the input first.
  if (!src_is_valid_ratio(ratio)) {
    error = "the rate ratio " + std::to_string(ratio) + " is beyond the resampler's 1/256 ... 256";
    return false;
  }
  const long inFrames = static_cast<long>(in.size() / channels);
  const long outFrames = static_cast<long>(std::ceil(inFrames * ratio)) + 1;
  out.assign(static_cast<std::size_t>(outFrames) * channels, 0.0f);
  SRC_DATA data{};
  data.data_in = in.data();
  data.input_frames = inFrames;
  data.data_out = out.data();
  data.output_frames = outFrames;
  data.src_ratio = ratio;
  data.end_of_input = 1;
  const int result = src_simple(&data, SRC_SINC_BEST_QUALITY, channels);
  if (result != 0) {
    error = src_strerror(result);
    return false;
  }
  out.resize(static_cast<std::size_t>(data.output_frames_gen) * channels);
  return true;
}

// The Ogg pages' CRC: polynomial 0x04C11DB7, not reflected, starting from 0, over the whole page
// with its CRC field zeroed.
uint32_t oggCrc(std::span<const uint8_t> bytes) {
  static const auto TABLE = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (uint8_t b : bytes) crc = (crc << 8) ^ TABLE[((crc >> 24) ^ b) & 0xFF];
  return crc;
}

// The library numbers an Ogg stream from the clock; the number is set here on every page (and
// each page's CRC made again), so that the same sound gives the same file. False when the bytes
// are not whole Ogg pages.
bool setOggSerial(std::vector<uint8_t>& file, uint32_t serial) {
  constexpr std::size_t HEADER = 27;  // up to the segment count
  std::size_t at = 0;
  while (at < file.size()) {
    if (file.size() - at < HEADER || std::memcmp(file.data() + at, "OggS", 4) != 0) return false;
    const std::size_t segments = file[at + 26];
    if (file.size() - at < HEADER + segments) return false;
    std::size_t body = 0;
    for (std::size_t k = 0; k < segments; ++k) body += file[at + HEADER + k];
    const std::size_t page = HEADER + segments + body;
    if (file.size() - at < page) return false;
    uint8_t* header = file.data() + at;
    for (int i = 0; i < 4; ++i) header[14 + i] = static_cast<uint8_t>(serial >> (8 * i));
    std::memset(header + 22, 0, 4);
    const uint32_t crc = oggCrc({header, page});
    for (int i = 0; i < 4; ++i) header[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    at += page;
  }
  return !file.empty();
}

// The smallest ID3v2.4 tag asset pipelines read from an MP3: "ID3", version 4.0, no flags, the
// size as four 7-bit bytes, then a TIT2 (title, when there is one) and a TSSE (the program)
// text frame, each UTF-8 (encoding byte 3) with a size of four 7-bit bytes.
std::vector<uint8_t> id3v2Tag(const std::string& title) {
  const auto putSize = [](std::vector<uint8_t>& to, std::size_t n) {
    for (int shift = 21; shift >= 0; shift -= 7)
      to.push_back(static_cast<uint8_t>((n >> shift) & 0x7F));
  };
  std::vector<uint8_t> frames;
  const auto frame = [&](const char* id, const std::string& text) {
    frames.insert(frames.end(), id, id + 4);
    putSize(frames, text.size() + 1);
    frames.push_back(0);
    frames.push_back(0);
    frames.push_back(3);
    frames.insert(frames.end(), text.begin(), text.end());
  };
  if (!title.empty()) frame("TIT2", title);
  frame("TSSE", programVersionName());
  std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, 0};
  putSize(tag, frames.size());
  tag.insert(tag.end(), frames.begin(), frames.end());
  return tag;
}

// The stream number of a sound's Ogg file: FNV-1a of the image, the format and the quality.
uint32_t oggSerialFor(std::span<const uint8_t> waveImage, SoundFormat format, int quality) {
  uint32_t h = 2166136261u;
  const auto mix = [&h](uint8_t b) { h = (h ^ b) * 16777619u; };
  for (uint8_t b : waveImage) mix(b);
  mix(static_cast<uint8_t>(format));
  mix(static_cast<uint8_t>(quality));
  return h;
}

}  // namespace

std::optional<DecodedSound> resampled(const DecodedSound& sound, unsigned rate,
                                      std::string& error) {
  // Both values are divisors below: channels of the sample count, the rate of the ratio.
  if (sound.channels < 1 || sound.rate == 0) {
    error = "the sound has no channels";
    return std::nullopt;
  }
  DecodedSound to{rate, sound.channels, {}};
  if (!resample(sound.samples, sound.channels, static_cast<double>(rate) / sound.rate, to.samples,
                error))
    return std::nullopt;
  return to;
}

std::optional<DecodedSound> decodeSound(std::span<const uint8_t> bytes, std::string& error) {
  MemoryFile file{bytes};
  SF_INFO info;
  SoundFile f = openForReading(file, info, error);
  if (!f) return std::nullopt;
  DecodedSound sound;
  sound.rate = static_cast<unsigned>(info.samplerate);
  sound.channels = info.channels;
  // The frame count of some formats (MP3) is an estimate: read until the decoder stops.
  std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
  for (;;) {
    const sf_count_t n = sf_readf_float(f.get(), block.data(), 4096);
    if (n <= 0) break;
    // The last block is usually short, so only its n frames are taken; the rest of block still
    // holds older samples.
    sound.samples.insert(sound.samples.end(), block.begin(), block.begin() + n * info.channels);
  }
  // The loop ends alike at the end of the sound and on a decoding error; only this check tells
  // them apart.
  if (sf_error(f.get()) != SF_ERR_NO_ERROR) {
    error = sf_strerror(f.get());
    return std::nullopt;
  }
  return sound;
}

std::optional<std::vector<int16_t>> decodeShorts(std::span<const uint8_t> bytes,
                                                 std::string& error) {
  MemoryFile file{bytes};
  SF_INFO info;
  SoundFile f = openForReading(file, info, error);
  if (!f) return std::nullopt;
  // The header's frame count is only a claim (a FLAC header can give 2^36 frames in a file of a
  // few bytes): the samples grow with the frames the decoder gives, from room for no more frames
  // than the file has bytes.
  const auto channels = static_cast<std::size_t>(info.channels);
  const uint64_t claimed = info.frames > 0 ? static_cast<uint64_t>(info.frames) : 0;
  std::vector<int16_t> samples;
  samples.reserve(static_cast<std::size_t>(std::min<uint64_t>(claimed, bytes.size())) * channels);
  constexpr sf_count_t BLOCK = 4096;  // frames
  std::vector<int16_t> block(static_cast<std::size_t>(BLOCK) * channels);
  uint64_t decoded = 0;
  for (sf_count_t n; (n = sf_readf_short(f.get(), block.data(), BLOCK)) > 0;) {
    samples.insert(samples.end(), block.begin(), block.begin() + n * info.channels);
    decoded += static_cast<uint64_t>(n);
  }
  if (sf_error(f.get()) != SF_ERR_NO_ERROR) {
    error = sf_strerror(f.get());
    return std::nullopt;
  }
  if (decoded != claimed) {
    error = "the file holds " + std::to_string(decoded) + " frames, not the " +
            std::to_string(claimed) + " its header gives";
    return std::nullopt;
  }
  return samples;
}

std::optional<std::vector<uint8_t>> encodeSound(std::span<const uint8_t> waveImage,
                                                SoundFormat format, int quality,
                                                std::string& error) {
  const SoundFormatInfo& about = formatInfo(format);
  if (!about.compressed) {
    error = std::string(about.name) + " is not made by the encoder";
    return std::nullopt;
  }
  if (quality < 0 || quality > about.maxQuality) {
    error = "quality " + std::to_string(quality) + " is outside 0 ... " +
            std::to_string(about.maxQuality);
    return std::nullopt;
  }
  MemoryFile source{waveImage};
  SF_INFO in;
  SoundFile reader = openForReading(source, in, error);
  if (!reader) return std::nullopt;
  const int subtype = in.format & SF_FORMAT_SUBMASK;
  if ((in.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV ||
      (subtype != SF_FORMAT_PCM_U8 && subtype != SF_FORMAT_PCM_16) || in.channels < 1 ||
      in.channels > 2) {
    error = "the sound is not an 8- or 16-bit WAV image of 1 or 2 channels";
    return std::nullopt;
  }

  if (in.frames <= 0) {
    error = "the sound has no samples";
    return std::nullopt;
  }
  const unsigned codedRate = encodedRate(format, static_cast<unsigned>(in.samplerate));
  if (codedRate != static_cast<unsigned>(in.samplerate) &&
      !src_is_valid_ratio(static_cast<double>(codedRate) / in.samplerate)) {
    error = "a sound at " + std::to_string(in.samplerate) + " Hz cannot be resampled to " +
            std::to_string(codedRate) + " Hz";
    return std::nullopt;
  }

  // MPEG audio has nine rates; the library's MP3 writer keeps its encoder's memory when it
  // refuses another at the open.
  static constexpr int MPEG_RATES[] = {8000,  11025, 12000, 16000, 22050,
                                       24000, 32000, 44100, 48000};
  if (format == SoundFormat::Mp3 && std::find(std::begin(MPEG_RATES), std::end(MPEG_RATES),
                                              in.samplerate) == std::end(MPEG_RATES)) {
    error = "MP3 has no rate of " + std::to_string(in.samplerate) + " Hz";
    return std::nullopt;
  }

  std::vector<uint8_t> encoded;
  MemoryFile target{{}, &encoded};
  SF_INFO out{};
  out.samplerate = static_cast<int>(codedRate);
  out.channels = in.channels;
  out.format = libraryFormat(format);
  SF_VIRTUAL_IO io = memoryIo();
  SoundFile writer(sf_open_virtual(&io, SFM_WRITE, &out, &target));
  if (!writer) {
    error = sf_strerror(nullptr);
    return std::nullopt;
  }
  // The title the image carries, and the program, in the file's own comments; an MP3 gets them
  // in an ID3v2 tag of its own below (the library writes an ID3v1 title only).
  const char* const given = sf_get_string(reader.get(), SF_STR_TITLE);
  const std::string title = given ? given : "";
  if (format != SoundFormat::Mp3) {
    if (!title.empty()) sf_set_string(writer.get(), SF_STR_TITLE, title.c_str());
    sf_set_string(writer.get(), SF_STR_SOFTWARE, programVersionName().c_str());
  }
  if (format == SoundFormat::Opus) {
    // The header's "input sample rate": the sound's own, which players may decode to.
    int original = in.samplerate;
    sf_command(writer.get(), SFC_SET_ORIGINAL_SAMPLERATE, &original, sizeof original);
  }
  if (format == SoundFormat::Mp3) {
    int mode = SF_BITRATE_MODE_VARIABLE;
    sf_command(writer.get(), SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  }
  double compression = compressionFor(format, quality);
  if (sf_command(writer.get(), SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression) !=
      SF_TRUE) {
    error = "the encoder refused quality " + std::to_string(quality);
    return std::nullopt;
  }

  const auto frames = static_cast<std::size_t>(in.frames);
  sf_count_t written = 0, expected = 0;
  if (format == SoundFormat::Flac) {
    // Lossless: the samples go across as integers, so FLAC holds the WAV's values exactly (an
    // 8-bit sample u is read, and stored, as (u - 128) x 256).
    std::vector<int16_t> samples(frames * in.channels);
    if (sf_readf_short(reader.get(), samples.data(), in.frames) != in.frames) {
      error = sf_strerror(reader.get());
      return std::nullopt;
    }
    expected = in.frames;
    written = sf_writef_short(writer.get(), samples.data(), in.frames);
  } else {
    std::vector<float> samples(frames * in.channels);
    if (sf_readf_float(reader.get(), samples.data(), in.frames) != in.frames) {
      error = sf_strerror(reader.get());
      return std::nullopt;
    }
    if (out.samplerate != in.samplerate) {
      std::vector<float> resampled;
      if (!resample(samples, in.channels, static_cast<double>(out.samplerate) / in.samplerate,
                    resampled, error))
        return std::nullopt;
      samples.swap(resampled);
      if (samples.empty()) {
        error = "the sound is shorter than one sample at " + std::to_string(out.samplerate) + " Hz";
        return std::nullopt;
      }
    }
    expected = static_cast<sf_count_t>(samples.size() / in.channels);
    written = sf_writef_float(writer.get(), samples.data(), expected);
  }
  if (written != expected || sf_error(writer.get()) != SF_ERR_NO_ERROR) {
    error = sf_strerror(writer.get());
    return std::nullopt;
  }
  const int closed = sf_close(writer.release());
  if (closed != 0) {
    error = sf_error_number(closed);
    return std::nullopt;
  }
  if ((format == SoundFormat::Vorbis || format == SoundFormat::Opus) &&
      !setOggSerial(encoded, oggSerialFor(waveImage, format, quality))) {
    error = "the encoder's Ogg pages could not be read";
    return std::nullopt;
  }
  if (format == SoundFormat::Mp3) {
    std::vector<uint8_t> tag = id3v2Tag(title);
    encoded.insert(encoded.begin(), tag.begin(), tag.end());
  }
  // The file as it will be written must give back what went in: every frame handed to the
  // encoder (for Opus, the resampled frames at 48000 Hz), in the sound's channels.
  if (!decodesAs(encoded, in.channels, static_cast<std::size_t>(expected), error))
    return std::nullopt;
  return encoded;
}

bool decodesAs(std::span<const uint8_t> file, int channels, std::size_t frames,
               std::string& error) {
  MemoryFile memory{file};
  SF_INFO info;
  std::string why;
  SoundFile f = openForReading(memory, info, why);
  if (!f) {
    error = "the encoded file does not decode: " + why;
    return false;
  }
  if (info.channels != channels) {
    error = "the encoded file decodes to " + std::to_string(info.channels) + " channels, not " +
            std::to_string(channels);
    return false;
  }
  // Decoded in full and counted (the header's count of some formats is an estimate); the
  // samples themselves are not kept.
  constexpr sf_count_t BLOCK = 4096;  // frames
  std::vector<float> block(static_cast<std::size_t>(BLOCK * info.channels));
  std::size_t decoded = 0;
  for (sf_count_t n; (n = sf_readf_float(f.get(), block.data(), BLOCK)) > 0;)
    decoded += static_cast<std::size_t>(n);
  if (sf_error(f.get()) != SF_ERR_NO_ERROR) {
    error = std::string("the encoded file does not decode: ") + sf_strerror(f.get());
    return false;
  }
  if (decoded != frames) {
    error = "the encoded file decodes to " + std::to_string(decoded) + " frames, not " +
            std::to_string(frames);
    return false;
  }
  return true;
}

std::optional<Loudness> measureLoudness(std::span<const uint8_t> file, std::string& error) {
  const auto sound = decodeSound(file, error);
  if (!sound) return std::nullopt;
  return measureLoudness(*sound, error);
}

std::optional<Loudness> measureLoudness(const DecodedSound& sound, std::string& error) {
  constexpr unsigned MIN_METER_RATE = 8000;  // Hz
  constexpr double SILENT = -std::numeric_limits<double>::infinity();
  const std::size_t frames = sound.frames();
  if (sound.channels < 1 || sound.rate == 0) {
    error = "the sound has no channels";
    return std::nullopt;
  }
  // The meter sizes its 400 ms buffer from the rate rounded down and its 100 ms block from the
  // rate rounded to nearest; at 16 and 17 Hz the first 400 ms overruns the buffer (a write past
  // the heap block). Below 8000 Hz, the lowest of the common file rates, the K-weighting's
  // 1682 Hz shelf is past half the rate anyway, so no rate below it is measured.
  if (sound.rate < MIN_METER_RATE) {
    error = "the loudness meter takes no rate below " + std::to_string(MIN_METER_RATE) +
            " Hz (the sound is at " + std::to_string(sound.rate) + " Hz)";
    return std::nullopt;
  }
  if (frames == 0) return Loudness{SILENT, SILENT};

  // A sound shorter than one 400 ms block is measured as a window of its own length: the
  // momentary measure keeps 400 ms of history, so that window holds the whole sound.
  const unsigned lengthMs = static_cast<unsigned>(frames * 1000 / sound.rate);
  const bool shortSound = lengthMs < 400;
  const int mode = EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_M;
  ebur128_state* state = ebur128_init(static_cast<unsigned>(sound.channels), sound.rate, mode);
  if (!state) {
    error = "the loudness meter could not start";
    return std::nullopt;
  }
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> owner(
      state, [](ebur128_state* s) { ebur128_destroy(&s); });
  if (ebur128_add_frames_float(state, sound.samples.data(), frames) != EBUR128_SUCCESS) {
    error = "the loudness meter could not take the sound";
    return std::nullopt;
  }

  Loudness result{SILENT, SILENT};
  double lufs = SILENT;
  const int measured = shortSound ? (lengthMs > 0 ? ebur128_loudness_window(state, lengthMs, &lufs)
                                                  : EBUR128_SUCCESS)
                                  : ebur128_loudness_global(state, &lufs);
  if (measured != EBUR128_SUCCESS) {
    error = "the loudness meter gave no value";
    return std::nullopt;
  }
  // The meter's silence is -HUGE_VAL; very quiet blocks below its absolute gate give the same.
  result.integratedLufs = std::isfinite(lufs) ? lufs : SILENT;
  double peak = 0.0;
  for (int c = 0; c < sound.channels; ++c) {
    double p = 0.0;
    if (ebur128_true_peak(state, static_cast<unsigned>(c), &p) != EBUR128_SUCCESS) {
      error = "the loudness meter gave no peak";
      return std::nullopt;
    }
    peak = std::max(peak, p);
  }
  result.truePeakDbtp = peak > 0.0 ? 20.0 * std::log10(peak) : SILENT;
  return result;
}

}  // namespace quenor::codec
