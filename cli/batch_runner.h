// quenor-render's batches: --out-dir (every preset to its file in one folder, in worker
// processes) and --random (drawn presets with their sounds). Each makes its folder first and
// counts its files as written only after the batch's sync.
#pragma once

#include "cli/render_options.h"
#include "cli/terminal_sink.h"
#include "patch/headless.h"
#include "patch/randomize.h"
#include "patch/synth.h"

namespace quenor {

// --out-dir: the run's exit status (0 or 1).
int renderBatch(const RenderOptions& o, TerminalSink& sink);

// --random's loop takes its rolls as a function (RandomRoll, patch/headless.h): the loop's
// handling of a roll that stays a dud in every draw cannot be reached with real rolls (no lock
// comes from the command line), so its test gives the loop rolls of its own.
// --random: the run's exit status (0 or 1).
int renderRandom(const RenderOptions& o, TerminalSink& sink, RandomRoll roll = rollRandom);

}  // namespace quenor
