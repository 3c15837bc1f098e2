// quenor-render's command line: the options a run was given, read from one table that also
// writes --help.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ids.h"
#include "output/sound_format.h"
#include "patch/headless.h"
#include "patch/randomize.h"

namespace quenor {

// OUTPUT "-": the sound goes to standard output.
inline constexpr const char* STANDARD_OUTPUT = "-";

inline constexpr uint32_t MAX_RANDOM_COUNT = 10000;

struct RenderOptions {
  int16_t outputRate = rate::HZ_22050;
  bool stereo = true;
  bool sixteenBit = false;
  bool pcm = false;
  bool quiet = false;
  bool play = false;
  int jobs = 0;  // 0: chosen for the machine and the batch
  std::optional<std::string> outDir;
  std::optional<std::string> harmonics;
  std::optional<SoundKind> random;
  std::optional<uint64_t> seed;
  std::optional<uint32_t> count;      // --random's presets; 1 unless given
  std::vector<std::string> args;      // the presets, or the preset and OUTPUT, or OUTPUT
  std::optional<SoundFormat> format;  // --format: for "-", --out-dir, --random, other names
  std::optional<int> quality;         // --quality; the format's default unless given
  std::optional<double> loudness;     // --loudness target in LUFS
  bool verbose = false;               // -v: each file's loudness and true peak
  bool printText = false;             // --print-text: the presets' texts instead of sounds
};

// The output format the run asks for.
OutputChoice outputChoiceOf(const RenderOptions& o);

// The format out is written in: raw PCM with --pcm, else the one its extension names (not for
// "-"), else --format's, else WAV.
SoundFormat formatOfOutput(const RenderOptions& o, const std::string& out);
// The format of the files a run names itself (--out-dir, --random, OUTPUT left out): --pcm's,
// --format's, or WAV.
SoundFormat formatOfNamedFiles(const RenderOptions& o);
// The encoder quality of the run: --quality, or the format's default.
int qualityFor(const RenderOptions& o, SoundFormat format);

// The options and arguments of argv, checked together. --help and --version print and exit
// with 0; a usage error prints its message and exits with 2.
RenderOptions parseOptions(int argc, char** argv);

// Prints "quenor-render: message" and the hint to standard error and exits with 2.
[[noreturn]] void usageError(const std::string& message);

// --harmonics' sixteen levels, each a whole number 0 ... 99 (a usage error otherwise).
std::array<int16_t, 16> parseHarmonics(const std::string& text);

}  // namespace quenor
