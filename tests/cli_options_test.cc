// The command line's grammar: every option's accepted forms, its missing or surplus value, the
// commands it does not apply to, and unknown options, each with its exact message.
#include "cli/options.h"

#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli.h"
#include "tests/support/scoped_language.h"

namespace kestrune {
namespace {

// What a parse produced, in one line: the error, or the command and every field it set.
std::string Describe(const std::vector<std::string>& args) {
  CliOptions options;
  // An error hides whatever was parsed before it, so a failing case can state its message alone:
  // {"encrypt", "p", "--password-file"} describes as "error: --password-file needs a value",
  // without the path already read.
  if (const CliStatus status = ParseArguments(args, &options); !status.ok()) {
    return "error: " + status.Words();
  }
  // Help is looked at before version and before the command, and both return early. So
  // {"--version", "-h"} describes as "help", and {"encrypt", "p", "--help"} shows neither the
  // command nor its path.
  if (options.help) return "help";
  if (options.version) return "version";
  std::string text;
  // There is no default case: a CliCommand value without a case here leaves the text without a
  // command's name, so its expected line cannot match.
  switch (options.command) {
    case CliCommand::kConvert:
      // One command value serves both directions, and only the mode tells them apart.
      text = options.mode == RunMode::kEncrypt ? "encrypt" : "decrypt";
      break;
    case CliCommand::kInspect:
      // Inspecting is expected to carry the decrypting mode. The other wording occurs in no
      // expected string, so a parse that sets the wrong mode fails the case.
      text = options.mode == RunMode::kDecrypt ? "inspect" : "inspect (encrypting?)";
      break;
    case CliCommand::kMasterKeySet:
      text = "master-key set";
      break;
    case CliCommand::kMasterKeyStatus:
      text = "master-key status";
      break;
    case CliCommand::kGenerate:
      text = "generate";
      break;
  }
  // The words from here on come in this fixed order, whatever the order of the arguments:
  // {"inspect", "p", "--json"} and {"inspect", "--json", "--json", "p"} both describe as "inspect
  // json <p>".
  if (options.generate_password) text += " generated";
  // Two sources have a word of their own. A parse that sets neither adds nothing, so {"encrypt",
  // "p"} is just "encrypt <p>".
  if (options.password_source == PasswordSource::kStandardInput) text += " stdin";
  if (options.password_source == PasswordSource::kFile)
    text += " file[" + options.password_file + "]";
  // The deadline is kept as eight digits without hyphens: "2030-01-31" shows as "until 20300131".
  if (options.deadline != kNoDeadline) text += " until " + options.deadline;
  if (options.json) text += " json";
  // Presence is tested, not the number, so that a limit of 0 days still shows as "within 0" and
  // differs from no limit given.
  if (options.expiring_within) text += " within " + std::to_string(*options.expiring_within);
  // The brackets mark where each path starts and ends, which makes visible that "-" or, after
  // "--", "--help" was taken as a path: "encrypt <--help> <-h> <--json>".
  for (const std::string& path : options.paths) text += " <" + path + ">";
  return text;
}

// The messages in English, as the manual page quotes them.
class CliOptionsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the language is set before the body
  // runs and given up when the object goes, whatever language the tests otherwise use.
  testing::ScopedLanguage english_{Language::kEnglish};
};

// Each row is a whole command line without the program's name, compared for equality with its
// one-line description. A field set by mistake therefore fails a row as surely as a wrong message
// does.
TEST_F(CliOptionsTest, EachOptionParsesAsDocumented) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  // Shared by the rows for "--password" and "--passphrase"; rows for other unknown options, such
  // as "--bogus", expect the message without it, so the hint must stay tied to a password's name.
  const std::string kPasswordHint =
      " (a password is never taken as an argument: use --password-file FILE or "
      "--password-stdin, or type it when asked)";
  // Messages name only what stands before "=": "scramble=x" is reported as 'scramble' and
  // "--password=hunter2" as '--password', so a secret typed there is not printed. The rows also
  // fix edges of the values: "007" is read as decimal 7, the eight digits of "12345678" exceed
  // 9999999, and 2024-02-29 is accepted as a leap day while 2030-02-30 is refused.
  const Case cases[] = {
      // Commands and their words.
      {{}, "error: no command given: encrypt, decrypt, inspect, master-key or generate"},
      {{"scramble=x", "p"},
       "error: unknown command 'scramble': expected encrypt, decrypt, inspect, master-key or "
       "generate"},
      {{"encrypt", "p"}, "encrypt <p>"},
      {{"decrypt", "p", "q"}, "decrypt <p> <q>"},
      {{"inspect", "p"}, "inspect <p>"},
      {{"encrypt"}, "error: no files given"},
      {{"master-key", "set"}, "master-key set"},
      {{"master-key", "status"}, "master-key status"},
      {{"master-key"}, "error: master-key needs set or status"},
      {{"master-key", "clear=x"},
       "error: unknown master-key action 'clear': expected set or status"},
      {{"master-key", "set", "x=y"}, "error: unexpected argument 'x'"},
      {{"generate"}, "generate"},
      {{"generate", "--json"}, "error: unexpected argument '--json'"},
      {{"--version"}, "version"},
      {{"--version", "-h"}, "help"},
      {{"--version", "inspect"}, "error: unexpected argument 'inspect'"},

      // Help, wherever a command's options may stand; "--" and "-" end nothing else.
      {{"--help"}, "help"},
      {{"-h"}, "help"},
      {{"encrypt", "p", "--help"}, "help"},
      {{"inspect", "-h", "--bogus"}, "help"},
      {{"master-key", "-h"}, "help"},
      {{"master-key", "status", "--help"}, "help"},
      {{"generate", "-h"}, "help"},
      {{"encrypt", "--", "--help", "-h", "--json"}, "encrypt <--help> <-h> <--json>"},
      {{"decrypt", "-", "p"}, "decrypt <-> <p>"},
      {{"decrypt", "--"}, "error: no files given"},
      {{"encrypt", "--help=x", "p"}, "error: unknown option '--help'"},

      // --password-file FILE: both forms, "=" inside the value, a value that looks like an option.
      {{"encrypt", "--password-file", "pw.txt", "p"}, "encrypt file[pw.txt] <p>"},
      {{"decrypt", "p", "--password-file=a=b"}, "decrypt file[a=b] <p>"},
      {{"inspect", "--password-file", "--json", "p"}, "inspect file[--json] <p>"},
      {{"encrypt", "p", "--password-file"}, "error: --password-file needs a value"},
      {{"encrypt", "--password-file=", "p"}, "error: --password-file needs a file name"},
      {{"encrypt", "--password-file", "", "p"}, "error: --password-file needs a file name"},

      // --password-stdin, --generate: flags; one way to give the password.
      {{"inspect", "--password-stdin", "p"}, "inspect stdin <p>"},
      {{"encrypt", "--password-stdin=1", "p"}, "error: --password-stdin takes no value"},
      {{"encrypt", "--generate", "p"}, "encrypt generated <p>"},
      {{"encrypt", "--generate=yes", "p"}, "error: --generate takes no value"},
      {{"decrypt", "--generate", "p"}, "error: --generate applies to encrypt only"},
      {{"inspect", "--generate", "p"}, "error: --generate applies to encrypt only"},
      {{"encrypt", "--password-stdin", "--password-stdin", "p"},
       "error: give the password one way only"},
      {{"encrypt", "--generate", "--password-file", "f", "p"},
       "error: give the password one way only"},
      {{"decrypt", "--password-file=f", "--password-stdin", "p"},
       "error: give the password one way only"},
      // A second way is said before what is wrong with its form.
      {{"encrypt", "--password-file=f", "--password-stdin=1", "p"},
       "error: give the password one way only"},
      {{"encrypt", "--password-stdin", "--generate=1", "p"},
       "error: give the password one way only"},

      // --deadline YYYY-MM-DD: encrypt only, once, a real date.
      {{"encrypt", "--deadline", "2030-01-31", "p"}, "encrypt until 20300131 <p>"},
      {{"encrypt", "--deadline=2024-02-29", "p"}, "encrypt until 20240229 <p>"},
      {{"encrypt", "p", "--deadline"}, "error: --deadline needs a value"},
      {{"encrypt", "--deadline", "2030-02-30", "p"},
       "error: invalid deadline '2030-02-30': expected a real date YYYY-MM-DD"},
      {{"encrypt", "--deadline=", "p"},
       "error: invalid deadline '': expected a real date YYYY-MM-DD"},
      {{"encrypt", "--deadline", "2030-01-01", "--deadline=2030-01-01", "p"},
       "error: --deadline given twice"},
      {{"decrypt", "--deadline", "2030-01-01", "p"}, "error: --deadline applies to encrypt only"},
      {{"inspect", "--deadline=2030-01-01", "p"}, "error: --deadline applies to encrypt only"},

      // --json: inspect only, a flag.
      {{"inspect", "p", "--json"}, "inspect json <p>"},
      {{"inspect", "--json", "--json", "p"}, "inspect json <p>"},
      {{"inspect", "--json=true", "p"}, "error: --json takes no value"},
      {{"encrypt", "--json", "p"}, "error: --json applies to inspect only"},
      {{"decrypt", "--json=x", "p"}, "error: --json applies to inspect only"},

      // --expiring-within DAYS: inspect only, once, 0 to 9999999 in decimal digits.
      {{"inspect", "--expiring-within", "0", "p"}, "inspect within 0 <p>"},
      {{"inspect", "--expiring-within=9999999", "p"}, "inspect within 9999999 <p>"},
      {{"inspect", "--expiring-within=007", "p"}, "inspect within 7 <p>"},
      {{"inspect", "p", "--expiring-within"}, "error: --expiring-within needs a value"},
      {{"inspect", "--expiring-within", "12345678", "p"},
       "error: invalid --expiring-within '12345678': expected a number of days from 0 to 9999999"},
      {{"inspect", "--expiring-within", "+1", "p"},
       "error: invalid --expiring-within '+1': expected a number of days from 0 to 9999999"},
      {{"inspect", "--expiring-within=", "p"},
       "error: invalid --expiring-within '': expected a number of days from 0 to 9999999"},
      {{"inspect", "--expiring-within=1", "--expiring-within=1", "p"},
       "error: --expiring-within given twice"},
      {{"decrypt", "--expiring-within", "1", "p"},
       "error: --expiring-within applies to inspect only"},

      // Unknown options never repeat their value; a password's name gets a hint.
      {{"encrypt", "--bogus=hunter2", "p"}, "error: unknown option '--bogus'"},
      {{"decrypt", "-x", "p"}, "error: unknown option '-x'"},
      {{"inspect", "--", "p", "--bogus"}, "inspect <p> <--bogus>"},
      {{"encrypt", "--password=hunter2", "p"},
       "error: unknown option '--password'" + kPasswordHint},
      {{"decrypt", "--passphrase", "p"}, "error: unknown option '--passphrase'" + kPasswordHint},
      {{"encrypt", "--json-x", "p"}, "error: unknown option '--json-x'"},
  };
  // A failed row does not stop the loop. The arguments are printed with it, since the line number
  // is the same for every row.
  for (const Case& test : cases) {
    EXPECT_EQ(Describe(test.args), test.expected) << ::testing::PrintToString(test.args);
  }
}

// The options' lines in --help: names from column 2, descriptions aligned at column 26, a name
// that would reach the description's column on a line of its own.
TEST_F(CliOptionsTest, OptionLinesAlignTheirDescriptions) {
  // The last two rows stand on either side of the limit. "--one-space-too-long XY" is 23
  // characters, which with the indent of 2 ends at 25 and leaves one space before column 26, so
  // its description moves down. "--just-short-enough XY" is 22, ends at 24 and leaves the two
  // spaces needed to stay beside it.
  const std::pair<CliOption, std::string_view> options[] = {
      {{.name = "--help", .alias = "-h"}, "first"},
      {{.name = "--level", .argument = "N"}, "one\ntwo"},
      {{.name = "--one-space-too-long", .argument = "XY"}, "below"},
      {{.name = "--just-short-enough", .argument = "XY"}, "beside"},
  };
  std::string lines;
  // The lines are joined into one string, so the comparison also covers the line end after each
  // description and the 26 spaces in front of "two", the second line of a description.
  for (const auto& [option, description] : options) lines += OptionHelpLines(option, description);
  EXPECT_EQ(lines,
            "  -h, --help              first\n"
            "  --level N               one\n"
            "                          two\n"
            "  --one-space-too-long XY\n"
            "                          below\n"
            "  --just-short-enough XY  beside\n");
}

// The usage line of --help written out by hand names exactly the options inspect takes.
TEST_F(CliOptionsTest, TheInspectUsageNamesItsOptions) {
  const std::string help = CliHelpText();
  // The trailing space keeps the search to the command followed by its options. The check below
  // matters because substr would throw if the text were not found.
  const std::size_t start = help.find("kestrune-cli inspect ");
  ASSERT_NE(start, std::string::npos);
  // Searching from `start` skips a "PATH..." that belongs to a usage line further up. The cut
  // works just as well when the options run over more than one line.
  const std::size_t end = help.find("PATH...", start);
  ASSERT_NE(end, std::string::npos);
  const std::string usage = help.substr(start, end - start);
  // A match stops at the first character that is neither a lowercase letter nor a hyphen, so an
  // option written with its placeholder gives the bare name. A short form such as "-h" has only
  // one hyphen and is not matched.
  const std::regex option_name("--[a-z][a-z-]*");
  std::set<std::string> named;
  for (std::sregex_iterator it(usage.begin(), usage.end(), option_name), last; it != last; ++it) {
    named.insert(it->str());
  }
  // Comparing sets ignores order and repetition, but a name found on one side only fails the test,
  // whether the usage line lacks an option or names one too many.
  std::set<std::string> declared;
  for (const CliOption* option : OptionsOf("inspect")) declared.insert(std::string(option->name));
  EXPECT_EQ(named, declared);
}

}  // namespace
}  // namespace kestrune
