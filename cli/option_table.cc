#include "cli/option_table.h"

namespace kestrune {
namespace {

constexpr std::size_t kDescriptionColumn = 26;
constexpr std::string_view kNameIndent = "  ";

}  // namespace

std::string FormatOptionHelp(std::span<const CliOption> options) {
  std::string text;
  for (const CliOption& option : options) {
    std::string line(kNameIndent);
    if (!option.alias.empty()) line.append(option.alias).append(", ");
    line.append(option.name);
    if (!option.argument.empty()) line.append(" ").append(option.argument);
    std::string_view help = option.help;
    for (bool first = true; first || !help.empty(); first = false) {
      if (line.size() >= kDescriptionColumn) {
        // A name too long for its column: the description starts on the next line.
        text.append(line).append("\n");
        line.clear();
      }
      line.resize(kDescriptionColumn, ' ');
      const std::size_t end = help.find('\n');
      line.append(help.substr(0, end));
      text.append(line).append("\n");
      line.clear();
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  return text;
}

}  // namespace kestrune
