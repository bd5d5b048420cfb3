// The command line's grammar: `encrypt|decrypt [options] PATH...`,
// `inspect [options] PATH...`, `master-key set|status`, `generate`, `--help` or `--version`.
// Each command's options are declared by the units that own them (PasswordOptions,
// EncryptOptions, InspectOptions); this unit holds which command takes which, and --help and
// "--", which every command with options takes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/run_mode.h"
#include "cli/cli_status.h"
#include "cli/option_table.h"
#include "cli/password_input.h"
#include "engine/psw_format.h"

namespace kestrune {

enum class CliCommand { kConvert, kInspect, kMasterKeySet, kMasterKeyStatus, kGenerate };

struct CliOptions {
  bool help = false;     // print the help and do nothing else
  bool version = false;  // print the version line and do nothing else
  CliCommand command = CliCommand::kConvert;
  RunMode mode = RunMode::kEncrypt;  // with CliCommand::kConvert
  bool generate_password = false;    // encrypt under a freshly generated password
  PasswordSource password_source = PasswordSource::kTerminal;
  std::string password_file;           // with PasswordSource::kFile
  std::string deadline = kNoDeadline;  // YYYYMMDD
  bool json = false;                   // inspect: one JSON object per file
  // inspect: only files whose deadline is at most this many days away (or past).
  std::optional<std::int64_t> expiring_within;
  std::vector<std::string> paths;  // in the order given
};

// Parses the arguments after the program name. On a usage error, what is wrong; its words
// never repeat the value of an unknown option.
CliStatus ParseArguments(const std::vector<std::string>& args, CliOptions* options);

// -h/--help and "--" (the end of the options), taken by every command that takes options.
std::span<const CliOption> GeneralOptions();

// The commands that take options and PATHs: encrypt, decrypt, inspect.
std::span<const std::string_view> CommandsWithOptions();

// The options `command` takes after its word, GeneralOptions aside; empty for any other.
std::vector<const CliOption*> OptionsOf(std::string_view command);

}  // namespace kestrune
