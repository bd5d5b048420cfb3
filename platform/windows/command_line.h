// The command line CreateProcessW is handed for a list of arguments, quoted so that the child's
// CommandLineToArgvW (and the C runtime's own parsing) gives back every argument as it was:
// blanks, quotes and backslashes included, with no shell in between. Pure; safe from any thread.
#pragma once

#include <string>
#include <vector>

namespace kestrune {

std::wstring QuotedCommandLine(const std::vector<std::wstring>& arguments);

}  // namespace kestrune
