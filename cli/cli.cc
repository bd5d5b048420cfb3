/*
 * Turns the arguments into options, answers help and version requests directly, and otherwise
 * hands the options, streams and services to one command, whose return value becomes the exit
 * status. Refuse and RefusalMessage supply the wording and status for runs turned down before they
 * start.
 */
#include "cli/cli.h"

#include "cli/convert_command.h"
#include "cli/generate_command.h"
#include "cli/inspect_command.h"
#include "cli/master_key_command.h"
#include "cli/options.h"
#include "cli/text_table.h"
#include "engine/product_version.h"
#include "texts/run_wording.h"
#include "texts/text_catalogue.h"

namespace kestrune {

std::string CliHelpText() {
  // The options' lines come from their declarations.
  return std::string(Text(TextId::kHelpUsage)) + FormatOptionHelp(PasswordOptions()) +
         FormatOptionHelp(EncryptOptions()) + FormatOptionHelp(GeneralOptions()) +
         FormatText(TextId::kHelpPasswordAndInspect, {{"wrong", Text(TextId::kNotAuthorisedLabel)},
                                                      {"expired", Text(TextId::kExpiredLabel)}}) +
         FormatOptionHelp(InspectOptions()) + std::string(Text(TextId::kHelpTail));
}

int Refuse(std::ostream& err, std::string_view message) {
  // A message may contain a path as typed, and its control characters could otherwise alter the
  // terminal or break the line.
  err << kCliName << ": " << WithoutControlCharacters(message) << '\n';
  return kExitUsage;
}

std::string RefusalMessage(const RunRefusal& refusal, RunMode mode) {
  switch (refusal.check) {
    case RunCheck::kPathMissing:
      return refusal.path + ": " + std::string(Text(TextId::kPathMissing));
    case RunCheck::kUnusableCharacters:
      // Characters CP932 lacks are said by ConvertPasswordToCp932; a zero byte is left.
      return std::string(Text(TextId::kPasswordZeroByte));
    case RunCheck::kPasswordTooLong:
      return std::string(Text(TextId::kPasswordOver31BytesInCp932));
    // The remaining checks share their words with the other front end; the mode is passed because
    // some texts differ between encryption and decryption.
    default:
      return std::string(RefusalText(refusal.check, mode));
  }
}

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, CliServices& services) {
  CliOptions options;
  // A failed parse ends here with status 2, before the help and version flags are looked at, and
  // nothing goes to `out`.
  if (CliStatus status = ParseArguments(args, &options); !status.ok()) {
    err << kCliName << ": " << WithoutControlCharacters(status.Words()) << '\n'
        << FormatText(TextId::kTryHelpLine, {{"program", kCliName}}) << '\n';
    return kExitUsage;
  }
  // Tested before version, so if both flags are set only the help is printed. Neither path looks
  // at the command.
  if (options.help) {
    out << CliHelpText();
    return kExitOk;
  }
  if (options.version) {
    out << VersionLine(kCliName) << '\n';
    return kExitOk;
  }
  switch (options.command) {
    case CliCommand::kConvert:
      return RunConvertCommand(options, in, out, err, services);
    case CliCommand::kInspect:
      return RunInspectCommand(options, in, out, err, services);
    case CliCommand::kMasterKeySet:
      return RunMasterKeySet(out, err, services);
    case CliCommand::kMasterKeyStatus:
      return RunMasterKeyStatus(out, services);
    case CliCommand::kGenerate:
      return RunGenerateCommand(out, err, services);
  }
  // Reached only if the command holds a value that no case above names.
  return kExitUsage;
}

}  // namespace kestrune
