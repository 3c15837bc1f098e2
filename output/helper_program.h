// Where the programs find their helpers (quenor-encode, quenor-play): beside the running program
// and nowhere else. The current folder and PATH are never searched, so a program that happens to
// lie where the user works is never run in a helper's place.
#pragma once

#include <string>
#include <string_view>

namespace quenor {

// The absolute path that `name` has in the running program's folder. The folder is the one of
// /proc/self/exe; without /proc (a chroot or sandbox), the one of the path the program was
// started by (the kernel's AT_EXECFN, made absolute and resolved at start-up, before anything
// can change the current folder); failing both, the install's program folder. The path is
// returned whether or not a file is there: running it then fails with a message naming it.
std::string helperProgramPath(std::string_view name);

// The same, with the sources given: the program's own path as /proc/self/exe reads (empty when
// unreadable), as it was started (absolute, empty when unknown), and the install's program
// folder. What helperProgramPath decides, apart from the system; for tests.
std::string helperProgramPathFrom(std::string_view name, const std::string& procSelfExe,
                                  const std::string& startedAs, const std::string& installBinDir);

}  // namespace quenor
