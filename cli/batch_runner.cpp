#include "cli/batch_runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "base/text.h"
#include "cli/sound_job.h"
#include "cli/worker_pool.h"
#include "notify/notifications.h"
#include "patch/preset_file.h"
#include "patch/randomize.h"
#include "patch/synth.h"
#include "soundfiles/file_io.h"

namespace quenor {
namespace {

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder and every missing parent, as mkdir -p makes them.
bool makeFolders(const std::string& path, int& errorNumber) {
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      errorNumber = errno;
      return false;
    }
    if (at == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    errorNumber = errno;
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    errorNumber = ENOTDIR;
    return false;
  }
  return true;
}

// Makes the folder of an --out-dir or --random run (with its parents) and enters it in the run's
// one sync; false after its message.
bool openBatchFolder(const std::string& folder, BatchSync& batch, TerminalSink& sink) {
  int error = 0;
  if (!makeFolders(folder, error)) {
    sink.line("Error", "cannot make the folder " + folder + ": " + systemErrorText(error));
    return false;
  }
  batch.add(folder);
  return true;
}

// The run's one sync of the folder's file system; false after its message when the files may
// not be on the disk.
bool syncBatch(BatchSync& batch, const std::string& folder, TerminalSink& sink) {
  int error = 0;
  if (batch.sync(error)) return true;
  sink.beginSound("");
  sink.line("Error",
            "the files in " + folder + " may not be on the disk: " + systemErrorText(error));
  return false;
}

}  // namespace

// Every preset to its file in the folder, in worker processes unless --jobs 1, and one sync of
// the folder's file system for the whole batch before the exit status.
int renderBatch(const RenderOptions& o, TerminalSink& sink) {
  const std::string& folder = *o.outDir;
  BatchSync batch;
  if (!openBatchFolder(folder, batch, sink)) return 1;

  const char* extension = o.pcm ? ".pcm" : ".wav";
  std::vector<SoundJob> jobs;
  std::vector<std::optional<JobResult>> results(o.args.size());
  std::vector<std::size_t> todo;
  // Output name in the folder -> the preset that writes it, so that no preset of the batch
  // overwrites another's sound.
  std::map<std::string, std::string> claimed;
  for (std::size_t i = 0; i < o.args.size(); ++i) {
    const std::string& preset = o.args[i];
    const std::string name = replaceExtension(baseName(preset), extension);
    jobs.push_back({preset, folder + "/" + name, o.pcm || endsWithIgnoringCase(name, ".pcm")});
    const auto [at, isNew] = claimed.emplace(name, preset);
    if (isNew) {
      todo.push_back(i);
      continue;
    }
    results[i] = JobResult{1, preset + ": Error: not written: " + jobs[i].out +
                                  " is the sound of " + at->second + "\n"};
  }

  // Results are printed in preset order as soon as every earlier one is in.
  int status = 0;
  std::size_t printed = 0;
  auto printReady = [&] {
    for (; printed < results.size() && results[printed]; ++printed) {
      std::fputs(results[printed]->messages.c_str(), stderr);
      status |= results[printed]->status;
    }
  };

  // In a worker: one preset, its messages captured for the parent to print in order.
  auto work = [&](std::size_t k) {
    JobResult r;
    sink.captureInto(&r.messages);
    r.status = renderPreset(o, jobs[k], processBuffer(), sink, jobs[k].preset + ": ", &batch);
    sink.captureInto(nullptr);
    return r;
  };
  const int workers = std::min<std::size_t>(o.jobs > 0 ? o.jobs : usableCores(), todo.size());
  if (workers > 1 && runInWorkers(todo, workers, work, results, printReady)) {
    for (std::size_t k : todo)
      if (!results[k])
        results[k] = JobResult{1, jobs[k].preset +
                                      ": Error: not written: the worker process "
                                      "making it ended before it was done\n"};
    printReady();
  } else {
    SampleBuffer* const buffer = &processBuffer();
    for (std::size_t k : todo) {
      printReady();
      JobResult r;
      r.status = renderPreset(o, jobs[k], *buffer, sink, jobs[k].preset + ": ", &batch);
      results[k] = std::move(r);
    }
  }
  printReady();

  return syncBatch(batch, folder, sink) ? status : 1;
}

// Presets drawn from seed, seed + 1, ..., each written with its sound to the folder as
// KIND-SEED.syn and .wav (or .pcm). Roll k starts from the default Patch on a cleared buffer with
// its own Dice, so its files depend on its seed, the kind and the output options alone. One sync
// of the folder's file system for the whole run, as for --out-dir.
int renderRandom(const RenderOptions& o, TerminalSink& sink, RandomRoll roll) {
  const std::string& folder = *o.outDir;
  BatchSync batch;
  if (!openBatchFolder(folder, batch, sink)) return 1;

  const std::string kind(soundKindName(*o.random));
  SampleBuffer* const buffer = &processBuffer();
  int status = 0;
  for (uint32_t k = 0; k < o.count.value_or(1); ++k) {
    const uint64_t seed = *o.seed + k;  // counts on from 0 after 2^64 - 1, as the Dice does
    const std::string base = folder + "/" + kind + "-" + std::to_string(seed);
    const std::string preset = base + ".syn";
    const std::string out = base + (o.pcm ? ".pcm" : ".wav");

    std::memset(buffer->bytes(), 0, SAMPLE_BUFFER_BYTES);
    Synth synth(buffer->bytes());
    synth.patch.outputRate = o.outputRate;
    synth.patch.stereo = o.stereo ? 1 : 0;
    synth.patch.sixteenBit = o.sixteenBit ? 1 : 0;

    // The discarded draws' messages concern no written file: they are dropped. When the roll
    // said anything, its last draw is made again so that its own messages reach the terminal.
    resetNotificationState();
    sink.beginSound(preset + ": ");
    std::string discarded;
    sink.captureInto(&discarded);
    Dice dice(seed);
    const RollResult rolled = roll(synth, *o.random, dice, PatchLocks());
    sink.captureInto(nullptr);
    if (!discarded.empty()) {
      resetNotificationState();
      sink.beginSound(preset + ": ");
      synth.make();
    }
    bool meant = fileOscillatorsSound(synth.patch, sink) && !sink.errorShown();
    if (rolled.dud) {
      sink.line("Warning", "near-silent or audible for less than " +
                               std::to_string(MIN_AUDIBLE_MS) + " ms in every one of " +
                               std::to_string(rolled.draws) + " draws; the last one is written");
      meant = false;
    }

    bool written;
    int error = 0;
    {
      WaitScope wait;
      written = replaceFile(preset, encodePreset(synth.patch), error, &batch);
    }
    if (!written) errorBox("Can't save", "%s: %s", systemErrorText(error).c_str(), preset.c_str());
    written = writeSound(synth.renderer, out, o.pcm, &batch) && written;
    if (!written || !meant) status = 1;
  }

  return syncBatch(batch, folder, sink) ? status : 1;
}

}  // namespace quenor
