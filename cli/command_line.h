// What every Quenor program does alike on its command line: --help (-h) prints the program's
// usage on standard output and --version its version line, each ending the program with status
// 0; a usage error prints "PROGRAM: message" and "Try 'PROGRAM --help'." on standard error and
// ends it with status 2.
#pragma once

#include <string>
#include <string_view>

namespace quenor::command_line {

inline constexpr int USAGE_ERROR_STATUS = 2;

// Prints text on standard output and exits with 0.
[[noreturn]] void showHelp(const std::string& text);
// Prints "Quenor v1.2" on standard output and exits with 0.
[[noreturn]] void showVersion();
// Prints "program: message" and the hint to standard error and exits with 2.
[[noreturn]] void usageError(std::string_view program, const std::string& message);
// The usage error of an option the program does not have.
[[noreturn]] void unknownOption(std::string_view program, std::string_view option);

// True for an argument written as an option: "-x", "--name"; "-" alone names standard input or
// output, and is no option.
bool isOption(std::string_view argument);

}  // namespace quenor::command_line
