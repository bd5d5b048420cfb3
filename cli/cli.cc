#include "cli/cli.h"

#include "cli/convert_command.h"
#include "cli/generate_command.h"
#include "cli/inspect_command.h"
#include "cli/master_key_command.h"
#include "cli/options.h"
#include "cli/text_table.h"
#include "engine/product_version.h"
#include "ui/window/run_wording.h"
#include "ui/window/text_catalogue.h"

namespace kestrune {

std::string CliHelpText() {
  // The options' lines come from their declarations.
  return R"(Usage: kestrune-cli encrypt [OPTIONS] PATH...
       kestrune-cli decrypt [OPTIONS] PATH...
       kestrune-cli inspect [--json] [--expiring-within DAYS]
                            [--password-file FILE | --password-stdin] PATH...
       kestrune-cli master-key set|status
       kestrune-cli generate
       kestrune-cli --help
       kestrune-cli --version

encrypt turns each file NAME into NAME.psw beside it; decrypt turns NAME.psw back into
NAME. The original is deleted only once its converted copy is complete and on disk. A file
the other name already holds is replaced.
A PATH may be a file or a folder; a folder stands for every file below it (hidden files
too; symbolic links are not followed). All PATHs make one run of at most 1,000,000 files.
encrypt takes the files whose names do not end in .psw (any case), decrypt those that do;
a file PATH of the other kind is named on standard error as skipped. Empty files are passed
over.

Options of encrypt and decrypt:
)" + FormatOptionHelp(PasswordOptions()) +
         FormatOptionHelp(EncryptOptions()) + FormatOptionHelp(GeneralOptions()) + R"(
Without --password-file, --password-stdin or --generate the password is asked on the
terminal without echo, twice when encrypting. It is never taken as an argument. A line's
ending ("\n" or "\r\n") is not part of the password. The password is read in the locale's
encoding (LC_ALL, LC_CTYPE, LANG) and stored in CP932, where it may take at most 31 bytes.
While a master key is set, every file encrypted records it, and the master key opens such a
file even past its deadline; it cannot be used as an encryption password.

inspect reports on each .psw file named, or found below a folder PATH by the same walk,
and writes nothing: its original size; its decryption deadline ("none" or null when it has
none) and the days left until it (0 on the deadline day, when the password still opens it,
negative once it has passed); whether a master key was recorded in it; whether the master key
set on this machine opens it (yes, no, or "not set"/null when none is set); and, with
--password-file or --password-stdin, whether that password opens it today (yes; wrong, shown
as )" + std::string(Text(TextId::kNotAuthorisedLabel)) +
         "; expired, shown as " + std::string(Text(TextId::kExpiredLabel)) +
         R"(). Without one of those options there are no password
answers: inspect never asks on the terminal. A file that is not a .psw file of this
installation is named with the cause: shorter than a .psw header, not sealed under this
installation's header key (another header key, or not a .psw file), or damaged (its size is
not the one its header implies: cut short or added to), or a read error. It never shows a
password or a master key, or any part of them.
)" + FormatOptionHelp(InspectOptions()) +
         R"(Without --json: a table with a row per file, the path last (control characters in it shown
as ?).

master-key set asks for the machine's master key twice on the terminal (at most 30 bytes in
CP932) and stores it in Master.Key. master-key status says whether one is set and where
the store is: $ProgramData/Brevanta/Kestrune when ProgramData is set, otherwise
$XDG_DATA_HOME/Brevanta/Kestrune (default ~/.local/share).
generate prints one generated password of 30 letters and digits.
--version prints the program's version and build in one line.

Environment:
  KESTRUNE_HEADER_KEY     the header key .psw headers and Master.Key are sealed under, in
                          place of the built-in one. Files sealed under one header key open
                          only under the same key.

Output:
  Progress goes to standard error: live lines on a terminal, a line at each tenth of the run
  otherwise. Each file not converted is named on standard error with the reason. At the end
  a summary of the run's counts goes to standard output. inspect writes its table or JSON
  lines to standard output, and to standard error only notes (a PATH skipped, no file to
  show).

Exit status:
  0  every file was converted, skipped or passed over; inspect: every file could be read
  1  at least one file was not converted (wrong password, deadline passed, not a .psw file
     of this installation, read, write or delete error, a folder that could not be read,
     files past the 1,000,000th), or the master key could not be stored; inspect: at
     least one file could not be read or was not a .psw file of this installation (or a
     folder could not be read)
  2  usage error, or the run was refused before any file was touched (no PATH or an empty
     one, a PATH that does not exist, no files to convert, no or unreadable password,
     password too long or not expressible in CP932, passwords that do not match, the master
     key as the encryption password, deadline before today)
  130, 143  the run was stopped by Ctrl-C (SIGINT) or SIGTERM: the file in progress was left
     as it was (its unfinished copy removed), files not begun were not touched, and the
     summary so far was printed. One Ctrl-C is enough.

Files named .kestrune-<16 hex digits>.tmp are unfinished copies of a run that was killed
(for instance by a power cut); .kestrune-<16 hex digits>.old keep the earlier file of an
output's name. Neither is ever converted. The next run over the same folder removes every
abandoned .tmp, and an abandoned .old when the file still has another name; an .old left
alone may be the only copy of that earlier file.
)";
}

int Refuse(std::ostream& err, std::string_view message) {
  err << kCliName << ": " << WithoutControlCharacters(message) << '\n';
  return kExitUsage;
}

std::string RefusalMessage(const RunRefusal& refusal, RunMode mode) {
  switch (refusal.check) {
    case RunCheck::kPathMissing:
      return refusal.path + ": " + std::string(Text(TextId::kPathMissing));
    case RunCheck::kUnusableCharacters:
      // Characters CP932 lacks are said by ConvertPasswordToCp932; a zero byte is left.
      return "the password has a zero byte";
    case RunCheck::kPasswordTooLong:
      return "the password is longer than 31 bytes (counted in CP932)";
    default:
      return std::string(RefusalText(refusal.check, mode));
  }
}

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, CliServices& services) {
  CliOptions options;
  std::string error;
  if (!ParseArguments(args, &options, &error)) {
    err << kCliName << ": " << WithoutControlCharacters(error) << '\n'
        << FormatText(TextId::kTryHelpLine, {{"program", kCliName}}) << '\n';
    return kExitUsage;
  }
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
  return kExitUsage;
}

}  // namespace kestrune
