// The web build's test programs run under node as a program started from a shell would: with
// the shell's usual umask. Emscripten's C library starts with 0777, which would give every new
// file no permission bits at all (0666 less the umask), so a file written once could not be
// written again.
#include <sys/stat.h>

namespace {

const int SHELL_UMASK = (::umask(022), 0);

}  // namespace
