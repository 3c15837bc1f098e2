#include "cli/sound_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/text.h"
#include "base/wave_format.h"
#include "cli/player.h"
#include "notify/notifications.h"
#include "output/conversion.h"
#include "patch/headless.h"
#include "patch/preset_file.h"
#include "patch/preset_text.h"
#include "patch/synth.h"
#include "soundfiles/file_paths.h"

namespace quenor {
namespace {

namespace fs = std::filesystem;

// Same path, or the same file under another name (a link, "./", a hard link).
bool sameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Make takes a File oscillator's name as a sound file when it ends in "WAV" or "OSC" (any
// case); any other name gives no source at all.
bool namesSoundFile(const std::string& path) {
  return path.size() > 2 &&
         (endsWithIgnoringCase(path, "WAV") || endsWithIgnoringCase(path, "OSC"));
}

// A sound file of the loaded Patch that out would overwrite. Empty when there is none.
std::string soundFileAt(const Patch& patch, const std::string& out) {
  for (const std::string& candidate : soundFilesOf(patch))
    if (sameFile(out, candidate)) return candidate;
  return "";
}

// A level in dB as the messages give it, "-inf" for silence.
std::string decibels(double v) {
  if (!std::isfinite(v)) return "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

}  // namespace

std::string replaceExtension(const std::string& path, const char* ext) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? path.substr(0, dot) : path) + ext;
}

// Never freed: the exit takes its pages back with the rest of the process, where freeing it
// first unmaps it with a TLB flush on every core the process ran on (a fifth of a one-sound
// run's processor time on a virtual machine).
SampleBuffer& processBuffer() {
  static SampleBuffer* const buffer = new SampleBuffer;
  return *buffer;
}

std::vector<std::string> soundFilesOf(const Patch& patch) {
  std::vector<std::string> files;
  for (int k = 0; k < LFO; ++k) {
    const OscillatorSettings& o = patch.oscillators[k];
    if (o.mute != 0 || o.waveform != 4 || !namesSoundFile(o.path())) continue;
    files.push_back(o.path());
    files.push_back(nearPresetPath(o.path(), patch.presetPath));
  }
  return files;
}

// One encoder for every sound of the process (a batch's files, or one file's encode and
// measures): started at its first request, ended when the process ends. A worker process of a
// batch starts its own.
EncoderProcess& processEncoder() {
  static EncoderProcess encoder;
  return encoder;
}

LoudnessRequest::LoudnessRequest(const RenderOptions& o, SoundFormat format) {
  if (!o.loudness) return;
  level_.targetLufs = *o.loudness;
  level_.meter = &processEncoder();
  if (isLossy(format)) {
    const int quality = qualityFor(o, format);
    level_.encodeLossy = [format, quality](std::span<const uint8_t> image, std::string& error) {
      return processEncoder().encode(image, format, quality, error);
    };
  }
}

bool LoudnessRequest::reported(TerminalSink& sink) const {
  if (!level_.meter) return true;
  if (!level_.done) {
    sink.line("Error", "not written: its loudness could not be measured: " + level_.error);
    return false;
  }
  if (!std::isfinite(level_.before.integratedLufs)) {
    sink.line("Warning", "the sound is silent; its loudness is left as it is");
  } else if (!std::isfinite(level_.reachedLufs)) {
    sink.line("Warning",
              "at " + decibels(level_.targetLufs) + " LUFS the sound rounds to silence in 8 bits");
  } else if (level_.heldByCeiling) {
    const double reached = level_.reachedLufs;
    sink.line("Warning", "held at " + decibels(reached) + " LUFS, below the target of " +
                             decibels(level_.targetLufs) +
                             " LUFS, by the true-peak ceiling of -1 dBTP");
  }
  return true;
}

bool writeSound(const Renderer& r, const std::string& out, SoundFormat format,
                const RenderOptions& o, BatchSync* batch, TerminalSink& sink,
                const std::string& title) {
  const bool raw = format == SoundFormat::Pcm;
  const std::span<const uint8_t> image(r.imageBase, r.imageSize());
  std::span<const uint8_t> bytes =
      raw ? std::span<const uint8_t>(r.sampleData, r.dataBytes()) : image;
  EncoderProcess& encoder = processEncoder();
  std::optional<std::vector<uint8_t>> encoded;
  if (formatInfo(format).compressed) {
    std::string reason;
    {
      WaitScope wait;
      const std::vector<uint8_t> titled = title.empty()
                                              ? std::vector<uint8_t>(image.begin(), image.end())
                                              : withTitle(image, title);
      encoded = encoder.encode(titled, format, qualityFor(o, format), reason);
    }
    if (!encoded) {
      errorBox("Can't save", "%s: %s", reason.c_str(),
               out == STANDARD_OUTPUT ? "standard output" : out.c_str());
      return false;
    }
    bytes = *encoded;
  }
  int error = 0;
  bool written;
  if (out == STANDARD_OUTPUT) {
    written = writeAllBytes(STDOUT_FILENO, bytes, error);
    if (!written) errorBox("Can't save", "%s: standard output", systemErrorText(error).c_str());
    // A reader that stopped early (| head) ends a program by SIGPIPE, as every filter does; the
    // line above has said why. Where SIGPIPE is ignored the run goes on and fails with 1.
    if (!written && error == EPIPE) ::raise(SIGPIPE);
  } else if (!batch && !encoded) {
    written = writeOutputFile(r, out, raw);
  } else {
    // As writeOutputFile: with a batch its one sync at the end instead of one per file.
    {
      WaitScope wait;
      written = replaceFile(out, bytes, error, batch);
    }
    if (!written) errorBox("Can't save", "%s: %s", systemErrorText(error).c_str(), out.c_str());
  }
  if (written && o.verbose) {
    // Raw PCM has no header to tell its format: its image holds the same samples.
    std::string reason;
    const auto m = encoder.measure(raw ? image : bytes, reason);
    if (m)
      sink.line("Loudness", (out == STANDARD_OUTPUT ? std::string("standard output") : out) + ": " +
                                decibels(m->integratedLufs) + " LUFS, true peak " +
                                decibels(m->truePeakDbtp) + " dBTP");
    else
      sink.line("Warning", "loudness not measured: " + reason);
  }
  return written;
}

int printPresetText(const std::string& preset, TerminalSink& sink) {
  resetNotificationState();
  sink.beginSound("");
  std::vector<uint8_t> bytes;
  std::string name = preset;
  if (isPresetText(preset)) {
    PresetTextReading text = readPresetText(preset);
    if (text.problem != PresetTextProblem::None) {
      sink.line("Error", presetTextProblemText(text));
      return 1;
    }
    bytes = std::move(text.bytes);
    name = PRESET_TEXT_NAME;
  } else {
    int error = 0;
    auto read = readFileBytes(preset, PRESET_FILE_BYTES, error);
    if (!read) {
      errorBox("Error", "%s opening %s", systemErrorText(error).c_str(), preset.c_str());
      return 1;
    }
    bytes = std::move(*read);
  }
  // Only a preset the loader takes whole has a text: the reading's error otherwise.
  Patch scratch;
  const PresetReading reading = readPreset(bytes, scratch);
  if (reading.result != PresetRead::Complete) {
    reportPresetReading(reading, name);
    return 1;
  }
  const std::string line = presetText(bytes) + "\n";
  int error = 0;
  if (!writeAllBytes(STDOUT_FILENO, {reinterpret_cast<const uint8_t*>(line.data()), line.size()},
                     error)) {
    errorBox("Can't save", "%s: standard output", systemErrorText(error).c_str());
    return 1;
  }
  return 0;
}

std::string titleOfPreset(const std::string& presetPath) {
  if (presetPath.rfind("quenor:", 0) == 0) return "";
  return fs::path(presetPath).stem().string();
}

int renderPreset(const RenderOptions& o, const SoundJob& job, SampleBuffer& buffer,
                 TerminalSink& sink, const std::string& prefix, BatchSync* batch) {
  resetNotificationState();
  sink.beginSound(prefix);
  if (job.write && job.out != STANDARD_OUTPUT && sameFile(job.out, job.preset)) {
    sink.line("Error", "not written: " + job.out + " is the preset itself");
    return 1;
  }
  Synth synth(buffer.bytes());
  // In a batch the preset is read here, and the loader takes these bytes (one read per preset).
  // A read that failed is left to the loader, which reports it. A preset text is the bytes it
  // holds, loaded under the name PRESET_TEXT_NAME (its sound files are looked for as named).
  std::optional<std::vector<uint8_t>> presetBytes;
  std::string presetName = job.preset;
  if (isPresetText(job.preset)) {
    PresetTextReading text = readPresetText(job.preset);
    if (text.problem != PresetTextProblem::None) {
      sink.line("Error", presetTextProblemText(text));
      return 1;
    }
    presetBytes = std::move(text.bytes);
    presetName = PRESET_TEXT_NAME;
  } else if (batch) {
    int error = 0;
    presetBytes =
        job.presetBytes ? job.presetBytes : readFileBytes(job.preset, PRESET_FILE_BYTES, error);
  }
  setOutput(synth.patch, outputChoiceOf(o));
  LoudnessRequest loudness(o, job.format);
  synth.levelling = loudness.levelling();
  if (!synth.loadPreset(presetName, presetBytes ? &*presetBytes : nullptr)) return 1;
  if (job.write && job.out != STANDARD_OUTPUT) {
    const std::string input = soundFileAt(synth.patch, job.out);
    if (!input.empty()) {
      sink.line("Error", "not written: " + job.out + " is the sound file " + input +
                             " that the preset uses");
      return 1;
    }
  }
  const bool meant = !sink.errorShown();
  if (!loudness.reported(sink)) return 1;
  const bool written = !job.write || writeSound(synth.renderer, job.out, job.format, o, batch, sink,
                                                titleOfPreset(job.preset));
  const bool played = !job.play || playSound(synth.renderer);
  return written && played && meant ? 0 : 1;
}

}  // namespace quenor
