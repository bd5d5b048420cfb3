#include "cli/option_table.h"

namespace kestrune {
namespace {

constexpr std::size_t kDescriptionColumn = 26;
constexpr std::size_t kMinimumGap = 2;  // spaces between a name and its description
constexpr std::string_view kNameIndent = "  ";

}  // namespace

std::string OptionHelpLines(const CliOption& option, std::string_view description) {
  std::string text;
  std::string prefix(kNameIndent);
  if (!option.alias.empty()) prefix.append(option.alias).append(", ");
  prefix.append(option.name);
  if (!option.argument.empty()) prefix.append(" ").append(option.argument);
  if (prefix.size() + kMinimumGap > kDescriptionColumn) {
    // A name too long for its column: the description starts on the next line.
    text.append(prefix).append("\n");
    prefix.clear();
  }
  prefix.resize(kDescriptionColumn, ' ');
  std::string_view rest = description;
  while (true) {
    const std::size_t end = rest.find('\n');
    text.append(prefix).append(rest.substr(0, end)).append("\n");
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
    prefix.assign(kDescriptionColumn, ' ');
  }
  return text;
}

std::string FormatOptionHelp(std::span<const CliOption> options) {
  std::string text;
  for (const CliOption& option : options) text += OptionHelpLines(option, Text(option.help));
  return text;
}

}  // namespace kestrune
