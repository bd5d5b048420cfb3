#include "cli/options.h"

#include <optional>
#include <string_view>

#include "cli/date_stamp.h"

namespace kestrune {
namespace {

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// An option's name without any "=value": a mistyped option may carry a secret.
std::string_view OptionName(std::string_view arg) { return arg.substr(0, arg.find('=')); }

// Far enough for any deadline a file can hold (9999-12-31).
constexpr std::int64_t kMaxDays = 9'999'999;

// A count of days in decimal digits alone, 0 to kMaxDays.
std::optional<std::int64_t> ParseDays(std::string_view text) {
  if (text.empty() || text.size() > 7) return std::nullopt;
  std::int64_t days = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    days = days * 10 + (c - '0');
  }
  return days;
}

class ArgumentParser {
 public:
  ArgumentParser(const std::vector<std::string>& args, CliOptions* options, std::string* error)
      : args_(args), options_(*options), error_(*error) {}

  bool Parse() {
    if (args_.empty()) return Fail("no command given: " + std::string(kCommands));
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
      return Fail("unknown command '" + std::string(OptionName(command)) + "': expected " +
                  std::string(kCommands));
    }
    bool options_ended = false;
    for (index_ = 1; index_ < args_.size(); ++index_) {
      const std::string& arg = args_[index_];
      if (options_ended || arg.size() < 2 || arg[0] != '-') {
        options_.paths.push_back(arg);
      } else if (arg == "--") {
        options_ended = true;
      } else if (IsHelp(arg)) {
        return Help();
      } else if (!ParseOption(arg)) {
        return false;
      }
    }
    if (options_.paths.empty()) return Fail("no files given");
    return true;
  }

 private:
  static constexpr std::string_view kCommands = "encrypt, decrypt, inspect, master-key or generate";

  bool ParseMasterKey() {
    if (args_.size() < 2) return Fail("master-key needs set or status");
    const std::string& action = args_[1];
    if (IsHelp(action)) return Help();
    if (action == "set") {
      options_.command = CliCommand::kMasterKeySet;
    } else if (action == "status") {
      options_.command = CliCommand::kMasterKeyStatus;
    } else {
      return Fail("unknown master-key action '" + std::string(OptionName(action)) +
                  "': expected set or status");
    }
    return NoMoreArguments(2);
  }

  // Commands without arguments take only --help after their words.
  bool NoMoreArguments(std::size_t words) {
    if (args_.size() <= words) return true;
    if (IsHelp(args_[words])) return Help();
    return Fail("unexpected argument '" + std::string(OptionName(args_[words])) + "'");
  }

  bool ParseOption(std::string_view arg) {
    const std::string_view name = OptionName(arg);
    std::optional<std::string> value;
    if (name.size() < arg.size()) value = std::string(arg.substr(name.size() + 1));

    if (name == "--generate") {
      if (options_.mode != RunMode::kEncrypt) return Fail("--generate applies to encrypt only");
      if (value) return Fail("--generate takes no value");
      if (password_given_) return Fail("give the password one way only");
      password_given_ = true;
      options_.generate_password = true;
      return true;
    }
    if (name == "--password-file" || name == "--password-stdin") {
      if (password_given_) return Fail("give the password one way only");
      password_given_ = true;
      if (name == "--password-stdin") {
        if (value) return Fail("--password-stdin takes no value");
        options_.password_source = PasswordSource::kStandardInput;
        return true;
      }
      options_.password_source = PasswordSource::kFile;
      if (!TakeValue(name, &value)) return false;
      if (value->empty()) return Fail("--password-file needs a file name");
      options_.password_file = std::move(*value);
      return true;
    }
    if (name == "--deadline") {
      if (options_.mode != RunMode::kEncrypt) return Fail("--deadline applies to encrypt only");
      if (deadline_given_) return Fail("--deadline given twice");
      deadline_given_ = true;
      if (!TakeValue(name, &value)) return false;
      std::optional<std::string> stamp = ParseDateStamp(*value);
      if (!stamp) return Fail("invalid deadline '" + *value + "': expected a real date YYYY-MM-DD");
      options_.deadline = std::move(*stamp);
      return true;
    }
    const bool inspecting = options_.command == CliCommand::kInspect;
    if (name == "--json") {
      if (!inspecting) return Fail("--json applies to inspect only");
      if (value) return Fail("--json takes no value");
      options_.json = true;
      return true;
    }
    if (name == "--expiring-within") {
      if (!inspecting) return Fail("--expiring-within applies to inspect only");
      if (options_.expiring_within) return Fail("--expiring-within given twice");
      if (!TakeValue(name, &value)) return false;
      options_.expiring_within = ParseDays(*value);
      if (!options_.expiring_within) {
        return Fail("invalid --expiring-within '" + *value +
                    "': expected a number of days from 0 to " + std::to_string(kMaxDays));
      }
      return true;
    }
    std::string message = "unknown option '" + std::string(name) + "'";
    if (name.starts_with("--pass")) {
      message +=
          " (a password is never taken as an argument: use --password-file FILE or "
          "--password-stdin, or type it when asked)";
    }
    return Fail(message);
  }

  // The value of `name`: its "=value" part, else the next argument.
  bool TakeValue(std::string_view name, std::optional<std::string>* value) {
    if (*value) return true;
    if (index_ + 1 >= args_.size()) return Fail(std::string(name) + " needs a value");
    *value = args_[++index_];
    return true;
  }

  bool Help() {
    options_.help = true;
    return true;
  }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  const std::vector<std::string>& args_;
  CliOptions& options_;
  std::string& error_;
  std::size_t index_ = 0;
  bool password_given_ = false;
  bool deadline_given_ = false;
};

}  // namespace

bool ParseArguments(const std::vector<std::string>& args, CliOptions* options, std::string* error) {
  *options = CliOptions{};
  return ArgumentParser(args, options, error).Parse();
}

}  // namespace kestrune
