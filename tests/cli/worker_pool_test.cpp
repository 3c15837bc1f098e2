// The worker pool's parent reads how every worker ended: a worker that dies by a signal or exits
// non-zero is reported even when all its results came back before it died.
#include "cli/worker_pool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace quenor {
namespace {

// A job that the results have no room for: as the fourth job it stands for work that a worker
// does after every result is in; past the first three it is what a worker reading one job past
// the end would take.
constexpr std::size_t PAST_THE_END = 99;

struct EndCase {
  const char* name;
  int workers;
  std::size_t jobCount;  // of 0, 1, 2, PAST_THE_END
  std::size_t dyingJob;  // the job whose work ends its worker
  int signal;            // 0: _exit(3) instead of a signal
  std::size_t resultsBack;
  bool fails;
};

TEST(WorkerPool, AWorkerThatDoesNotEndWellIsReported) {
  const EndCase cases[] = {
      {"every job taken once, none past the end", 1, 3, PAST_THE_END, SIGSEGV, 3, false},
      {"every job taken once, several workers", 3, 3, PAST_THE_END, SIGSEGV, 3, false},
      {"killed by a signal after every result is in", 1, 4, PAST_THE_END, SIGSEGV, 3, true},
      {"exits non-zero after every result is in", 2, 4, PAST_THE_END, 0, 3, true},
      {"killed by a signal in its second job", 1, 3, 1, SIGSEGV, 1, true},
      {"exits non-zero in a job", 2, 3, 2, 0, 2, true},
      {"a signal with several workers", 3, 3, 0, SIGABRT, 2, true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::size_t> all = {0, 1, 2, PAST_THE_END};
    const std::span<const std::size_t> jobs(all.data(), c.jobCount);
    auto work = [&](std::size_t job) {
      if (job == c.dyingJob) {
        if (c.signal == 0) _exit(3);
        signal(c.signal, SIG_DFL);
        raise(c.signal);
      }
      return JobResult{0, "job " + std::to_string(job) + "\n"};
    };
    std::vector<std::optional<JobResult>> results(3);
    std::vector<WorkerFailure> failed;
    ASSERT_TRUE(runInWorkers(
        jobs, c.workers, false, work, results, [] {}, failed));
    std::size_t back = 0;
    for (const auto& r : results) back += r.has_value();
    EXPECT_EQ(back, c.resultsBack);
    if (!c.fails) {
      EXPECT_TRUE(failed.empty());
      continue;
    }
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_GT(failed[0].pid, 0);
    if (c.signal == 0) {
      EXPECT_EQ(describeWorkerEnd(failed[0].waitStatus), "exited with status 3");
    } else {
      ASSERT_TRUE(WIFSIGNALED(failed[0].waitStatus));
      EXPECT_EQ(WTERMSIG(failed[0].waitStatus), c.signal);
      EXPECT_EQ(describeWorkerEnd(failed[0].waitStatus)
                    .rfind("was killed by signal " + std::to_string(c.signal) + " (", 0),
                0u);
    }
  }
}

// Records longer than a pipe holds arrive in several reads, split anywhere (a page of the pipe
// at a time, so a record a few bytes over a page is cut in its last bytes): each message comes
// back whole, in its job's place.
TEST(WorkerPool, LongMessagesArriveWhole) {
  std::vector<std::size_t> jobs;
  for (std::size_t k = 0; k < 48; ++k) jobs.push_back(k);
  // Job k's record (12 bytes, then the message) is (k / 3 + 1) pages and 1 ... 3 bytes, or
  // for k = 45 ... 47 exactly 16, 17 and 18 pages.
  const auto messageFor = [](std::size_t k) {
    const std::size_t record = k < 45 ? (k / 3 + 1) * 4096 + k % 3 + 1 : (k - 29) * 4096;
    std::string m(record - 12, static_cast<char>('a' + k % 26));
    m.back() = '\n';
    return m;
  };
  for (const int workers : {1, 3}) {
    SCOPED_TRACE(workers);
    std::vector<std::optional<JobResult>> results(jobs.size());
    std::vector<WorkerFailure> failed;
    ASSERT_TRUE(runInWorkers(
        jobs, workers, false,
        [&](std::size_t k) {
          return JobResult{static_cast<int>(k % 2), messageFor(k)};
        },
        results, [] {}, failed));
    EXPECT_TRUE(failed.empty());
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      ASSERT_TRUE(results[k]) << k;
      EXPECT_EQ(results[k]->status, static_cast<int>(k % 2)) << k;
      EXPECT_TRUE(results[k]->messages == messageFor(k)) << k;
    }
  }
}

}  // namespace
}  // namespace quenor
