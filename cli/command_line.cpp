/*
 * Ends a program with its text and exit status: help and version text go to standard output, usage
 * errors to standard error. None of these calls returns to its caller, so no later argument is
 * read.
 */
#include "cli/command_line.h"

#include <cstdio>
#include <cstdlib>

#include "base/version.h"
#include "notify/notifications.h"

namespace quenor::command_line {

void showHelp(const std::string& text) {
  // Standard output may be unbuffered: the write itself can be the one that fails.
  const bool written = std::fputs(text.c_str(), stdout) >= 0;
  // A failure that appears only when buffered text is flushed must give status 1 too.
  std::exit(std::fflush(stdout) == 0 && written ? 0 : 1);
}

void showVersion() { showHelp(programVersionName() + "\n"); }

void usageError(std::string_view program, const std::string& message) {
  const std::string name(program);
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), visibleText(message).c_str(),
               name.c_str());
  std::exit(USAGE_ERROR_STATUS);
}

void unknownOption(std::string_view program, std::string_view option) {
  usageError(program, "unknown option '" + std::string(option) + "'");
}

bool isOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

}  // namespace quenor::command_line
