/*
 * Forks, runs the work in the child under an alarm, and turns the way the child ended into an
 * Outcome.
 */
#include "tests/support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quenor::testing {

Outcome inChildWithin(unsigned seconds, const std::function<bool()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(seconds);
    ::_exit(work() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // SIGALRM ends a child that does not handle it; death by another signal counts as Failed.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return Outcome::Hung;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Passed : Outcome::Failed;
}

}  // namespace quenor::testing
