// The command line CreateProcessW is handed for a list of arguments, quoted so that the child's
// CommandLineToArgvW (and the C runtime's own parsing) gives back every argument as it was:
// blanks, quotes and backslashes included, with no shell in between; and where one argument
// lies in such a line. Pure; safe from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

std::wstring QuotedCommandLine(const std::vector<std::wstring>& arguments);

struct CommandLineSpan {
  std::size_t start = 0;   // the argument's first character
  std::size_t length = 0;  // its characters, quotes and backslashes included
};

// Where argument `index` (1 or more; 0 is the program's name) lies in `command_line`, read by
// the rules CommandLineToArgvW parses with; nothing when the line has fewer arguments. Blanking
// those characters leaves every other argument as it was.
std::optional<CommandLineSpan> CommandLineArgumentSpan(std::wstring_view command_line, int index);

}  // namespace kestrune
