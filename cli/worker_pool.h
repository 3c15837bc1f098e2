// Worker processes for a batch: each takes the next job from a shared counter as it finishes
// one, so a heavy job holds up one worker only, and sends its result back through a pipe.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quenor {

// What a job gives back: its exit status (0 or 1) and its message lines.
struct JobResult {
  int status = 0;
  std::string messages;
};

// A worker that did not end with exit status 0: its process id and its wait status
// (WORKER_NOT_WAITED when waitpid failed).
inline constexpr int WORKER_NOT_WAITED = -1;
struct WorkerFailure {
  pid_t pid = 0;
  int waitStatus = 0;
};

// How a worker ended, for a message: "was killed by signal 11 (Segmentation fault)" or "exited
// with status 3".
std::string describeWorkerEnd(int waitStatus);

// The CPUs this process may run on (at least 1).
int usableCores();

// Runs work(i) for every i of jobs in `workers` child processes (with fitToWork, at most
// `workers`: the next one is started only while more jobs are left than the started workers
// will take, so a batch of light jobs that the first workers finish while the others would
// still be starting starts fewer); results[i] is filled as each
// result comes back, and arrived() is called after each read. A job whose worker ended before
// it was done (a crash, a signal) keeps an empty results[i]. Every worker that died by a signal
// or exited non-zero is in failed, even when all its results came back first. False, with
// nothing done, when no worker could be started.
bool runInWorkers(std::span<const std::size_t> jobs, int workers, bool fitToWork,
                  const std::function<JobResult(std::size_t)>& work,
                  std::vector<std::optional<JobResult>>& results,
                  const std::function<void()>& arrived, std::vector<WorkerFailure>& failed);

}  // namespace quenor
