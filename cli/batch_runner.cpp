#include "cli/batch_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "base/text.h"
#include "cli/sound_job.h"
#include "cli/worker_pool.h"
#include "notify/notifications.h"
#include "patch/preset_file.h"
#include "patch/preset_text.h"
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

// The files the presets of a batch read (the presets themselves and the sound files they play),
// so that no preset's output replaces a file another preset reads: that would destroy the
// user's file, and the other preset's sound would depend on which of the two a worker made
// first. An existing file is known by its device and inode (a link or "./" is the same file); a
// name that does not exist yet by its folder's real path and its name in lower case, since the
// look-up beside a preset takes a name of the folder that matches ignoring case.
class ReadFiles {
 public:
  void add(const std::string& file, std::size_t preset) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
      byFile_[{st.st_dev, st.st_ino}].push_back({file, preset});
    } else {
      byName_[nameKey(file)].push_back({file, preset});
    }
  }
  // A file a preset other than `preset` reads that writing out would replace, with that
  // preset's index.
  std::optional<std::pair<std::string, std::size_t>> replacedBy(const std::string& out,
                                                                std::size_t preset) const {
    if (!byFile_.empty()) {
      struct stat st {};
      if (::stat(out.c_str(), &st) == 0)
        if (auto use = other(byFile_, std::make_pair(st.st_dev, st.st_ino), preset)) return use;
    }
    if (!byName_.empty()) return other(byName_, nameKey(out), preset);
    return std::nullopt;
  }

 private:
  using Uses = std::vector<std::pair<std::string, std::size_t>>;
  static std::string nameKey(const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path path(file);
    std::error_code ec;
    const fs::path folder =
        fs::weakly_canonical(path.has_parent_path() ? path.parent_path() : fs::path("."), ec);
    std::string name = path.filename().string();
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return folder.string() + "/" + name;
  }
  template <class Key>
  static std::optional<std::pair<std::string, std::size_t>> other(const std::map<Key, Uses>& uses,
                                                                  const Key& key,
                                                                  std::size_t preset) {
    const auto at = uses.find(key);
    if (at == uses.end()) return std::nullopt;
    for (const auto& use : at->second)
      if (use.second != preset) return use;
    return std::nullopt;
  }
  std::map<std::pair<dev_t, ino_t>, Uses> byFile_;
  std::map<std::string, Uses> byName_;
};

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

  const SoundFormat format = formatOfNamedFiles(o);
  const std::string extension(formatInfo(format).extension);
  std::vector<SoundJob> jobs;
  std::vector<std::optional<JobResult>> results(o.args.size());
  std::vector<std::size_t> todo;
  // Output name in the folder -> the preset that writes it, so that no preset of the batch
  // overwrites another's sound.
  std::map<std::string, std::string> claimed;
  for (std::size_t i = 0; i < o.args.size(); ++i) {
    const std::string& preset = o.args[i];
    const std::string name = replaceExtension(baseName(preset), extension.c_str());
    jobs.push_back({preset, folder + "/" + name, formatOfOutput(o, name)});
    const auto [at, isNew] = claimed.emplace(name, preset);
    if (isNew) {
      todo.push_back(i);
      continue;
    }
    results[i] = JobResult{1, preset + ": Error: not written: " + jobs[i].out +
                                  " is the sound of " + at->second + "\n"};
  }

  // Every preset is read here, once, before anything is written (the workers take the bytes),
  // and a preset whose output would replace a file another preset reads is refused.
  ReadFiles read;
  for (std::size_t k = 0; k < jobs.size(); ++k) {  // a refused name's preset is read all the same
    int error = 0;
    jobs[k].presetBytes = readFileBytes(jobs[k].preset, PRESET_FILE_BYTES, error);
    if (!jobs[k].presetBytes) continue;  // the job reads it again and reports why it cannot
    read.add(jobs[k].preset, k);
    Patch patch;
    if (readPreset(*jobs[k].presetBytes, patch).result != PresetRead::Complete) continue;
    patch.presetPath = jobs[k].preset;
    for (const std::string& file : soundFilesOf(patch)) read.add(file, k);
  }
  std::erase_if(todo, [&](std::size_t k) {
    const auto use = read.replacedBy(jobs[k].out, k);
    if (!use) return false;
    const std::string& user = jobs[use->second].preset;
    const std::string what = use->first == user
                                 ? " is the preset " + user + " of the batch"
                                 : " is the sound file " + use->first + " that " + user + " uses";
    results[k] =
        JobResult{1, jobs[k].preset + ": Error: not written: " + jobs[k].out + what + "\n"};
    return true;
  });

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
  std::vector<WorkerFailure> failed;
  if (workers > 1 && runInWorkers(todo, workers, o.jobs == 0, work, results, printReady, failed)) {
    for (std::size_t k : todo)
      if (!results[k])
        results[k] = JobResult{1, jobs[k].preset +
                                      ": Error: not written: the worker process "
                                      "making it ended before it was done\n"};
    printReady();
    // A worker that crashed after its last record (or failed to send one) fails the batch even
    // though every file came back: its end is a fault this run cannot vouch for.
    for (const WorkerFailure& f : failed) {
      sink.beginSound("");
      sink.line("Error", "the worker process " + std::to_string(f.pid) + " " +
                             describeWorkerEnd(f.waitStatus));
      status = 1;
    }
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
// KIND-SEED.syn and .wav (or .pcm), or with --print-text each preset's text printed as a line.
// Roll k starts from the default Patch on a cleared buffer with its own Dice, so its files depend
// on its seed, the kind and the output options alone. One sync of the folder's file system for
// the whole run, as for --out-dir.
int renderRandom(const RenderOptions& o, TerminalSink& sink, RandomRoll roll) {
  const bool files = !o.printText;
  const std::string folder = o.outDir.value_or("");
  BatchSync batch;
  if (files && !openBatchFolder(folder, batch, sink)) return 1;

  const std::string kind(soundKindName(*o.random));
  SampleBuffer* const buffer = &processBuffer();
  int status = 0;
  for (uint32_t k = 0; k < o.count.value_or(1); ++k) {
    const uint64_t seed = *o.seed + k;  // counts on from 0 after 2^64 - 1, as the Dice does
    const std::string name = kind + "-" + std::to_string(seed);
    const std::string base = files ? folder + "/" + name : name;
    const std::string preset = base + ".syn";
    const SoundFormat format = formatOfNamedFiles(o);
    const std::string out = base + std::string(formatInfo(format).extension);

    std::memset(buffer->bytes(), 0, SAMPLE_BUFFER_BYTES);
    Synth synth(buffer->bytes());
    setOutput(synth.patch, outputChoiceOf(o));

    // The discarded draws' messages concern no written file: they are dropped. When the roll
    // said anything, its last draw is made again so that its own messages reach the terminal.
    resetNotificationState();
    sink.beginSound(preset + ": ");
    const SeedRoll seeded = rollSeed(synth, *o.random, seed, PatchLocks(), roll);
    const RollResult& rolled = seeded.result;
    // With --loudness the kept draw is made once more, levelled; the draws are judged as made.
    LoudnessRequest loudness(o, format);
    if (seeded.said || loudness.levelling()) {
      resetNotificationState();
      sink.beginSound(preset + ": ");
      synth.levelling = loudness.levelling();
      synth.make();
    }
    bool meant = !sink.errorShown();
    if (!loudness.reported(sink)) {
      status = 1;
      continue;
    }
    if (rolled.dud) {
      sink.line("Warning", "near-silent or audible for less than " +
                               std::to_string(MIN_AUDIBLE_MS) + " ms in every one of " +
                               std::to_string(rolled.draws) + " draws; the last one is written");
      meant = false;
    }

    if (!files) {
      const std::string line = presetText(encodePreset(synth.patch)) + "\n";
      int error = 0;
      if (!writeAllBytes(STDOUT_FILENO,
                         {reinterpret_cast<const uint8_t*>(line.data()), line.size()}, error)) {
        errorBox("Can't save", "%s: standard output", systemErrorText(error).c_str());
        return 1;
      }
      if (!meant) status = 1;
      continue;
    }

    // The sound first: a preset that exists always has its sound, whatever stops the run.
    bool written = writeSound(synth.renderer, out, format, o, &batch, sink, titleOfPreset(preset));
    if (written) {
      int error = 0;
      {
        WaitScope wait;
        written = replaceFile(preset, encodePreset(synth.patch), error, &batch);
      }
      if (!written)
        errorBox("Can't save", "%s: %s", systemErrorText(error).c_str(), preset.c_str());
    }
    if (!written || !meant) status = 1;
  }

  return !files || syncBatch(batch, folder, sink) ? status : 1;
}

}  // namespace quenor
