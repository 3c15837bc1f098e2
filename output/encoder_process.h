// The programs' way to the codec libraries: quenor-encode, a program of its own beside the
// running one. The finished WAV image goes to it through a pipe and the compressed file or the
// loudness comes back, so that neither quenor-render nor the window loads a codec library, and a
// WAV render pays nothing for them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "output/loudness.h"
#include "output/sound_format.h"

namespace quenor {

// quenor-encode in the folder of the running program (output/helper_program.h), never elsewhere.
std::string encoderProgramBeside();

class EncoderProcess final : public LoudnessMeter {
 public:
  explicit EncoderProcess(std::string program = encoderProgramBeside());

  // The file of a compressed format (not Wav or Pcm) made of a WAV image; none with error set to
  // the reason (the encoder's own message, or why it could not be run).
  std::optional<std::vector<uint8_t>> encode(std::span<const uint8_t> waveImage, SoundFormat format,
                                             int quality, std::string& error);

  std::optional<Loudness> measure(std::span<const uint8_t> soundFile, std::string& error) override;

  const std::string& program() const { return program_; }

 private:
  // Runs the program with args, input on its standard input; true when it ended with status 0.
  // output gets its standard output; error its message, or why it failed.
  bool run(const std::vector<std::string>& args, std::span<const uint8_t> input,
           std::vector<uint8_t>& output, std::string& error);

  std::string program_;
};

}  // namespace quenor
