// quenor-render: renders presets (or a harmonic design's test tone) to WAV or raw PCM files
// without a window, for batch use in asset pipelines; compressed formats through quenor-encode. The
// sound is made exactly as the window makes it: the preset is loaded with the same loader, which
// runs the same Make.
//
// The command line is read in render_options.cpp, one sound is made in sound_job.cpp, batches
// run in batch_runner.cpp (their workers in worker_pool.cpp), messages go out through
// terminal_sink.cpp and --play through player.cpp.
#include <unistd.h>

#include <new>
#include <string>

#include "base/text.h"
#include "cli/batch_runner.h"
#include "cli/player.h"
#include "cli/render_options.h"
#include "cli/sound_job.h"
#include "cli/terminal_sink.h"
#include "patch/test_tone.h"

namespace quenor {
namespace {

int run(int argc, char** argv) {
  const RenderOptions o = parseOptions(argc, argv);
  TerminalSink sink(!o.quiet && isatty(STDERR_FILENO));
  installSink(&sink);
  // The one buffer every sound of the run is made in, before anything is read or written (its
  // pages are mapped, not touched, so batch workers still fill their own).
  try {
    processBuffer();
  } catch (const std::bad_alloc&) {
    sink.line("Error", "Can't allocate the needed " + std::to_string(SAMPLE_BUFFER_BYTES / 1024) +
                           "k buffer");
    return 1;
  }

  if (o.harmonics) {
    const auto levels = parseHarmonics(*o.harmonics);
    SampleBuffer* const buffer = &processBuffer();
    Renderer renderer(buffer->bytes(), SAMPLE_BUFFER_FRAMES);
    LoudnessRequest loudness(o, formatOfOutput(o, o.args[0]));
    if (!makeTestSound(renderer, levels, o.outputRate, o.stereo, o.sixteenBit,
                       loudness.levelling())) {
      sink.line("Error", "all sixteen harmonic levels are 0; no sound to write");
      return 1;
    }
    if (!loudness.reported(sink)) return 1;
    const std::string& out = o.args[0];
    if (!writeSound(renderer, out, formatOfOutput(o, out), o, nullptr, sink)) return 1;
    return o.play && !playSound(renderer) ? 1 : 0;
  }
  if (o.random) return renderRandom(o, sink);
  if (o.printText) return printPresetText(o.args[0], sink);
  if (o.outDir) return renderBatch(o, sink);

  const std::string& preset = o.args[0];
  const std::string extension(formatInfo(formatOfNamedFiles(o)).extension);
  SoundJob job{preset,
               o.args.size() == 2 ? o.args[1] : replaceExtension(preset, extension.c_str())};
  job.format = formatOfOutput(o, job.out);
  job.play = o.play;
  job.write = !o.play || o.args.size() == 2;
  return renderPreset(o, job, processBuffer(), sink, "", nullptr);
}

}  // namespace
}  // namespace quenor

int main(int argc, char** argv) { return quenor::run(argc, argv); }
