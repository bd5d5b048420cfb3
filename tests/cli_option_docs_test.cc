// The manual page's source and the bash completion name exactly the options the program
// declares, command by command: none missing, none the program does not take. Both files are
// read from the source tree as the package ships them.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/options.h"

namespace kestrune {
namespace {

using Names = std::set<std::string>;

std::string SourceFile(const std::string& relative) {
  std::ifstream file(std::string(KESTRUNE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  EXPECT_TRUE(file.good() || file.eof()) << relative;
  EXPECT_FALSE(text.str().empty()) << relative;
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Every match of the first group of `pattern` in `text`.
Names Matches(const std::string& text, const std::regex& pattern) {
  Names names;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

// "--name" or "--name ARG" for each option `command` takes, the general ones aside.
Names DeclaredOptions(std::string_view command, bool with_argument) {
  Names names;
  for (const CliOption* option : OptionsOf(command)) {
    std::string name(option->name);
    if (with_argument && !option->argument.empty()) name += " " + std::string(option->argument);
    names.insert(name);
  }
  return names;
}

Names GeneralOptionNames() {
  Names names;
  for (const CliOption& option : GeneralOptions()) names.insert(std::string(option.name));
  return names;
}

// The lines of the manual source written for the kestrune-cli page alone.
std::vector<std::string> CliManualLines() {
  std::vector<std::string> lines;
  bool for_cli = false;
  for (const std::string& line : Lines(SourceFile("packaging/manual-pages.txt"))) {
    if (line.starts_with("%for ")) {
      for_cli = line == "%for kestrune-cli";
      continue;
    }
    if (for_cli) lines.push_back(line);
  }
  return lines;
}

// The manual's words, markup removed: "**--deadline** __YYYY-MM-DD__" as "--deadline YYYY-MM-DD".
std::string Plain(std::string text) {
  return std::regex_replace(text, std::regex(R"(\*\*|__)"), "");
}

TEST(CliOptionDocsTest, TheManualPageListsEveryOptionWithItsArgument) {
  // Each tagged paragraph of OPTIONS names one option and its placeholder, or an option's
  // short and long forms ("-h, --help").
  Names listed;
  bool in_options = false;
  for (const std::string& line : CliManualLines()) {
    if (line.starts_with("== ")) in_options = line == "== OPTIONS";
    if (!in_options || !line.starts_with(": ")) continue;
    std::string tag = Plain(line.substr(2));
    if (std::size_t comma = tag.find(", "); comma != std::string::npos) {
      listed.insert(tag.substr(0, comma));
      tag = tag.substr(comma + 2);
    }
    listed.insert(tag);
  }

  Names declared = {"--version"};  // a command of its own, taken alone
  for (std::string_view command : CommandsWithOptions()) {
    declared.merge(DeclaredOptions(command, /*with_argument=*/true));
  }
  for (const CliOption& option : GeneralOptions()) {
    declared.insert(std::string(option.name));
    if (!option.alias.empty()) declared.insert(std::string(option.alias));
  }
  EXPECT_EQ(listed, declared);
}

TEST(CliOptionDocsTest, TheManualSynopsisGivesEachCommandItsOptions) {
  const std::regex option(R"(\*\*(--?[a-z][a-z-]*)\*\*)");
  for (std::string_view command : CommandsWithOptions()) {
    SCOPED_TRACE(command);
    const std::string start = "**kestrune-cli " + std::string(command) + "**";
    std::vector<std::string> synopses;
    for (const std::string& line : CliManualLines()) {
      std::string_view text = line;
      if (text.starts_with("| ")) text.remove_prefix(2);
      if (text.starts_with(start)) synopses.emplace_back(text);
    }
    ASSERT_EQ(synopses.size(), 1u);
    EXPECT_EQ(Matches(synopses[0], option), DeclaredOptions(command, /*with_argument=*/false));
  }
}

TEST(CliOptionDocsTest, TheCompletionOffersEachCommandItsOptions) {
  const std::string script = SourceFile("packaging/kestrune-cli.bash-completion");
  for (std::string_view command : CommandsWithOptions()) {
    SCOPED_TRACE(command);
    // "    encrypt)\n      options='--deadline ...'" in the case over the command.
    const std::regex arm("\\n\\s*" + std::string(command) + "\\)\\s*\\n\\s*options='([^']*)'");
    const Names lists = Matches(script, arm);
    ASSERT_EQ(lists.size(), 1u);
    Names offered;
    std::istringstream words(*lists.begin());
    for (std::string word; words >> word;) offered.insert(word);

    Names expected = DeclaredOptions(command, /*with_argument=*/false);
    expected.merge(GeneralOptionNames());
    EXPECT_EQ(offered, expected);
  }
}

// After an option that takes a value the completion offers that value's kind (a file, or
// nothing for a date or a count), never options or the command's paths.
TEST(CliOptionDocsTest, TheCompletionKnowsWhichOptionsTakeAValue) {
  const std::string script = SourceFile("packaging/kestrune-cli.bash-completion");
  const std::size_t start = script.find("case \"$previous\" in");
  ASSERT_NE(start, std::string::npos);
  const std::size_t end = script.find("\n  esac", start);
  ASSERT_NE(end, std::string::npos);
  Names arms;
  for (const std::string& line : Lines(script.substr(start, end - start))) {
    std::smatch match;
    if (!std::regex_match(line, match, std::regex(R"(\s*(--[a-z][a-z| -]*)\))"))) continue;
    std::istringstream names(match[1].str());
    for (std::string name; names >> name;) {
      if (name != "|") arms.insert(name);
    }
  }

  Names taking_values;
  for (std::string_view command : CommandsWithOptions()) {
    for (const CliOption* option : OptionsOf(command)) {
      if (!option->argument.empty()) taking_values.insert(std::string(option->name));
    }
  }
  EXPECT_EQ(arms, taking_values);
}

}  // namespace
}  // namespace kestrune
