#include "output/helper_program.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#ifndef QUENOR_INSTALL_BINDIR
#define QUENOR_INSTALL_BINDIR "/usr/bin"
#endif

namespace quenor {

namespace {

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The program's path as the kernel was asked to run it, resolved against the current folder of
// the moment it started and through its symbolic links (realpath reads no /proc). Read once,
// before main, so a later chdir does not move it.
std::string pathStartedAs() {
  const char* execfn = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (execfn == nullptr || *execfn == '\0') return {};
  char resolved[PATH_MAX];
  if (realpath(execfn, resolved) != nullptr) return resolved;
  if (*execfn == '/') return execfn;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return {};
  return std::string(cwd) + "/" + execfn;
}

const std::string STARTED_AS = pathStartedAs();

std::string procSelfExe() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  return std::string(self, static_cast<std::size_t>(n));
}

}  // namespace

std::string helperProgramPathFrom(std::string_view name, const std::string& procSelfExe,
                                  const std::string& startedAs, const std::string& installBinDir) {
  std::string folder;
  if (!procSelfExe.empty() && procSelfExe.front() == '/') {
    folder = folderOf(procSelfExe);
  } else if (!startedAs.empty() && startedAs.front() == '/') {
    folder = folderOf(startedAs);
  } else {
    folder = installBinDir;
    if (folder.empty() || folder.back() != '/') folder += '/';
  }
  return folder + std::string(name);
}

std::string helperProgramPath(std::string_view name) {
  return helperProgramPathFrom(name, procSelfExe(), STARTED_AS, QUENOR_INSTALL_BINDIR);
}

}  // namespace quenor
