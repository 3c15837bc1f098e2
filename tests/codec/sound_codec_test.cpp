// The codec library on the images Make produces: FLAC keeps every sample, the lossy formats
// keep rate, channels and length and sound like the WAV, and the meter reads known signals.
#include "codec/sound_codec.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/byte_io.h"
#include "base/ids.h"
#include "base/wave_format.h"
#include "output/conversion.h"
#include "patch/synth.h"
#include "tests/codec/snr.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_sink.h"

namespace quenor {
namespace {

// The WAV image of an example preset made as the window makes it, in one output format.
std::vector<uint8_t> presetImage(const std::string& name, int16_t rate, bool stereo,
                                 bool sixteenBit) {
  testing::RecordingSink sink;
  auto buffer = std::make_unique<SampleBuffer>();
  Synth synth(buffer->bytes());
  synth.patch.outputRate = rate;
  synth.patch.stereo = stereo ? 1 : 0;
  synth.patch.sixteenBit = sixteenBit ? 1 : 0;
  if (!synth.loadPreset(std::string(QUENOR_SOURCE_DIR) + "/presets/" + name + ".syn")) return {};
  const Renderer& r = synth.renderer;
  return {r.imageBase, r.imageBase + r.imageSize()};
}

// A WAV image of a 997 Hz sine of the given peak in every channel, 16-bit.
std::vector<uint8_t> sineImage(unsigned rate, int channels, double seconds, double peak) {
  const auto frames = static_cast<uint32_t>(rate * seconds);
  std::vector<uint8_t> image(WAVE_HEADER_BYTES + frames * 2u * channels);
  writeWaveHeader(image.data(), pcmFormat(rate, static_cast<int16_t>(channels), 16),
                  frames * 2u * channels);
  for (uint32_t i = 0; i < frames; ++i) {
    const double v = peak * 32767.0 * std::sin(2.0 * std::numbers::pi * 997.0 * i / rate);
    for (int c = 0; c < channels; ++c)
      putU16(image.data() + WAVE_HEADER_BYTES + 2 * (i * channels + c),
             static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
  }
  return image;
}

struct OutputCase {
  int16_t rate;
  bool stereo;
  bool sixteenBit;
};
const OutputCase OUTPUTS[] = {
    {rate::HZ_22050, true, false},  // the default: 22050 Hz stereo 8-bit
    {rate::HZ_44100, false, true},  // 44100 Hz mono 16-bit
    {rate::HZ_11025, true, true},   // 11025 Hz stereo 16-bit
};

TEST(SoundCodec, FlacHoldsEveryWavSampleAtEveryWidth) {
  for (const OutputCase& o : OUTPUTS) {
    SCOPED_TRACE(o.rate);
    const auto wav = presetImage("explosion", o.rate, o.stereo, o.sixteenBit);
    ASSERT_FALSE(wav.empty());
    std::string error;
    const auto flac = codec::encodeSound(wav, SoundFormat::Flac, 5, error);
    ASSERT_TRUE(flac) << error;
    EXPECT_EQ(std::string(flac->begin(), flac->begin() + 4), "fLaC");
    const auto fromWav = codec::decodeShorts(wav, error);
    const auto fromFlac = codec::decodeShorts(*flac, error);
    ASSERT_TRUE(fromWav && fromFlac) << error;
    EXPECT_EQ(*fromFlac, *fromWav);
    const auto decoded = codec::decodeSound(*flac, error);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rate, outputFormatFor(o.rate).rate);
    EXPECT_EQ(decoded->channels, o.stereo ? 2 : 1);
    // Every level gives the same samples; 0 writes the largest file.
    const auto fast = codec::encodeSound(wav, SoundFormat::Flac, 0, error);
    ASSERT_TRUE(fast);
    EXPECT_EQ(*codec::decodeShorts(*fast, error), *fromWav);
    EXPECT_GE(fast->size(), flac->size());
  }
}

// The lossy formats at their default quality: the decoded sound has the rate the format codes
// (Opus 48000 Hz), the WAV's channels, its length to within the codec's padding, and a
// signal-to-noise ratio against the WAV (Opus: the WAV taken to 48000 Hz by the same converter)
// above the threshold of each format.
TEST(SoundCodec, LossyFormatsKeepRateChannelsLengthAndSound) {
  struct Row {
    SoundFormat format;
    double minSnrDb;
    long paddingFrames;  // at the coded rate
  };
  const Row rows[] = {
      {SoundFormat::Vorbis, testing::LOSSY_MIN_SNR_DB, testing::VORBIS_PADDING_FRAMES},
      {SoundFormat::Opus, testing::LOSSY_MIN_SNR_DB, testing::OPUS_PADDING_FRAMES},
      {SoundFormat::Mp3, testing::LOSSY_MIN_SNR_DB, testing::MP3_PADDING_FRAMES},
  };
  for (const OutputCase& o : OUTPUTS) {
    const auto wav = presetImage("powerup", o.rate, o.stereo, o.sixteenBit);
    ASSERT_FALSE(wav.empty());
    std::string error;
    const auto reference = codec::decodeSound(wav, error);
    ASSERT_TRUE(reference) << error;
    for (const Row& row : rows) {
      const SoundFormatInfo& info = formatInfo(row.format);
      SCOPED_TRACE(std::string(info.name) + " at " + std::to_string(reference->rate) +
                   (o.stereo ? " stereo " : " mono ") + (o.sixteenBit ? "16" : "8"));
      const auto file = codec::encodeSound(wav, row.format, info.defaultQuality, error);
      ASSERT_TRUE(file) << error;
      const auto decoded = codec::decodeSound(*file, error);
      ASSERT_TRUE(decoded) << error;
      const unsigned rate = encodedRate(row.format, reference->rate);
      EXPECT_EQ(decoded->rate, rate);
      EXPECT_EQ(decoded->channels, reference->channels);
      auto expected = *reference;
      if (rate != reference->rate) expected = *codec::resampled(*reference, rate, error);
      const long frames = static_cast<long>(expected.frames());
      EXPECT_NEAR(static_cast<long>(decoded->frames()), frames, row.paddingFrames);
      const double snr = testing::snrDb(expected, *decoded);
      RecordProperty(std::string(info.name) + "_" + std::to_string(reference->rate) + "_snr",
                     std::to_string(snr));
      EXPECT_GT(snr, row.minSnrDb);
    }
  }
}

// FLAC is 16 bits for 8-bit output too (players such as SDL_mixer play an 8-bit FLAC as
// silence): each 8-bit sample u is stored as (u - 128) x 256, so the file decodes to the same
// 8-bit WAV.
TEST(SoundCodec, FlacIsSixteenBitsForEveryWav) {
  for (const bool sixteenBit : {false, true}) {
    SCOPED_TRACE(sixteenBit ? "16-bit" : "8-bit");
    const auto wav = presetImage("explosion", rate::HZ_22050, false, sixteenBit);
    ASSERT_FALSE(wav.empty());
    std::string error;
    const auto flac = codec::encodeSound(wav, SoundFormat::Flac, 5, error);
    ASSERT_TRUE(flac && flac->size() > 22) << error;
    // "fLaC", the block header, then STREAMINFO: block sizes (4 bytes), frame sizes (6), the
    // rate (20 bits), channels - 1 (3 bits), bits per sample - 1 (5 bits).
    const int bits = ((((*flac)[20] & 1) << 4) | ((*flac)[21] >> 4)) + 1;
    EXPECT_EQ(bits, 16);
    const auto samples = codec::decodeShorts(*flac, error);
    ASSERT_TRUE(samples) << error;
    ASSERT_EQ(samples->size(), (wav.size() - WAVE_HEADER_BYTES) / (sixteenBit ? 2 : 1));
    if (sixteenBit) continue;
    for (std::size_t i = 0; i < samples->size(); ++i) {
      const int16_t v = (*samples)[i];
      ASSERT_EQ(v % 256, 0) << i;
      ASSERT_EQ(static_cast<uint8_t>(v / 256 + 128), wav[WAVE_HEADER_BYTES + i]) << i;
    }
  }
}

// FLAC's quality is the encoder's level 0 ... 8. The level is stored nowhere, but its block
// size is: levels 0 ... 2 code blocks of 1152 samples, 3 ... 8 blocks of 4096 (STREAMINFO's
// largest block size, bytes 10 and 11). Quality 3 read as any lower level shows as 1152.
TEST(SoundCodec, FlacQualityIsTheEncodersLevel) {
  const auto wav = presetImage("explosion", rate::HZ_22050, false, true);
  ASSERT_FALSE(wav.empty());
  struct Case {
    int quality;
    int blockSize;
  };
  for (const Case& c : {Case{0, 1152}, Case{2, 1152}, Case{3, 4096}, Case{8, 4096}}) {
    SCOPED_TRACE(c.quality);
    std::string error;
    const auto flac = codec::encodeSound(wav, SoundFormat::Flac, c.quality, error);
    ASSERT_TRUE(flac && flac->size() > 22) << error;
    EXPECT_EQ(((*flac)[10] << 8) | (*flac)[11], c.blockSize);
  }
}

// Opus's 48000 Hz from each output rate: the length scales with the rate, and a sine stays the
// same sine (against one computed at 48000 Hz) far above the converter's noise.
TEST(SoundCodec, ResamplingKeepsTheLengthAndTheSine) {
  // Measured: 61, 70 and 83 dB from 11025, 22050 and 44100 Hz; a zero-order hold gives ~20.
  constexpr double RESAMPLED_MIN_SNR_DB = 50.0;
  const auto sine = [](unsigned rate) {
    codec::DecodedSound s{rate, 1, {}};
    for (unsigned i = 0; i < rate; ++i)
      s.samples.push_back(
          static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 997.0 * i / rate)));
    return s;
  };
  const codec::DecodedSound expected = sine(48000);
  for (const unsigned rate : {11025u, 22050u, 44100u}) {
    SCOPED_TRACE(rate);
    std::string error;
    const auto to = codec::resampled(sine(rate), 48000, error);
    ASSERT_TRUE(to) << error;
    EXPECT_EQ(to->rate, 48000u);
    EXPECT_EQ(to->frames(), 48000u);
    EXPECT_GT(testing::snrDb(expected, *to), RESAMPLED_MIN_SNR_DB);
  }
}

// The codecs' rate settings as documented: Opus codes 6 + 25 x Q kbit/s a channel (its default
// Q 3: 81 kbit/s), and MP3 is of variable bit rate (LAME's "Xing" header; a constant rate
// writes "Info").
TEST(SoundCodec, OpusCodesItsBitRateAndMp3AVariableOne) {
  // 4 s of full-band noise, mono 44100 Hz 16-bit: the encoder spends the whole rate on it.
  const unsigned frames = 4 * 44100;
  std::vector<uint8_t> wav(WAVE_HEADER_BYTES + 2 * frames);
  writeWaveHeader(wav.data(), pcmFormat(44100, 1, 16), 2 * frames);
  uint32_t seed = 1;
  for (unsigned i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    putU16(wav.data() + WAVE_HEADER_BYTES + 2 * i, static_cast<uint16_t>((seed >> 16) / 4));
  }
  const SoundFormatInfo& opus = formatInfo(SoundFormat::Opus);
  EXPECT_EQ(opus.defaultQuality, 3);
  for (const int quality : {opus.defaultQuality, 8}) {
    SCOPED_TRACE(quality);
    std::string error;
    const auto file = codec::encodeSound(wav, SoundFormat::Opus, quality, error);
    ASSERT_TRUE(file) << error;
    const double kbits = file->size() * 8.0 / 4.0 / 1000.0;
    EXPECT_NEAR(kbits, 6.0 + 25.0 * quality, 0.15 * (6.0 + 25.0 * quality));
  }
  std::string error;
  const auto mp3 = codec::encodeSound(wav, SoundFormat::Mp3, 6, error);
  ASSERT_TRUE(mp3) << error;
  const std::string head(mp3->begin(), mp3->begin() + std::min<std::size_t>(mp3->size(), 4096));
  EXPECT_NE(head.find("Xing"), std::string::npos);
}

// A WAV image of `frames` frames of a 440 Hz sine at half scale in every channel, 8- or 16-bit.
std::vector<uint8_t> toneImage(unsigned rate, int channels, int bits, uint32_t frames) {
  const uint32_t bytes = frames * channels * (bits / 8);
  std::vector<uint8_t> image(WAVE_HEADER_BYTES + bytes);
  writeWaveHeader(image.data(),
                  pcmFormat(rate, static_cast<int16_t>(channels), static_cast<int16_t>(bits)),
                  bytes);
  uint8_t* at = image.data() + WAVE_HEADER_BYTES;
  for (uint32_t i = 0; i < frames; ++i) {
    const double v = 0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * i / rate);
    for (int c = 0; c < channels; ++c) {
      if (bits == 8) {
        *at++ = static_cast<uint8_t>(128 + std::lround(v * 127.0));
      } else {
        putU16(at, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
        at += 2;
      }
    }
  }
  return image;
}

// Every file decodes to exactly the frames the encoder took, in every format, at every output
// rate, width and channel count, down to a single frame: the input's frames for FLAC, Ogg Vorbis
// and MP3 (the encoder delay and padding are not heard), the converter's frames at 48000 Hz for
// Opus; at the default quality and at the ends of the scale. encodeSound refuses any file that
// does not (checked by decodesAs).
TEST(SoundCodec, EveryFileDecodesToTheFramesTheEncoderTook) {
  const SoundFormat formats[] = {SoundFormat::Flac, SoundFormat::Vorbis, SoundFormat::Opus,
                                 SoundFormat::Mp3};
  // 1 ... 3 frames, past one MP3 granule (576) and frame (1152), one Vorbis long block, 0.28 s
  // at 44100 Hz, and over a second at 11025 Hz.
  const uint32_t lengths[] = {1, 2, 3, 100, 577, 1153, 2049, 12345};
  for (const unsigned rate : {11025u, 22050u, 44100u}) {
    for (const int channels : {1, 2}) {
      for (const int bits : {8, 16}) {
        for (const uint32_t frames : lengths) {
          const auto wav = toneImage(rate, channels, bits, frames);
          std::string error;
          const auto source = codec::decodeSound(wav, error);
          ASSERT_TRUE(source) << error;
          for (const SoundFormat format : formats) {
            const SoundFormatInfo& info = formatInfo(format);
            SCOPED_TRACE(std::string(info.name) + " " + std::to_string(rate) + " Hz " +
                         std::to_string(channels) + " ch " + std::to_string(bits) + "-bit " +
                         std::to_string(frames) + " frames");
            std::size_t expected = frames;
            if (format == SoundFormat::Opus)
              expected = codec::resampled(*source, 48000, error)->frames();
            // The default quality everywhere; the ends of the scale on the stereo 16-bit rows.
            std::vector<int> qualities = {info.defaultQuality};
            if (channels == 2 && bits == 16)
              qualities.insert(qualities.end(), {0, info.maxQuality});
            for (const int quality : qualities) {
              SCOPED_TRACE("quality " + std::to_string(quality));
              const auto file = codec::encodeSound(wav, format, quality, error);
              ASSERT_TRUE(file) << error;
              const auto back = codec::decodeSound(*file, error);
              ASSERT_TRUE(back) << error;
              EXPECT_EQ(back->channels, channels);
              EXPECT_EQ(back->frames(), expected);
            }
          }
        }
      }
    }
  }
}

// The check behind every encoded file: a file of another length or channel count, or one that
// does not decode, is refused with the reason.
TEST(SoundCodec, AFileOfAnotherLengthIsRefusedWithTheReason) {
  const auto wav = toneImage(22050, 2, 16, 1000);
  std::string error;
  const auto vorbis = codec::encodeSound(wav, SoundFormat::Vorbis, 5, error);
  const auto mp3 = codec::encodeSound(wav, SoundFormat::Mp3, 6, error);
  ASSERT_TRUE(vorbis && mp3) << error;
  struct Case {
    const std::vector<uint8_t>* file;
    int channels;
    std::size_t frames;
    const char* reason;  // empty: accepted
  };
  const Case cases[] = {
      {&*vorbis, 2, 1000, ""},
      {&*mp3, 2, 1000, ""},
      {&*vorbis, 2, 1001, "the encoded file decodes to 1000 frames, not 1001"},
      {&*mp3, 2, 999, "the encoded file decodes to 1000 frames, not 999"},
      {&*vorbis, 1, 1000, "the encoded file decodes to 2 channels, not 1"},
      {&wav, 2, 1000, ""},  // a WAV decodes too: the check reads any format
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    error.clear();
    EXPECT_EQ(codec::decodesAs(*c.file, c.channels, c.frames, error), *c.reason == 0);
    EXPECT_EQ(error, c.reason);
  }
  const std::vector<uint8_t> noise(4096, 0x5A);
  EXPECT_FALSE(codec::decodesAs(noise, 2, 1000, error));
  EXPECT_EQ(error.rfind("the encoded file does not decode: ", 0), 0u) << error;
}

// Only 1 or 2 channels are taken: a 3-channel WAV is refused with the reason.
TEST(SoundCodec, RefusesAThreeChannelWav) {
  std::string error;
  EXPECT_FALSE(codec::encodeSound(sineImage(44100, 3, 0.1, 0.5), SoundFormat::Vorbis, 5, error));
  EXPECT_EQ(error, "the sound is not an 8- or 16-bit WAV image of 1 or 2 channels");
}

// The true peak is the loudest channel's, whichever channel it is in.
TEST(SoundCodec, TheTruePeakIsTheLoudestChannels) {
  for (const bool loudLeft : {true, false}) {
    SCOPED_TRACE(loudLeft ? "left" : "right");
    auto image = sineImage(44100, 2, 1.0, 0.5);
    // The quieter channel at a fifth of the peak: 0.1, -20 dBTP.
    for (std::size_t i = WAVE_HEADER_BYTES + (loudLeft ? 2 : 0); i + 1 < image.size(); i += 4)
      putU16(image.data() + i,
             static_cast<uint16_t>(static_cast<int16_t>(getU16(image.data() + i)) / 5));
    std::string error;
    const auto m = codec::measureLoudness(image, error);
    ASSERT_TRUE(m) << error;
    EXPECT_NEAR(m->truePeakDbtp, 20.0 * std::log10(0.5), 0.1);
  }
}

// A FLAC file cut short decodes to fewer samples than its header counts: refused, never padded.
TEST(SoundCodec, ACutFlacFileIsNotPadded) {
  const auto wav = presetImage("explosion", rate::HZ_22050, false, true);
  std::string error;
  const auto flac = codec::encodeSound(wav, SoundFormat::Flac, 5, error);
  ASSERT_TRUE(flac) << error;
  const std::vector<uint8_t> cut(flac->begin(), flac->begin() + flac->size() / 2);
  EXPECT_FALSE(codec::decodeShorts(cut, error));
  EXPECT_FALSE(error.empty());
}

// Room for this process as it stands and 256 MiB more, so that an allocation of gigabytes
// fails. Under AddressSanitizer, whose shadow memory needs the address space, its allocator
// refuses what the machine cannot give instead.
void limitAddressSpace() {
#ifndef __SANITIZE_ADDRESS__
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                      (rlim_t{256} << 20);
  const rlimit limit{room, room};
  ::setrlimit(RLIMIT_AS, &limit);
#endif
}

// A FLAC header that claims more frames than its file holds (the 36-bit count of STREAMINFO,
// bits 4 ... 39 of bytes 21 ... 25): decoding takes memory for the frames there are, and refuses
// the file with both counts.
TEST(SoundCodec, AHeaderClaimingMoreFramesThanTheFileHoldsAllocatesNoMore) {
  std::vector<uint8_t> wav = sineImage(22050, 2, 0.1, 0.5);  // 2205 frames
  std::string error;
  const auto flac = codec::encodeSound(wav, SoundFormat::Flac, 5, error);
  ASSERT_TRUE(flac) << error;
  ASSERT_LT(flac->size(), 16384u);
  ASSERT_EQ(std::string(flac->begin(), flac->begin() + 4), "fLaC");
  const struct {
    uint64_t claimed;
    const char* what;
  } cases[] = {
      {(uint64_t{1} << 36) - 1, "the most a header can claim, 256 GiB of samples"},
      {uint64_t{1} << 32, "16 GiB of samples"},
      {2206, "one frame more than there is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> lying = *flac;
    lying[21] = static_cast<uint8_t>((lying[21] & 0xF0) | ((c.claimed >> 32) & 0x0F));
    for (int k = 0; k < 4; ++k) lying[22 + k] = static_cast<uint8_t>(c.claimed >> (24 - 8 * k));
    const std::string expected =
        "the file holds 2205 frames, not the " + std::to_string(c.claimed) + " its header gives";
    const testing::Outcome outcome = testing::inChildWithin(60, [&] {
      limitAddressSpace();
      std::string why;
      try {
        return !codec::decodeShorts(lying, why) && why == expected;
      } catch (...) {  // std::bad_alloc: the claim was believed
        return false;
      }
    });
    EXPECT_EQ(outcome, testing::Outcome::Passed);
    // The same in this process, for the message.
    std::string why;
    if (c.claimed < (uint64_t{1} << 20)) {
      EXPECT_FALSE(codec::decodeShorts(lying, why));
      EXPECT_EQ(why, expected);
    }
  }
  // The file as made decodes to its frames.
  const auto samples = codec::decodeShorts(*flac, error);
  ASSERT_TRUE(samples) << error;
  EXPECT_EQ(samples->size(), 2205u * 2);
}

// What asset pipelines read: the title an image carries and the program, in each format's own
// tags (an ID3v2.4 tag before an MP3's frames), and in an Opus header the sound's own rate.
TEST(SoundCodec, FilesCarryTheTitleTheProgramAndTheSourceRate) {
  const auto wav = presetImage("coin", rate::HZ_22050, true, false);
  const std::vector<uint8_t> titled = withTitle(wav, "coin");
  std::string error;
  const auto plain = codec::decodeShorts(wav, error);
  ASSERT_TRUE(plain && *codec::decodeShorts(titled, error) == *plain) << error;
  const std::string program = "Quenor v1.2";
  const struct {
    SoundFormat format;
    std::string title;  // as the file holds it
  } cases[] = {
      {SoundFormat::Vorbis, "TITLE=coin"},
      {SoundFormat::Opus, "TITLE=coin"},
      {SoundFormat::Flac, "title=coin"},
      {SoundFormat::Mp3, std::string("TIT2\0\0\0\x05\0\0\x03"
                                     "coin",
                                     14)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(formatInfo(c.format).name);
    const auto file =
        codec::encodeSound(titled, c.format, formatInfo(c.format).defaultQuality, error);
    ASSERT_TRUE(file) << error;
    const std::string bytes(file->begin(), file->end());
    EXPECT_NE(bytes.find(c.title), std::string::npos);
    EXPECT_NE(bytes.find(program), std::string::npos);
    const auto decoded = codec::decodeSound(*file, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->channels, 2);
    if (c.format == SoundFormat::Mp3) {
      EXPECT_EQ(bytes.substr(0, 6), std::string("ID3\x04\0\0", 6));
      const std::size_t size = (static_cast<std::size_t>(bytes[6]) << 21) |
                               (static_cast<std::size_t>(bytes[7]) << 14) |
                               (static_cast<std::size_t>(bytes[8]) << 7) | bytes[9];
      EXPECT_EQ(size, 15u + 11u + program.size());  // the two frames
    }
    if (c.format == SoundFormat::Opus) {
      ASSERT_EQ(bytes.substr(28, 8), "OpusHead");
      EXPECT_EQ(getU32(file->data() + 40), 22050u);
    }
  }
}

TEST(SoundCodec, RefusesWhatItCannotEncode) {
  const auto wav = presetImage("coin", rate::HZ_22050, true, false);
  const auto wav16 = presetImage("coin", rate::HZ_22050, false, true);
  std::string error;
  const auto flac = codec::encodeSound(wav, SoundFormat::Flac, 5, error);
  const auto flac16 = codec::encodeSound(wav16, SoundFormat::Flac, 5, error);
  ASSERT_TRUE(flac && flac16) << error;
  const std::vector<uint8_t> notSound = {'S', 'Y', 'N', 'T', 'H', 0, 1};
  const auto oneHz = sineImage(1, 1, 20.0, 0.5);
  const auto empty = sineImage(44100, 2, 0.0, 0.5);
  const auto shortest = sineImage(1332770, 1, 24.5 / 1332770, 0.5);
  const std::string NOT_AN_IMAGE = "the sound is not an 8- or 16-bit WAV image of 1 or 2 channels";
  const struct {
    const char* what;
    const std::vector<uint8_t>& input;
    SoundFormat format;
    int quality;
    std::string error;  // empty: any reason
  } cases[] = {
      {"FLAC quality past 8", wav, SoundFormat::Flac, 9, "quality 9 is outside 0 ... 8"},
      {"a negative quality", wav, SoundFormat::Vorbis, -1, "quality -1 is outside 0 ... 10"},
      {"WAV is not encoded", wav, SoundFormat::Wav, 0, "wav is not made by the encoder"},
      {"no sound file", notSound, SoundFormat::Vorbis, 5, ""},
      // A compressed file is not an image to encode again, whatever its sample width.
      {"an 8-bit FLAC", *flac, SoundFormat::Vorbis, 5, NOT_AN_IMAGE},
      {"a 16-bit FLAC", *flac16, SoundFormat::Flac, 5, NOT_AN_IMAGE},
      // Opus codes at 48000 Hz, beyond the resampler's 256 times.
      {"a 1 Hz WAV to Opus", oneHz, SoundFormat::Opus, 5,
       "a sound at 1 Hz cannot be resampled to 48000 Hz"},
      {"a 1 Hz WAV to MP3", oneHz, SoundFormat::Mp3, 5, "MP3 has no rate of 1 Hz"},
      // 24 samples at 1332770 Hz: less than one at 48000 Hz, an Opus file that nothing decodes
      // (tests/fuzz/regressions/encode_fuzz/opus-shorter-than-a-sample).
      {"shorter than one sample at 48000 Hz", shortest, SoundFormat::Opus, 5,
       "the sound is shorter than one sample at 48000 Hz"},
      {"an empty data chunk to FLAC", empty, SoundFormat::Flac, 5, "the sound has no samples"},
      {"an empty data chunk to MP3", empty, SoundFormat::Mp3, 6, "the sound has no samples"},
      {"an empty data chunk to Opus", empty, SoundFormat::Opus, 5, "the sound has no samples"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    error.clear();
    EXPECT_FALSE(codec::encodeSound(c.input, c.format, c.quality, error));
    if (c.error.empty())
      EXPECT_FALSE(error.empty());
    else
      EXPECT_EQ(error, c.error);
  }
}

// A 997 Hz sine of peak P in both channels measures 20 log10(P) LUFS and dBTP; in one channel
// 3 dB less loud. A sound shorter than a 400 ms block is measured over its own length.
TEST(SoundCodec, MetersKnownSines) {
  struct Row {
    int channels;
    double seconds;
    double peak;
    double lufs;
  };
  const Row rows[] = {
      {2, 2.0, 0.1, -20.0},
      {1, 2.0, 0.1, -23.01},
      {2, 0.2, 0.5, -6.02},
      {2, 0.05, 0.5, -6.02},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.channels) + " channels, " + std::to_string(row.seconds) + " s");
    std::string error;
    const auto m =
        codec::measureLoudness(sineImage(44100, row.channels, row.seconds, row.peak), error);
    ASSERT_TRUE(m) << error;
    EXPECT_NEAR(m->integratedLufs, row.lufs, 0.1);
    EXPECT_NEAR(m->truePeakDbtp, 20.0 * std::log10(row.peak), 0.1);
  }
  std::string error;
  const auto silent = codec::measureLoudness(sineImage(22050, 2, 1.0, 0.0), error);
  ASSERT_TRUE(silent) << error;
  EXPECT_TRUE(std::isinf(silent->integratedLufs) && silent->integratedLufs < 0);
  EXPECT_TRUE(std::isinf(silent->truePeakDbtp) && silent->truePeakDbtp < 0);
}

// The meter refuses rates below 8000 Hz, with its reason: at 16 and 17 Hz it would write past
// its own buffer. 8000 Hz is measured.
TEST(SoundCodec, MeterRefusesRatesBelow8000Hz) {
  struct Row {
    unsigned rate;
    int channels;
    bool measured;
  };
  const Row rows[] = {
      {16, 1, false}, {17, 2, false}, {7999, 1, false}, {8000, 1, true}, {8000, 2, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.rate) + " Hz, " + std::to_string(row.channels) + " channels");
    // 6 s: at 16 Hz that is 96 frames, past the meter's 6-frame buffer many times over.
    const auto image = sineImage(row.rate, row.channels, 6.0, 0.5);
    std::string error;
    const auto m = codec::measureLoudness(image, error);
    EXPECT_EQ(m.has_value(), row.measured) << error;
    if (!row.measured) {
      EXPECT_NE(error.find("below 8000 Hz"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace quenor
