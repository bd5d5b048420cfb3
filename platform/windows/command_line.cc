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

bool IsBlank(wchar_t unit) { return unit == L' ' || unit == L'\t'; }

}  // namespace

std::wstring QuotedCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring command_line;
  for (const std::wstring& argument : arguments) AppendQuotedArgument(argument, &command_line);
  return command_line;
}

std::optional<CommandLineSpan> CommandLineArgumentSpan(std::wstring_view command_line, int index) {
  if (index < 1) return std::nullopt;
  const std::wstring_view line = command_line;
  std::size_t at = 0;
  // The program's name ends at the next quote when it starts with one, else at a blank.
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == std::wstring_view::npos ? line.size() : at + 1;
  } else {
    while (at < line.size() && !IsBlank(line[at])) ++at;
  }
  for (int argument = 1;; ++argument) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return std::nullopt;
    const std::size_t start = at;
    // Quotes counted as the parser counts them: a quote after an even run of backslashes
    // opens or closes, and each quote of a run of them moves the count on (modulo 3, where 2
    // is closed again).
    int quotes = 0;
    std::size_t backslashes = 0;
    while (at < line.size() && !(IsBlank(line[at]) && quotes == 0)) {
      if (line[at] == L'\\') {
        ++backslashes;
        ++at;
      } else if (line[at] == L'"') {
        if (backslashes % 2 == 0) ++quotes;
        backslashes = 0;
        for (++at; at < line.size() && line[at] == L'"'; ++at) ++quotes;
        quotes %= 3;
        if (quotes == 2) quotes = 0;
      } else {
        backslashes = 0;
        ++at;
      }
    }
    if (argument == index) return CommandLineSpan{start, at - start};
  }
}

}  // namespace kestrune
