#include "cli/cli.h"

#include "cli/convert_command.h"
#include "cli/generate_command.h"
#include "cli/master_key_command.h"
#include "cli/options.h"

namespace kestrune {

std::string CliHelpText() {
  return R"(Usage: kestrune-cli encrypt [OPTIONS] PATH...
       kestrune-cli decrypt [OPTIONS] PATH...
       kestrune-cli --help

encrypt turns each file NAME into NAME.psw beside it; decrypt turns NAME.psw back into
NAME. The original is deleted only once its converted copy is complete and on disk. A file
the other name already holds is replaced.
encrypt skips paths that end in .psw (any case) and decrypt skips paths that do not; skipped
paths are named on standard error and are not failures. Empty files are passed over.

Options:
  --password-file FILE    read the password from the first line of FILE
  --password-stdin        read the password from the first line of standard input
  --deadline YYYY-MM-DD   encrypt only: the last day the password opens the files (today or
                          later). Without it they never expire.
  -h, --help              print this help and exit
  --                      end of options: every later argument is a PATH

Without --password-file or --password-stdin the password is asked on the terminal without
echo, twice when encrypting. It is never taken as an argument. A line's ending ("\n" or
"\r\n") is not part of the password. The password is read in the locale's encoding
(LC_ALL, LC_CTYPE, LANG) and stored in CP932, where it may take at most 31 bytes.

Environment:
  KESTRUNE_HEADER_KEY     the header key .psw headers are sealed under, in place of the
                          built-in one. Files sealed under one header key open only under
                          the same key.

Output:
  Each file not converted is named on standard error with the reason. At the end a summary
  of the run's counts goes to standard output.

Exit status:
  0  every file was converted, skipped or passed over
  1  at least one file was not converted (wrong password, deadline passed, not a .psw file
     of this installation, read, write or delete error)
  2  usage error, or the run was refused before any file was touched (no PATH, no or
     unreadable password, password too long or not expressible in CP932, passwords that do
     not match, deadline before today)
)";
}

int Refuse(std::ostream& err, std::string_view message) {
  err << kCliName << ": " << message << '\n';
  return kExitUsage;
}

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, CliServices& services) {
  CliOptions options;
  std::string error;
  if (!ParseArguments(args, &options, &error)) {
    err << kCliName << ": " << error << "\nTry '" << kCliName << " --help' for more information.\n";
    return kExitUsage;
  }
  if (options.help) {
    out << CliHelpText();
    return kExitOk;
  }
  switch (options.command) {
    case CliCommand::kConvert:
      return RunConvertCommand(options, in, out, err, services);
    case CliCommand::kMasterKeySet:
      return RunMasterKeySet(out, err, services);
    case CliCommand::kMasterKeyStatus:
      return RunMasterKeyStatus(out, services);
    case CliCommand::kGenerate:
      return RunGenerateCommand(out, services);
  }
  return kExitUsage;
}

}  // namespace kestrune
