// The programs' way to the codec libraries: quenor-encode, a program of its own beside the
// running one. The finished WAV image goes to it through a pipe and the compressed file or the
// loudness comes back, so that neither quenor-render nor the window loads a codec library, and a
// WAV render pays nothing for them. One EncoderProcess starts the program once (quenor-encode
// --serve) and hands it every request of its life, a batch's files or a window's exports, so
// that each pays the program's start (about 1.4 ms) once. An encoder that ends fails the
// request it was on with the reason; the next request starts a new one.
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
  // Closes the encoder's input, so that it ends, and waits for it.
  ~EncoderProcess() override;
  EncoderProcess(const EncoderProcess&) = delete;
  EncoderProcess& operator=(const EncoderProcess&) = delete;

  // The file of a compressed format (not Wav or Pcm) made of a WAV image; none with error set to
  // the reason (the encoder's own message, or why it could not be run).
  std::optional<std::vector<uint8_t>> encode(std::span<const uint8_t> waveImage, SoundFormat format,
                                             int quality, std::string& error);

  std::optional<Loudness> measure(std::span<const uint8_t> soundFile, std::string& error) override;

  const std::string& program() const { return program_; }
  // The process id of the running encoder, -1 when none runs (for tests).
  int encoderPid() const { return pid_; }

 private:
  // Hands the running encoder (started first when none runs) one request: the header line's
  // words and input; true with its answer in output, false with error set to the reason.
  bool request(const std::string& words, std::span<const uint8_t> input,
               std::vector<uint8_t>& output, std::string& error);
  bool start(std::string& error);
  // Closes the pipes; waits for the encoder and returns its wait status when wait is true.
  int stop(bool wait);

  std::string program_;
  int pid_ = -1;
  int owner_ = -1;  // the process that started the encoder: a forked child starts its own
  int toEncoder_ = -1, fromEncoder_ = -1, messages_ = -1;
};

}  // namespace quenor
