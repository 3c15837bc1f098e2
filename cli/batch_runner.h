// quenor-render's batches: --out-dir (every preset to its file in one folder, in worker
// processes) and --random (drawn presets with their sounds). Each makes its folder first and
// counts its files as written only after the batch's sync.
#pragma once

#include "cli/render_options.h"
#include "cli/terminal_sink.h"

namespace quenor {

// --out-dir: the run's exit status (0 or 1).
int renderBatch(const RenderOptions& o, TerminalSink& sink);

// --random: the run's exit status (0 or 1).
int renderRandom(const RenderOptions& o, TerminalSink& sink);

}  // namespace quenor
