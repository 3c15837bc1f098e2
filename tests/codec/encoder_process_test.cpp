// The programs' client of quenor-encode against the built program: what comes back through the
// pipes is what the codec library makes, and every failure comes back as a reason.
#include "output/encoder_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "base/byte_io.h"
#include "base/wave_format.h"
#include "codec/sound_codec.h"
#include "tests/support/temp_dir.h"

namespace quenor {
namespace {

using testing::slurp;

const std::string ENCODER = std::string(QUENOR_BINARY_DIR) + "/quenor-encode";

// A WAV image of a 440 Hz tone, 16-bit stereo at 44100 Hz.
std::vector<uint8_t> toneImage(double seconds) {
  const auto frames = static_cast<uint32_t>(44100 * seconds);
  std::vector<uint8_t> image(WAVE_HEADER_BYTES + frames * 4u);
  writeWaveHeader(image.data(), pcmFormat(44100, 2, 16), frames * 4u);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(
        std::lround(8000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / 44100.0)));
    putU16(image.data() + WAVE_HEADER_BYTES + 4 * i, static_cast<uint16_t>(v));
    putU16(image.data() + WAVE_HEADER_BYTES + 4 * i + 2, static_cast<uint16_t>(v));
  }
  return image;
}

TEST(EncoderProcess, GivesWhatTheCodecLibraryMakes) {
  EncoderProcess encoder(ENCODER);
  // 10 s, 1.7 MB: far more than a pipe holds in either direction.
  const auto image = toneImage(10.0);
  std::string error;
  const auto flac = encoder.encode(image, SoundFormat::Flac, 5, error);
  ASSERT_TRUE(flac) << error;
  EXPECT_EQ(*codec::decodeShorts(*flac, error), *codec::decodeShorts(image, error));

  const auto measured = encoder.measure(image, error);
  ASSERT_TRUE(measured) << error;
  const auto direct = codec::measureLoudness(image, error);
  ASSERT_TRUE(direct);
  EXPECT_NEAR(measured->integratedLufs, direct->integratedLufs, 1e-4);
  EXPECT_NEAR(measured->truePeakDbtp, direct->truePeakDbtp, 1e-4);

  const auto silent = encoder.measure(toneImage(0.0), error);
  ASSERT_TRUE(silent) << error;
  EXPECT_TRUE(std::isinf(silent->integratedLufs));
}

TEST(EncoderProcess, FailuresComeBackAsReasons) {
  std::string error;
  EncoderProcess missing("/nonexistent/quenor-encode");
  EXPECT_FALSE(missing.encode(toneImage(0.1), SoundFormat::Vorbis, 5, error));
  EXPECT_EQ(error, "No such file or directory: /nonexistent/quenor-encode");
  EXPECT_FALSE(missing.measure(toneImage(0.1), error));

  EncoderProcess encoder(ENCODER);
  const std::vector<uint8_t> notSound(1000, 'x');
  EXPECT_FALSE(encoder.encode(notSound, SoundFormat::Mp3, 5, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find("Can't encode"), std::string::npos) << error;
  EXPECT_FALSE(encoder.measure({}, error));
  EXPECT_FALSE(error.empty());
}

// A program that ends well but gives nothing usable is a failure with its reason, never an
// empty file or a measure of 0: true writes nothing, echo writes a line that is no measure.
TEST(EncoderProcess, AnAnswerThatIsNoFileOrMeasureFails) {
  std::string error;
  EncoderProcess silent("/bin/true");
  EXPECT_FALSE(silent.encode(toneImage(0.1), SoundFormat::Flac, 5, error));
  EXPECT_EQ(error, "/bin/true wrote no file");
  EncoderProcess echo("/bin/echo");
  EXPECT_FALSE(echo.measure(toneImage(0.1), error));
  EXPECT_EQ(error, "/bin/echo gave no measure");
}

// A program under the encoder's name that answers with something other than the format's file
// (text, or another format's file) fails the export instead of being written as the sound.
TEST(EncoderProcess, AnAnswerThatIsNotTheFormatsFileFails) {
  testing::TempDir dir;
  const std::string script =
      "#!/bin/sh\n"
      "while read -r verb format quality size; do\n"
      "  head -c \"$size\" >/dev/null\n"
      "  printf 'ok 15\\nNOT-AN-OGG-FILE'\n"
      "done\n";
  dir.write("quenor-encode", std::vector<uint8_t>(script.begin(), script.end()));
  const std::string program = (dir.path() / "quenor-encode").string();
  chmod(program.c_str(), 0700);
  EncoderProcess impostor(program);
  std::string error;
  for (SoundFormat format :
       {SoundFormat::Vorbis, SoundFormat::Opus, SoundFormat::Flac, SoundFormat::Mp3}) {
    EXPECT_FALSE(impostor.encode(toneImage(0.1), format, 5, error));
    EXPECT_EQ(error, program + " wrote no " + std::string(formatInfo(format).name) + " file");
  }
  // The real encoder's files all begin as their format's do, and none as another's.
  EncoderProcess encoder(ENCODER);
  const auto flac = encoder.encode(toneImage(0.1), SoundFormat::Flac, 5, error);
  ASSERT_TRUE(flac) << error;
  EXPECT_TRUE(beginsAsFormat(*flac, SoundFormat::Flac));
  EXPECT_FALSE(beginsAsFormat(*flac, SoundFormat::Vorbis));
  EXPECT_FALSE(beginsAsFormat(*flac, SoundFormat::Mp3));
  const auto mp3 = encoder.encode(toneImage(0.1), SoundFormat::Mp3, 5, error);
  ASSERT_TRUE(mp3) << error;
  EXPECT_TRUE(beginsAsFormat(*mp3, SoundFormat::Mp3));
  EXPECT_FALSE(beginsAsFormat({}, SoundFormat::Mp3));
}

TEST(EncoderProcess, OneEncoderAnswersEveryRequestOfItsLife) {
  // A batch's files and a levelled export's measures: one program start for all of them, each
  // answer what the codec library makes of its own input.
  EncoderProcess encoder(ENCODER);
  std::string error;
  EXPECT_EQ(encoder.encoderPid(), -1);  // started by the first request
  const auto shortTone = toneImage(0.3), longTone = toneImage(3.0);
  ASSERT_TRUE(encoder.encode(shortTone, SoundFormat::Flac, 5, error)) << error;
  const int pid = encoder.encoderPid();
  ASSERT_GT(pid, 0);
  for (const auto* image : {&longTone, &shortTone, &longTone}) {
    const auto flac = encoder.encode(*image, SoundFormat::Flac, 8, error);
    ASSERT_TRUE(flac) << error;
    EXPECT_EQ(*codec::decodeShorts(*flac, error), *codec::decodeShorts(*image, error));
    const auto measured = encoder.measure(*image, error);
    ASSERT_TRUE(measured) << error;
    EXPECT_NEAR(measured->integratedLufs, codec::measureLoudness(*image, error)->integratedLufs,
                1e-4);
  }
  // A request the codec refuses is answered with its reason; the encoder goes on.
  const std::vector<uint8_t> notSound(1000, 'x');
  EXPECT_FALSE(encoder.encode(notSound, SoundFormat::Vorbis, 5, error));
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(encoder.encode(shortTone, SoundFormat::Mp3, 6, error)) << error;
  EXPECT_EQ(encoder.encoderPid(), pid);

  // Stopped from outside while it waited: the next request starts a new encoder and is answered.
  kill(pid, SIGKILL);
  siginfo_t ended{};  // waits for its end, leaving it for the client to collect
  while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(encoder.encode(shortTone, SoundFormat::Opus, 3, error)) << error;
  EXPECT_NE(encoder.encoderPid(), pid);
  EXPECT_GT(encoder.encoderPid(), 0);
}

// An encoder that dies on a request fails that request with its reason, and the next request
// gets a new encoder: this one answers its first request and breaks off on its second.
TEST(EncoderProcess, AnEncoderThatDiesFailsItsRequestAndTheNextStartsAnother) {
  testing::TempDir dir;
  const std::string script =
      "#!/bin/sh\n"
      "read -r verb format quality size\n"
      "head -c \"$size\" >/dev/null\n"
      "printf 'ok 4\\nOggS'\n"
      "read -r verb format quality size\n"
      "printf 'ok 9\\nOgg'\n"
      "echo \"Can't encode: worn out\" >&2\n"
      "exit 1\n";
  dir.write("quenor-encode", std::vector<uint8_t>(script.begin(), script.end()));
  const std::string program = (dir.path() / "quenor-encode").string();
  chmod(program.c_str(), 0700);
  EncoderProcess encoder(program);
  std::string error;
  const auto image = toneImage(0.5);  // larger than a pipe holds
  const auto first = encoder.encode(image, SoundFormat::Vorbis, 5, error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(std::string(first->begin(), first->end()), "OggS");
  const int pid = encoder.encoderPid();
  EXPECT_FALSE(encoder.encode(image, SoundFormat::Vorbis, 5, error));
  EXPECT_EQ(error, "worn out");
  EXPECT_EQ(encoder.encoderPid(), -1);
  ASSERT_TRUE(encoder.encode(image, SoundFormat::Vorbis, 5, error)) << error;
  EXPECT_NE(encoder.encoderPid(), pid);
}

// The same sound and options give the same bytes in every format, in one process or in two
// (an Ogg stream's number comes from the sound, not from the clock), and the files decode to the
// sound's length.
TEST(EncoderProcess, EveryFormatGivesTheSameBytesEveryTime) {
  const auto image = toneImage(0.5);
  for (SoundFormat format :
       {SoundFormat::Vorbis, SoundFormat::Opus, SoundFormat::Flac, SoundFormat::Mp3}) {
    SCOPED_TRACE(formatInfo(format).name);
    std::string error;
    const int quality = formatInfo(format).defaultQuality;
    const auto first = EncoderProcess(ENCODER).encode(image, format, quality, error);
    const auto second = EncoderProcess(ENCODER).encode(image, format, quality, error);
    const auto here = codec::encodeSound(image, format, quality, error);
    const auto again = codec::encodeSound(image, format, quality, error);
    ASSERT_TRUE(first && second && here && again) << error;
    EXPECT_TRUE(*first == *second);
    EXPECT_TRUE(*first == *here);
    EXPECT_TRUE(*here == *again);
    const auto decoded = codec::decodeSound(*first, error);
    ASSERT_TRUE(decoded) << error;
    const std::size_t frames =
        decoded->frames() * 44100 / encodedRate(format, 44100);  // Opus: at 48000 Hz
    EXPECT_NEAR(static_cast<double>(frames), 0.5 * 44100, 0.5 * 44100 * 0.06);
    // Another sound, another stream number.
    if (format == SoundFormat::Vorbis || format == SoundFormat::Opus) {
      const auto other = codec::encodeSound(toneImage(0.25), format, quality, error);
      ASSERT_TRUE(other);
      EXPECT_NE(std::string(first->begin() + 14, first->begin() + 18),
                std::string(other->begin() + 14, other->begin() + 18));
    }
  }
}

// quenor-encode as a program: its exit status and its one line on standard error, with
// standard output empty on any failure.
TEST(EncoderProgram, ExitStatusAndMessageForEachInput) {
  testing::TempDir dir;
  std::string error;
  const auto image = toneImage(0.2);
  const auto flac = codec::encodeSound(image, SoundFormat::Flac, 5, error);
  ASSERT_TRUE(flac) << error;
  std::vector<uint8_t> oneHz(WAVE_HEADER_BYTES + 40, 0);
  writeWaveHeader(oneHz.data(), pcmFormat(1, 1, 16), 40);
  std::vector<uint8_t> empty(WAVE_HEADER_BYTES);
  writeWaveHeader(empty.data(), pcmFormat(44100, 2, 16), 0);
  dir.write("tone.wav", image);
  dir.write("tone.flac", *flac);
  dir.write("1hz.wav", oneHz);
  dir.write("empty.wav", empty);
  const auto usage = [](const std::string& message) {
    return "quenor-encode: " + message + "\nTry 'quenor-encode --help'.\n";
  };
  const struct {
    const char* args;
    const char* input;
    int status;
    std::string err;
  } rows[] = {
      {"flac 5", "tone.wav", 0, ""},
      {"--measure", "tone.flac", 0, ""},
      {"", "tone.wav", 2, usage("no format given")},
      {"flac 9", "tone.wav", 2, usage("QUALITY for flac is a whole number from 0 to 8, not '9'")},
      {"ogg 011", "tone.wav", 2,
       usage("QUALITY for ogg is a whole number from 0 to 10, not '011'")},
      {"wav 5", "tone.wav", 2, usage("the format is one of ogg, opus, flac or mp3, not 'wav'")},
      {"flac", "tone.wav", 2, usage("give a format and a QUALITY, as 'ogg 5'")},
      {"flac 5 5", "tone.wav", 2, usage("give a format and a QUALITY, as 'ogg 5'")},
      {"--quality 5", "tone.wav", 2, usage("unknown option '--quality'")},
      {"flac -5", "tone.wav", 2, usage("unknown option '-5'")},
      {"--measure flac", "tone.wav", 2, usage("--measure takes no other argument")},
      {"flac 5 --serve", "tone.wav", 2, usage("--serve takes no other argument")},
      {"flac 5", "tone.flac", 1,
       "Can't encode: the sound is not an 8- or 16-bit WAV image of 1 or 2 channels\n"},
      {"opus 5", "1hz.wav", 1, "Can't encode: a sound at 1 Hz cannot be resampled to 48000 Hz\n"},
      {"flac 5", "empty.wav", 1, "Can't encode: the sound has no samples\n"},
      {"mp3 6", "empty.wav", 1, "Can't encode: the sound has no samples\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.args) + " < " + row.input);
    const std::string cmd = "cd '" + dir.path().string() + "' && '" + ENCODER + "' " + row.args +
                            " <" + row.input + " >out.bin 2>err.txt";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), row.status);
    EXPECT_EQ(slurp(dir / "err.txt"), row.err);
    EXPECT_EQ(slurp(dir / "out.bin").empty(), row.status != 0);
  }
}

}  // namespace
}  // namespace quenor
