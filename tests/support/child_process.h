// Runs work in a child process that is killed after `seconds`, so that a test of "never waits"
// fails instead of hanging the suite.
#pragma once

#include <functional>

namespace quenor::testing {

enum class Outcome { Passed, Failed, Hung };

// Passed when work() returned true in the child; Hung when the time ran out first.
Outcome inChildWithin(unsigned seconds, const std::function<bool()>& work);

}  // namespace quenor::testing
