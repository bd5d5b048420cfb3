#include "platform/windows/command_line.h"

namespace kestrune {
namespace {

// Backslashes are plain text except in a run that ends at a quote (or at the closing quote),
// where each stands for half of them: such runs are doubled, and a quote in the text is escaped.
void AppendQuotedArgument(const std::wstring& argument, std::wstring* command_line) {
  if (!command_line->empty()) command_line->push_back(L' ');
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    command_line->append(argument);
    return;
  }
  command_line->push_back(L'"');
  std::size_t backslashes = 0;
  for (wchar_t unit : argument) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    if (unit == L'"') {
      command_line->append(backslashes * 2 + 1, L'\\');
    } else {
      command_line->append(backslashes, L'\\');
    }
    backslashes = 0;
    command_line->push_back(unit);
  }
  command_line->append(backslashes * 2, L'\\');
  command_line->push_back(L'"');
}

}  // namespace

std::wstring QuotedCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring command_line;
  for (const std::wstring& argument : arguments) AppendQuotedArgument(argument, &command_line);
  return command_line;
}

}  // namespace kestrune
