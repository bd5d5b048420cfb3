/*
 * Turns the argument list into a CliOptions, or a CliStatus that says what is wrong. The first
 * argument picks the command; for encrypt, decrypt and inspect one loop then sorts the rest into
 * paths and options. Each option is looked up in the command's own tables, checked against those
 * given before, and applied through its function pointer, which writes into the same CliOptions.
 * Parsing stops at the first error or help request, so the result may then be partly filled.
 */
#include "cli/options.h"

#include <optional>
#include <string_view>

#include "cli/convert_command.h"
#include "cli/inspect_command.h"
#include "texts/text_catalogue.h"

namespace kestrune {
namespace {

// These entries have no apply function. The parser handles them by name before ParseOption, and
// OptionsOf leaves them out, so the null pointer is not called.
constexpr CliOption kGeneralOptions[] = {
    {.name = "--help", .alias = "-h", .help = TextId::kHelpOptionHelp},
    {.name = "--", .help = TextId::kEndOfOptionsHelp},
};
// Bound by position: reordering kGeneralOptions without changing these indexes would swap the
// meaning of --help and "--".
constexpr const CliOption& kHelpOption = kGeneralOptions[0];
constexpr const CliOption& kEndOfOptions = kGeneralOptions[1];

// The order here is the order in which CommandsTaking names the commands. A command added here
// also needs its branch in OptionsOf, or it will match no option.
constexpr std::string_view kCommandsWithOptions[] = {"encrypt", "decrypt", "inspect"};

bool IsHelp(std::string_view arg) { return arg == kHelpOption.name || arg == kHelpOption.alias; }

// An option's name without any "=value": a mistyped option may carry a secret.
std::string_view OptionName(std::string_view arg) { return arg.substr(0, arg.find('=')); }

const CliOption* FindOption(const std::vector<const CliOption*>& options, std::string_view name) {
  for (const CliOption* option : options) {
    if (option->name == name) return option;
  }
  return nullptr;
}

// "encrypt" or "encrypt and inspect": the commands that take the option; empty for none.
std::string CommandsTaking(std::string_view name) {
  std::string commands;
  for (std::string_view command : kCommandsWithOptions) {
    if (!FindOption(OptionsOf(command), name)) continue;
    if (!commands.empty()) commands += Text(TextId::kCommandsJoiner);
    commands += command;
  }
  return commands;
}

class ArgumentParser {
 public:
  ArgumentParser(const std::vector<std::string>& args, CliOptions* options)
      : args_(args), options_(*options) {}

  CliStatus Parse() {
    if (args_.empty()) {
      return CliStatus(TextId::kNoCommandGiven,
                       {{"commands", std::string(Text(TextId::kCommandChoices))}});
    }
    const std::string& command = args_[0];
    if (IsHelp(command)) return Help();
    if (command == "--version") {
      options_.version = true;
      return NoMoreArguments(1);
    }
    if (command == "master-key") return ParseMasterKey();
    if (command == "generate") {
      options_.command = CliCommand::kGenerate;
      return NoMoreArguments(1);
    }
    if (command == "encrypt") {
      options_.mode = RunMode::kEncrypt;
    } else if (command == "decrypt") {
      options_.mode = RunMode::kDecrypt;
    } else if (command == "inspect") {
      // Takes its password as decrypt does.
      options_.command = CliCommand::kInspect;
      options_.mode = RunMode::kDecrypt;
    } else {
      // OptionName cuts at '=' here too: an option put first by mistake, such as --password=abc,
      // is reported as --password.
      return CliStatus(TextId::kUnknownCommand,
                       {{"command", std::string(OptionName(command))},
                        {"commands", std::string(Text(TextId::kCommandChoices))}});
    }
    options_of_command_ = OptionsOf(command);
    bool options_ended = false;
    for (index_ = 1; index_ < args_.size(); ++index_) {
      const std::string& arg = args_[index_];
      // An empty argument and a lone "-" count as paths, as does everything after "--".
      if (options_ended || arg.size() < 2 || arg[0] != '-') {
        options_.paths.push_back(arg);
      } else if (arg == kEndOfOptions.name) {
        options_ended = true;
      } else if (IsHelp(arg)) {
        return Help();
      } else if (CliStatus status = ParseOption(arg); !status.ok()) {
        return status;
      }
    }
    if (options_.paths.empty()) return CliStatus(TextId::kNoFilesGiven);
    return CliStatus::Ok();
  }

 private:
  CliStatus ParseMasterKey() {
    if (args_.size() < 2) return CliStatus(TextId::kMasterKeyNeedsAction);
    const std::string& action = args_[1];
    if (IsHelp(action)) return Help();
    if (action == "set") {
      options_.command = CliCommand::kMasterKeySet;
    } else if (action == "status") {
      options_.command = CliCommand::kMasterKeyStatus;
    } else {
      return CliStatus(TextId::kUnknownMasterKeyAction,
                       {{"action", std::string(OptionName(action))}});
    }
    return NoMoreArguments(2);
  }

  // Commands without arguments take only --help after their words.
  CliStatus NoMoreArguments(std::size_t words) {
    // `words` is how many arguments are already used up. For {"master-key", "set", "x"} it is 2,
    // and args_[2], "x", is refused.
    if (args_.size() <= words) return CliStatus::Ok();
    if (IsHelp(args_[words])) return Help();
    return CliStatus(TextId::kUnexpectedArgument,
                     {{"argument", std::string(OptionName(args_[words]))}});
  }

  CliStatus ParseOption(std::string_view arg) {
    const std::string_view name = OptionName(arg);
    std::optional<std::string> value;
    // An absent value and an empty one differ: "--password-file" leaves `value` unset, so the next
    // argument is taken, while "--password-file=" sets it to an empty string, which
    // TakePasswordFile refuses.
    if (name.size() < arg.size()) value = std::string(arg.substr(name.size() + 1));

    const CliOption* option = FindOption(options_of_command_, name);
    if (!option) return UnknownOption(name);
    for (const CliOption* given : given_) {
      // The first test is needed because two unset optionals compare equal; without it, options
      // that belong to no group would exclude each other. A repeat of a grouped option also stops
      // here, before the `once` test.
      if (option->one_way_of && given->one_way_of == option->one_way_of) {
        return CliStatus(TextId::kOneWayOnly, {{"what", std::string(Text(*option->one_way_of))}});
      }
      if (option->once && given == option) {
        return CliStatus(TextId::kGivenTwice, {{"option", std::string(name)}});
      }
    }
    given_.push_back(option);
    if (option->argument.empty()) {
      if (value) return CliStatus(TextId::kTakesNoValue, {{"option", std::string(name)}});
      // A flag gets an empty value so that the dereference below is valid.
      value.emplace();
    } else if (CliStatus status = TakeValue(name, &value); !status.ok()) {
      return status;
    }
    return option->apply(*value, &options_);
  }

  // An option this command does not take: another command's, or none at all.
  CliStatus UnknownOption(std::string_view name) {
    if (std::string commands = CommandsTaking(name); !commands.empty()) {
      return CliStatus(TextId::kAppliesOnlyTo,
                       {{"option", std::string(name)}, {"commands", std::move(commands)}});
    }
    CliStatus unknown(TextId::kUnknownOption, {{"option", std::string(name)}});
    if (name.starts_with("--pass"))
      return std::move(unknown).Then(TextId::kPasswordNeverAnArgument);
    return unknown;
  }

  // The value of `name`: its "=value" part, else the next argument.
  CliStatus TakeValue(std::string_view name, std::optional<std::string>* value) {
    if (*value) return CliStatus::Ok();
    // Moving index_ on also makes the loop in Parse skip the value: with {"decrypt",
    // "--password-file", "pw.txt", "a.psw"} it goes from 1 to 2, and the loop continues at 3. The
    // next argument is taken even if it starts with '-'.
    if (index_ + 1 >= args_.size()) {
      return CliStatus(TextId::kNeedsAValue, {{"option", std::string(name)}});
    }
    *value = args_[++index_];
    return CliStatus::Ok();
  }

  CliStatus Help() {
    options_.help = true;
    return CliStatus::Ok();
  }

  const std::vector<std::string>& args_;
  CliOptions& options_;
  std::size_t index_ = 0;
  std::vector<const CliOption*> options_of_command_;
  std::vector<const CliOption*> given_;  // in the order given
};

}  // namespace

CliStatus ParseArguments(const std::vector<std::string>& args, CliOptions* options) {
  *options = CliOptions{};
  return ArgumentParser(args, options).Parse();
}

std::span<const CliOption> GeneralOptions() { return kGeneralOptions; }

std::span<const std::string_view> CommandsWithOptions() { return kCommandsWithOptions; }

std::vector<const CliOption*> OptionsOf(std::string_view command) {
  std::vector<std::span<const CliOption>> tables;
  if (command == "encrypt") tables = {PasswordOptions(), EncryptOptions()};
  if (command == "decrypt") tables = {PasswordOptions()};
  if (command == "inspect") tables = {InspectOptions(), PasswordOptions()};
  std::vector<const CliOption*> options;
  for (std::span<const CliOption> table : tables) {
    // Stores pointers into the declaring tables, not copies, so those tables must outlive the
    // list. ParseOption also compares these pointers to recognise a repeated option.
    for (const CliOption& option : table) options.push_back(&option);
  }
  return options;
}

}  // namespace kestrune
