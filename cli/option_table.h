// One command-line option as the unit that owns it declares it, once: its name, the value it
// takes, its lines in --help, and what it sets in the parsed command line. The parser, --help
// and the tests that hold the manual page and the shell completion to the program all read
// these declarations.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_status.h"
#include "texts/text_catalogue.h"

namespace kestrune {

struct CliOptions;

struct CliOption {
  std::string_view name = {};   // "--deadline"
  std::string_view alias = {};  // a short form ("-h"), or empty
  // The value's placeholder in --help ("YYYY-MM-DD"); empty for a flag, which takes no value.
  // A value comes as "--name=value" or as the next argument.
  std::string_view argument = {};
  TextId help = {};  // its description in --help, '\n' between the lines
  // Options naming the same thing (here "the password") exclude each other and themselves.
  std::optional<TextId> one_way_of = {};
  bool once = false;  // may be given at most once
  // Sets the option from its value (empty for a flag), or says why it refuses the value (its
  // words may quote the value).
  CliStatus (*apply)(std::string_view value, CliOptions* options) = nullptr;
};

// An option's lines in --help: the name and placeholder from column 2, the description from
// column 26 (on a line of its own after a longer name).
std::string OptionHelpLines(const CliOption& option, std::string_view description);

// The options' lines, each with its description in the process's language.
std::string FormatOptionHelp(std::span<const CliOption> options);

}  // namespace kestrune
