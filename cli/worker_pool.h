// Worker processes for a batch: each takes the next job from a shared counter as it finishes
// one, so a heavy job holds up one worker only, and sends its result back through a pipe.
#pragma once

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

// The CPUs this process may run on (at least 1).
int usableCores();

// Runs work(i) for every i of jobs in `workers` child processes (with fitToWork, at most
// `workers`: the next one is started only while more jobs are left than the started workers
// will take, so a batch of light jobs that the first workers finish while the others would
// still be starting starts fewer); results[i] is filled as each
// result comes back, and arrived() is called after each read. A job whose worker ended before
// it was done (a crash, a signal) keeps an empty results[i]. False, with nothing done, when no
// worker could be started.
bool runInWorkers(std::span<const std::size_t> jobs, int workers, bool fitToWork,
                  const std::function<JobResult(std::size_t)>& work,
                  std::vector<std::optional<JobResult>>& results,
                  const std::function<void()>& arrived);

}  // namespace quenor
