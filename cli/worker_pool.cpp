/*
 * Runs a batch's jobs in forked child processes and gathers their results in the parent. The
 * children share one counter in a shared mapping, and each takes its next job from there. A
 * finished job goes back as a length-prefixed record through the worker's own pipe, which the
 * parent polls and cuts into whole records. The parent reads until the pipes close and only then
 * waits for the children, so a worker blocked on a full pipe cannot stall the batch.
 */
#include "cli/worker_pool.h"

#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "soundfiles/file_io.h"

namespace quenor {
namespace {

// Low byte first: 258 becomes the bytes 2, 1, 0, 0.
void putWord(std::string& to, uint32_t v) {
  for (int i = 0; i < 4; ++i) to.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// The caller must have checked that four bytes are there from at.
uint32_t getWord(const std::string& from, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(from[at + i])) << (8 * i);
  return v;
}

// A record: the job's index, its status and its messages' length, then the messages.
bool sendRecord(int fd, uint32_t index, const JobResult& result) {
  std::string record;
  putWord(record, index);
  putWord(record, static_cast<uint32_t>(result.status));
  putWord(record, static_cast<uint32_t>(result.messages.size()));
  record += result.messages;
  int error = 0;
  return writeAllBytes(fd, {reinterpret_cast<const uint8_t*>(record.data()), record.size()}, error);
}

}  // namespace

std::string describeWorkerEnd(int waitStatus) {
  // Tested first, since -1 is no real wait status and the macros below would misread it.
  if (waitStatus == WORKER_NOT_WAITED) return "could not be waited for";
  if (WIFSIGNALED(waitStatus)) {
    const int number = WTERMSIG(waitStatus);
    const char* name = strsignal(number);
    return "was killed by signal " + std::to_string(number) +
           (name ? std::string(" (") + name + ")" : std::string());
  }
  if (WIFEXITED(waitStatus)) return "exited with status " + std::to_string(WEXITSTATUS(waitStatus));
  return "ended with wait status " + std::to_string(waitStatus);
}

int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask comes first because it can allow fewer CPUs than are online; should sysconf
  // give -1, the result is still 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

namespace {

struct Worker {
  pid_t pid;
  int fd;                // the read end of its pipe; -1 once it is closed
  std::string received;  // bytes of records not yet whole
};

// A worker's life after the fork: takes jobs from the shared counter until none is left and
// sends each result through fd.
[[noreturn]] void runWorker(std::span<const std::size_t> jobs, uint32_t* next, int fd,
                            const std::function<JobResult(std::size_t)>& work) {
  for (;;) {
    // The add is atomic, so no two workers get the same position; relaxed order is enough because
    // the counter is all they share.
    const uint32_t k = __atomic_fetch_add(next, 1, __ATOMIC_RELAXED);
    if (k >= jobs.size()) break;
    const JobResult result = work(jobs[k]);
    if (!sendRecord(fd, static_cast<uint32_t>(jobs[k]), result)) _exit(1);
  }
  // _exit skips the exit handlers and stdio buffers inherited from the parent.
  _exit(0);
}

// Reads the workers' records as they come until every pipe is closed, filling results by index.
void collectResults(std::vector<Worker>& running, std::vector<std::optional<JobResult>>& results,
                    const std::function<void()>& arrived) {
  std::size_t open = running.size();
  while (open > 0) {
    std::vector<pollfd> polls;
    for (const Worker& w : running)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    if (poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (Worker& w : running) {
      if (w.fd < 0) continue;
      const pollfd* p = nullptr;
      for (const pollfd& q : polls)
        if (q.fd == w.fd) p = &q;
      // A hang-up counts as readable: only the read that returns 0 shows that the pipe is
      // finished.
      if (!p || !(p->revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[65536];
      const ssize_t n = read(w.fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      // End of file or a read error retires the pipe; a record cut short is dropped, so its job's
      // result stays empty.
      if (n <= 0) {
        close(w.fd);
        w.fd = -1;
        --open;
        continue;
      }
      w.received.append(chunk, static_cast<std::size_t>(n));
      // One read may hold several records or part of one. With a length of 5 a record needs 17
      // bytes, so 15 stay here until the next read.
      while (w.received.size() >= 12) {
        const uint32_t length = getWord(w.received, 8);
        if (w.received.size() < 12 + length) break;
        const uint32_t index = getWord(w.received, 0);
        if (index < results.size())
          results[index] =
              JobResult{static_cast<int>(getWord(w.received, 4)), w.received.substr(12, length)};
        w.received.erase(0, 12 + length);
      }
      arrived();
    }
  }
}

}  // namespace

bool runInWorkers(std::span<const std::size_t> jobs, int workers, bool fitToWork,
                  const std::function<JobResult(std::size_t)>& work,
                  std::vector<std::optional<JobResult>>& results,
                  const std::function<void()>& arrived, std::vector<WorkerFailure>& failed) {
  // An ordinary variable would be copied by fork, and every worker would then run all the jobs.
  void* shared =
      mmap(nullptr, sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return false;
  auto* next = static_cast<uint32_t*>(shared);
  *next = 0;

  std::vector<Worker> running;
  // Unflushed output would be copied into each worker and could be printed again.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  for (int w = 0; w < workers; ++w) {
    if (fitToWork && w > 0) {
      const uint32_t taken = __atomic_load_n(next, __ATOMIC_RELAXED);
      // The counter can pass the job count, as each finishing worker adds one more. With 5 jobs, 3
      // taken and 2 workers running, 2 are left and no third starts.
      const std::size_t left = jobs.size() - std::min<std::size_t>(taken, jobs.size());
      if (left <= running.size()) break;
    }
    int fds[2];
    if (pipe(fds) != 0) break;
    const pid_t pid = fork();
    if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      break;
    }
    if (pid == 0) {
      // A worker ends with the program, however the program ends.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      // If the parent died before prctl took effect, its death signal would never come.
      if (getppid() != parent) _exit(1);
      close(fds[0]);
      for (const Worker& other : running) close(other.fd);
      runWorker(jobs, next, fds[1], work);
    }
    // While the parent held this end open, the pipe would never report its end and collectResults
    // would not return.
    close(fds[1]);
    running.push_back({pid, fds[0], {}});
  }
  // A pipe or fork that fails later only means fewer workers, which still share all the jobs.
  if (running.empty()) {
    munmap(shared, sizeof(uint32_t));
    return false;
  }

  collectResults(running, results, arrived);
  for (Worker& w : running) {
    // Still open only after poll failed; closing it makes a worker's further writes fail, so the
    // wait below can end.
    if (w.fd >= 0) close(w.fd);
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(w.pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (ended != w.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      failed.push_back({w.pid, ended == w.pid ? status : WORKER_NOT_WAITED});
  }
  munmap(shared, sizeof(uint32_t));
  return true;
}

}  // namespace quenor
