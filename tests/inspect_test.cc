// kestrune-cli inspect and --version: files made by the real EncryptFile (with and without a
// deadline or a master key, under another header key, cut short, too short), read back through
// RunCli with an injected today; the JSON parsed back by Python's json module; the output
// scanned for key material; and the built program run once.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "build_settings.h"
#include "cli/cli.h"
#include "engine/file_conversion.h"
#include "keys/master_key_store.h"
#include "tests/support/cli_process.h"
#include "tests/support/fault_env.h"
#include "tests/support/process_settings.h"
#include "tests/support/scoped_language.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

using ::kestrune::testing::kOtherHeaderKey;
using ::kestrune::testing::kTestHeaderKey;
using ::kestrune::testing::RandomBytes;
using ::kestrune::testing::ReadText;
using ::kestrune::testing::ScriptedPrompt;
using ::kestrune::testing::TempFolder;
using ::kestrune::testing::WriteFile;
using ::kestrune::testing::WriteText;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Texts chosen so that no piece of three bytes of them can turn up in a path or a word of the
// output by chance.
constexpr char kPassword[] = "Zq7#Lw9!Vx2$";
// Seals the file whose password must come out as "wrong" when kPassword is given.
constexpr char kOtherPassword[] = "Jb4^Np6~Gc1%";
// The key set on the machine in most tests; files sealed with it give master_key_opens true.
constexpr char kMasterKey[] = "Mk5%Rt8&Hy3*";
// Stands for a key the machine no longer holds: a file sealed with it still says that a master key
// was recorded, but the key in force does not open it.
constexpr char kOldMasterKey[] = "Pd0@Uf2+Ks7=";
// "パス" in UTF-8 and in CP932.
constexpr char kPassUtf8[] = "\xE3\x83\x91\xE3\x82\xB9";
// The same two characters take four bytes here and six in UTF-8, so a file sealed with these bytes
// opens for the UTF-8 text only if the typed password is converted before it is tried.
constexpr char kPassCp932[] = "\x83\x70\x83\x58";

// The JSON keys, in the order every line must give them.
const std::vector<std::string> kJsonKeys = {"path",
                                            "original_size",
                                            "deadline",
                                            "days_left",
                                            "master_key_recorded",
                                            "master_key_opens",
                                            "password_opens",
                                            "error"};

// Runs the command line in this process against temporary folders, a fixed date and a scripted
// prompt. Encrypt and MakeMixedFolder make the input with the real encryption, SetMasterKey stores
// the machine's key, Run gives back the exit status and both streams, and ParseJsonLines with
// ByName turns JSON output into rows that can be compared. All of them share env_, so a fault, a
// date or a master key set in a test stays in force for its later runs until it is changed.
class InspectTest : public ::testing::Test {
 protected:
  // Standard output and standard error are kept apart because tests check that errors leave the
  // first one empty and that listings leave the second one empty.
  struct Result {
    int status;
    std::string out;
    std::string err;
  };

  // Runs once before the first test of the suite. The cases that type kPassUtf8 on standard input
  // need typed bytes to be taken as UTF-8, whatever the locale of the machine.
  static void SetUpTestSuite() { ASSERT_TRUE(testing::UseUtf8TypedText()); }

  InspectTest() : env_(DefaultEnv()) {
    // Every days_left in the expected rows counts from this day unless a test moves it. It is a
    // leap day, so a deadline of 1 March 2024 is one day away.
    env_.faults().today = LocalDate{2024, 2, 29};
    // The data folder is redirected to a temporary one, so a master key stored on the machine that
    // runs the tests is neither read nor replaced.
    env_.faults().environment = {{"ProgramData", std::nullopt},
                                 {"XDG_DATA_HOME", data_.path().string()}};
  }

  // `input` is all that standard input holds; a test that passes a password there also has to give
  // --password-stdin. The services are built anew for each call, but env_ and prompt_ are the
  // fixture's own, so changes made to them before the call take effect.
  Result Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CliServices services{env_, prompt_, kTestHeaderKey};
    const int status = RunCli(args, in, out, err, services);
    return {status, out.str(), err.str()};
  }

  // NAME.psw made by the real EncryptFile from a plain file of `size` bytes.
  std::string Encrypt(const std::string& name, std::size_t size, std::string_view password,
                      std::string_view master_key = "", std::string deadline = kNoDeadline,
                      std::string_view header_key = kTestHeaderKey) {
    // The name is joined to folder_, so each file made here is also found by a run that is given
    // the whole folder.
    const std::string plain = folder_ / name;
    // The size doubles as the seed of the random content, which makes a file of a given size hold
    // the same bytes in every run.
    WriteFile(plain, RandomBytes(size, static_cast<std::uint32_t>(size)));
    BatchCounters counters;
    const ConversionContext context{env_, header_key, counters};
    const FileReport report = EncryptFile(
        plain, EncryptInputs{SecretText(password), SecretText(master_key), std::move(deadline)},
        context);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a string. A failed conversion is therefore reported here, and the test goes on with a
    // path that may not exist.
    EXPECT_EQ(report.outcome, FileOutcome::kProcessed) << report.cause;
    // The conversion replaces the plain file, so after this call the folder holds NAME.psw and no
    // longer NAME.
    return plain + ".psw";
  }

  void SetMasterKey(std::string_view key) {
    // The key is stored through env_, hence below data_, and under the same header key that Run
    // passes to the command. A failed ASSERT ends this helper but not the test that called it.
    ASSERT_TRUE(SaveMasterKey(env_, kTestHeaderKey, SecretText(key)).ok());
  }

  // The mixed folder most tests read, in the order the rows are checked (by file name).
  void MakeMixedFolder() {
    // No master key and no deadline: the row shows null for the deadline and the days left, and
    // false for both master key answers.
    Encrypt("plain.txt", 300, kPassword);
    // Ten days after the fixture's today, which puts it exactly on the edge of a window of 10
    // days.
    Encrypt("dated.txt", 1000, kPassword, kMasterKey, "20240310");
    // The deadline is today itself, which still counts as open: 0 days left and the password
    // answers "yes".
    Encrypt("today.txt", 256, kPassword, kMasterKey, "20240229");
    // One day too late: -1 days left, and the right password answers "expired" instead of "yes".
    Encrypt("expired.txt", 17, kPassword, kMasterKey, "20240228");
    // Differs from the machine in both secrets, so one row covers a wrong password together with a
    // recorded master key that is not the one in force.
    Encrypt("oldkey.txt", 40, kOtherPassword, kOldMasterKey, "20250101");
    // Sealed under another header key than the one Run uses, so nothing in its header can be read
    // and its row holds only an error.
    Encrypt("otherkey.txt", 500, kPassword, "", kNoDeadline, kOtherHeaderKey);
    const std::string cut = Encrypt("cut.txt", 1000, kPassword);
    // Long enough to keep a readable header but not the data it announces: 1,000 plain bytes make
    // a file of 1,088, and 500 are left. The error message quotes both numbers.
    std::filesystem::resize_file(cut, 500);
    // Too short to hold even a header, which gives a different error from the file that was cut.
    WriteFile(folder_ / "short.psw", RandomBytes(40, 9));
    WriteText(folder_ / "notes.txt", "not a .psw file, never inspected");
  }

  // Each JSON line parsed by Python's json module, given back as one line per object: whether
  // its keys came in the expected order, then its values as Python's json.dumps writes them.
  std::vector<std::string> ParseJsonLines(const std::string& json) {
    // The three helper files go to scratch_, because in folder_ they would lie among the files
    // being inspected.
    const std::string input = scratch_ / "lines.json";
    const std::string parsed = scratch_ / "parsed.txt";
    const std::string script = scratch_ / "parse.py";
    WriteText(input, json);
    WriteText(script,
              "import json, sys\n"
              "keys = sys.argv[2].split(',')\n"
              "with open(sys.argv[1], 'rb') as f:\n"
              "    for line in f.read().decode('utf-8').split('\\n')[:-1]:\n"
              "        o = json.loads(line)\n"
              "        print(list(o.keys()) == keys,\n"
              "              json.dumps([o[k] for k in keys], ensure_ascii=True))\n");
    // The names travel as one argument joined by commas, which the script splits again; a key that
    // contained a comma would break this.
    std::string keys;
    for (const std::string& key : kJsonKeys) keys += (keys.empty() ? "" : ",") + key;
    const std::string command =
        "python3 '" + script + "' '" + input + "' '" + keys + "' > '" + parsed + "' 2>&1";
    // Error output goes to the same file as the rows, so when Python fails, its own message is
    // what the check below prints.
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "python3 could not parse the lines: " << ReadText(parsed);
    std::vector<std::string> lines;
    std::istringstream text(ReadText(parsed));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  // Rows of a parsed listing keyed by the file's base name (or the folder's path).
  static std::map<std::string, std::string> ByName(const std::vector<std::string>& rows,
                                                   const std::string& folder) {
    // A map sorts by name, so callers need not care in which order the folder was walked. Two rows
    // with the same name would leave only the later one.
    std::map<std::string, std::string> named;
    // The leading True is part of the prefix, so a row whose keys came in the wrong order does not
    // match it.
    const std::string prefix = "True [\"" + folder + "/";
    for (const std::string& row : rows) {
      if (!row.starts_with(prefix)) {
        // Kept whole under its own text instead of being dropped, so an unexpected row shows up as
        // a difference in the comparison.
        named[row] = row;
        continue;
      }
      // The first quote after the prefix ends the name, so this works only for names without a
      // quote in them.
      const std::size_t end = row.find('"', prefix.size());
      // Skips the closing quote, the comma and the blank. The row True ["DIR/a.psw", 20, null]
      // becomes the key a.psw with the value 20, null] and its bracket stays, as in the expected
      // texts.
      named[row.substr(prefix.size(), end - prefix.size())] = row.substr(end + 3);
    }
    return named;
  }

  TempFolder folder_;
  TempFolder data_;
  TempFolder scratch_;
  FaultEnv env_;
  ScriptedPrompt prompt_;
};

TEST_F(InspectTest, JsonGivesEachFileItsAnswers) {
  MakeMixedFolder();
  SetMasterKey(kMasterKey);
  // Taken after the files and the master key were made, since those steps go through the same env_
  // and may add to the trace themselves.
  const std::size_t trace_before = env_.trace().size();
  const Result result =
      Run({"inspect", "--json", "--password-stdin", folder_.path()}, std::string(kPassword) + "\n");
  // The three are the file under another header key, the cut one and the short one. A wrong
  // password or a passed deadline is an answer and does not count as a failure.
  EXPECT_EQ(result.status, 1) << "three files could not be read";
  EXPECT_EQ(env_.trace().size(), trace_before) << "inspect changes nothing on the disk";
  EXPECT_EQ(result.err, "");

  const std::map<std::string, std::string> rows =
      ByName(ParseJsonLines(result.out), folder_.path().string());
  // Values after the path: original_size, deadline, days_left, master_key_recorded,
  // master_key_opens, password_opens, error.
  const std::map<std::string, std::string> expected = {
      {"plain.txt.psw", "300, null, null, false, false, \"yes\", null]"},
      {"dated.txt.psw", "1000, \"2024-03-10\", 10, true, true, \"yes\", null]"},
      {"today.txt.psw", "256, \"2024-02-29\", 0, true, true, \"yes\", null]"},
      {"expired.txt.psw", "17, \"2024-02-28\", -1, true, true, \"expired\", null]"},
      {"oldkey.txt.psw", "40, \"2025-01-01\", 307, true, false, \"wrong\", null]"},
      {"otherkey.txt.psw",
       "null, null, null, null, null, null, \"not a .psw file sealed under this "
       "installation's header key\"]"},
      {"cut.txt.psw",
       "null, null, null, null, null, null, \"damaged: the file has 500 bytes where its "
       "header implies 1,088 (cut short or added to)\"]"},
      {"short.psw", "null, null, null, null, null, null, \"shorter than a .psw header\"]"},
  };
  // Comparing whole maps also catches a missing or an extra row, so it shows that notes.txt was
  // passed over. The 307 days of oldkey.txt are the 306 that remain of the leap year 2024 after 29
  // February, and one more to reach 1 January.
  EXPECT_EQ(rows, expected);
}

TEST_F(InspectTest, AnswersFollowThePasswordTheMasterKeyAndToday) {
  // One file serves all cases. Only the options, the input, the machine's key and the date change,
  // so each difference between the rows comes from those.
  const std::string file = Encrypt("doc.txt", 600, kPassCp932, kMasterKey, "20240301");
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string input;
    std::string machine_master_key;  // empty: none set
    LocalDate today;
    std::string values;  // after the path
  };
  // With no master key set, master_key_opens is null, meaning not known; with one that does not
  // fit, it is false. The password stops opening the file the day after the deadline, while the
  // recorded master key typed as a password still opens it a year later. From 1 March 2024 to 1
  // March 2025 there are 365 days, as the leap day lies before the start.
  const Case cases[] = {
      {"no password, no master key set",
       {},
       "",
       "",
       {2024, 2, 29},
       "600, \"2024-03-01\", 1, true, null, null, null]"},
      {"typed in UTF-8, held in CP932",
       {"--password-stdin"},
       kPassUtf8,
       "",
       {2024, 2, 29},
       "600, \"2024-03-01\", 1, true, null, \"yes\", null]"},
      {"on the deadline day",
       {"--password-stdin"},
       kPassUtf8,
       kMasterKey,
       {2024, 3, 1},
       "600, \"2024-03-01\", 0, true, true, \"yes\", null]"},
      {"the day after",
       {"--password-stdin"},
       kPassUtf8,
       kMasterKey,
       {2024, 3, 2},
       "600, \"2024-03-01\", -1, true, true, \"expired\", null]"},
      {"a year later, the master key typed",
       {"--password-stdin"},
       kMasterKey,
       kOldMasterKey,
       {2025, 3, 1},
       "600, \"2024-03-01\", -365, true, false, \"yes\", null]"},
      {"wrong password from a file",
       {"--password-file", scratch_ / "pw.txt"},
       "",
       "",
       {2024, 2, 29},
       "600, \"2024-03-01\", 1, true, null, \"wrong\", null]"},
  };
  // Written with a Windows line ending and before the loop, because the last case reads it by
  // path.
  WriteText(scratch_ / "pw.txt", std::string(kOtherPassword) + "\r\n");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Removes a master key left by the case before, which would otherwise turn an expected null
    // into true or false.
    std::filesystem::remove_all(data_.path() / "Brevanta");
    if (!test.machine_master_key.empty()) SetMasterKey(test.machine_master_key);
    env_.faults().today = test.today;
    std::vector<std::string> args = {"inspect", "--json"};
    args.insert(args.end(), test.options.begin(), test.options.end());
    args.push_back(file);
    const Result result = Run(args, test.input);
    // Even the expired and the wrong password cases exit with 0: the question was answered, and
    // only a file that cannot be read makes the status 1.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(prompt_.prompts, IsEmpty()) << "inspect never asks on the terminal";
    EXPECT_THAT(ParseJsonLines(result.out), ElementsAre("True [\"" + file + "\", " + test.values));
  }
  // This holds because the last case sets no master key: the loop removed the folder at the start
  // of that case, so only inspect could have made it again. A case with a key placed last would
  // break the check.
  EXPECT_FALSE(std::filesystem::exists(data_.path() / "Brevanta"))
      << "looking for the master key makes no data folder";
}

TEST_F(InspectTest, TheTableUsesTheWindowsWordsAndLinesUpItsColumns) {
  MakeMixedFolder();
  SetMasterKey(kMasterKey);
  const std::string dated = folder_ / "dated.txt.psw";
  const std::string oldkey = folder_ / "oldkey.txt.psw";
  const std::string plain = folder_ / "plain.txt.psw";
  const std::string expired = folder_ / "expired.txt.psw";
  const std::string cut = folder_ / "cut.txt.psw";
  // The files are named one by one, in an order that is not alphabetical, and the rows are checked
  // in that same order below.
  const Result result = Run({"inspect", "--password-stdin", dated, oldkey, plain, expired, cut},
                            std::string(kPassword) + "\n");
  EXPECT_EQ(result.status, 1);
  std::vector<std::string> lines;
  std::istringstream text(result.out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // One heading and five rows. ASSERT, since the lines are indexed from here on.
  ASSERT_EQ(lines.size(), 6u) << result.out;
  // Independently of the table's own count: ASCII takes one column, each three-byte UTF-8
  // character (the Japanese here) two.
  const auto columns = [](std::string_view text) {
    std::size_t width = 0;
    // The step and the width both depend on the lead byte. "サイズ" is nine bytes and counts as six
    // columns, where a plain byte count would put the headings out of line with the rows.
    for (std::size_t i = 0; i < text.size();
         i += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 3) {
      width += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
    }
    return width;
  };
  // Every row's path begins in the column the "ファイル" (file) heading does.
  const std::size_t file_column = columns(lines[0].substr(0, lines[0].rfind("ファイル")));
  EXPECT_EQ(lines[0].find("サイズ  "), 0u) << "the size heading, wider than the numbers";
  EXPECT_THAT(lines[0], HasSubstr("残り日数"));
  EXPECT_THAT(lines[0], HasSubstr("復号化期限"));
  EXPECT_THAT(lines[0], HasSubstr("マスターキー"));
  EXPECT_THAT(lines[0], HasSubstr("パスワード"));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t path_at = lines[i].find(folder_.path().string());
    // Has to stop the test on failure, because the next line cuts the row at this position.
    ASSERT_NE(path_at, std::string::npos) << lines[i];
    EXPECT_EQ(columns(lines[i].substr(0, path_at)), file_column) << lines[i];
  }
  // The columns, split on runs of blanks (no value here holds two blanks).
  const auto cells = [](const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = line.find_first_not_of(' ');
    while (start != std::string::npos) {
      // Two blanks end a cell and a single one does not, so an error text with blanks in it stays
      // in one piece. Without a further gap, the rest of the line is the last cell.
      std::size_t end = line.find("  ", start);
      parts.push_back(line.substr(start, end == std::string::npos ? end : end - start));
      start = end == std::string::npos ? end : line.find_first_not_of(' ', end);
    }
    return parts;
  };
  EXPECT_THAT(cells(lines[1]),
              ElementsAre("1,000", "2024-03-10", "10", "はい", "はい", "はい", dated));
  EXPECT_THAT(cells(lines[2]),
              ElementsAre("40", "2025-01-01", "307", "はい", "いいえ", "認証誤り", oldkey));
  // A file without a deadline shows a word for "none" in the deadline column but a dash for the
  // days left.
  EXPECT_THAT(cells(lines[3]), ElementsAre("300", "なし", "-", "いいえ", "いいえ", "はい", plain));
  EXPECT_THAT(cells(lines[4]),
              ElementsAre("17", "2024-02-28", "-1", "はい", "はい", "期限切れ", expired));
  // For a file that could not be read, the six answers are dashes and the cause follows the path
  // in the same cell, so the columns stay in line.
  EXPECT_THAT(cells(lines[5]),
              ElementsAre("-", "-", "-", "-", "-", "-",
                          cut + ": 壊れています: ファイルは 500 バイトですが、ヘッダーからは 1,088 "
                                "バイトのはずです（切り詰められたか、付け足されています）"));
  // Numbers are right-aligned under their headings.
  EXPECT_EQ(lines[1].find(" 1,000"), 0u);
  // The heading is six columns wide and sets the width of the column: 1,000 takes five and gets
  // one blank, 300 takes three and gets three.
  EXPECT_EQ(lines[3].find("   300"), 0u);
}

TEST_F(InspectTest, ExpiringWithinKeepsDeadlinesSoonOrPastAndEveryError) {
  MakeMixedFolder();
  struct Case {
    std::string days;
    std::vector<std::string> names;
  };
  // The window includes its last day: 10 lets in the file due in exactly 10 days, and 307 the one
  // due in exactly 307. Passed deadlines are kept for any window, and so are the three files that
  // cannot be read. plain.txt is in none of the lists, as it has no deadline.
  const Case cases[] = {
      {"0", {"cut.txt.psw", "expired.txt.psw", "otherkey.txt.psw", "short.psw", "today.txt.psw"}},
      {"10",
       {"cut.txt.psw", "dated.txt.psw", "expired.txt.psw", "otherkey.txt.psw", "short.psw",
        "today.txt.psw"}},
      {"307",
       {"cut.txt.psw", "dated.txt.psw", "expired.txt.psw", "oldkey.txt.psw", "otherkey.txt.psw",
        "short.psw", "today.txt.psw"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.days);
    const Result result =
        Run({"inspect", "--json", "--expiring-within", test.days, folder_.path()});
    // No password is given here; the status comes from the unreadable files alone.
    EXPECT_EQ(result.status, 1);
    std::vector<std::string> names;
    // The names come out of the map sorted, which is why the lists above are in alphabetical
    // order.
    for (const auto& [name, values] : ByName(ParseJsonLines(result.out), folder_.path())) {
      names.push_back(name);
    }
    EXPECT_THAT(names, ElementsAreArray(test.names));
  }
  // Only good files within the window: nothing failed.
  const Result clean =
      Run({"inspect", "--expiring-within=0", folder_ / "today.txt.psw", folder_ / "plain.txt.psw"});
  // A file left out by the window is no failure. This run also covers the form of the option with
  // an equals sign.
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_THAT(clean.out, HasSubstr("today.txt.psw"));
  EXPECT_THAT(clean.out, ::testing::Not(HasSubstr("plain.txt.psw")));
}

TEST_F(InspectTest, UsageErrorsAndRefusalsExitTwo) {
  // A real file that can be read, so that the refusals come from the options and not from a
  // missing path.
  const std::string file = Encrypt("doc.txt", 100, kPassword);
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  // Two cases sit just outside a limit: 12345678 has one digit more than the largest value,
  // 9999999, and 32 letters are one byte over the password's 31. The file named x need not exist,
  // since giving two password sources is refused first.
  const Case cases[] = {
      {{"inspect"}, "", "no files given"},
      {{"inspect", "--expiring-within", "-1", file}, "", "invalid --expiring-within '-1'"},
      {{"inspect", "--expiring-within", "ten", file}, "", "invalid --expiring-within 'ten'"},
      {{"inspect", "--expiring-within", "12345678", file}, "", "from 0 to 9999999"},
      {{"inspect", "--expiring-within"}, "", "--expiring-within needs a value"},
      {{"inspect", "--json=yes", file}, "", "--json takes no value"},
      {{"decrypt", "--json", file}, "", "--json applies to inspect only"},
      {{"encrypt", "--expiring-within", "3", file}, "", "--expiring-within applies to inspect"},
      {{"inspect", "--deadline", "2030-01-01", file}, "", "--deadline applies to encrypt only"},
      {{"inspect", "--generate", file}, "", "--generate applies to encrypt only"},
      {{"inspect", "--password-stdin", "--password-file", "x", file}, "", "one way only"},
      {{"inspect", folder_ / "missing.psw"}, "", "指定したファイルまたはフォルダは存在しません。"},
      {{"inspect", "--password-stdin", file}, "\n", "復号化のパスワードが指定されていません。"},
      {{"inspect", "--password-stdin", file}, std::string(32, 'k'), "longer than 31 bytes"},
      {{"inspect", "--password-file", folder_ / "none.txt", file}, "", "cannot read the password"},
      {{"--version", "inspect"}, "", "unexpected argument 'inspect'"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.args));
    // The expected texts are in two languages, so each case runs in the language of its own
    // message. It has to be set before Run.
    const testing::ScopedLanguage language(testing::LanguageOfWords(test.message));
    const Result result = Run(test.args, test.input);
    // 2 is kept apart from 1, which means that the run took place but some file or folder failed.
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr(test.message));
    // A script that reads standard output must not mistake an error message for a listing.
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(InspectTest, NamesThatAreNotUtf8OrHoldControlCharactersGiveValidJson) {
  // A quote, a backslash, a newline, a control byte, a lone 0xFF and an overlong '/'.
  const std::string odd = "we\"ird\\na\nme\x01\xff\xc0\xaf";
  // The last two bytes are an overlong form of a slash, but the file system sees plain bytes, so
  // they stay part of the name and do not start a new folder.
  Encrypt(odd, 20, kPassword);
  Encrypt("日本語.txt", 30, kPassword);
  const Result result = Run({"inspect", "--json", folder_.path()});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string folder = folder_.path().string();
  // The rows are compared directly, because ByName would cut this name at its quote. Each of the
  // three bytes that are not UTF-8 becomes a replacement character of its own, and the order is
  // left open as it follows the folder walk.
  EXPECT_THAT(ParseJsonLines(result.out),
              ::testing::UnorderedElementsAre(
                  "True [\"" + folder +
                      "/we\\\"ird\\\\na\\nme\\u0001\\ufffd\\ufffd\\ufffd.psw\", 20, null, null, "
                      "false, null, null, null]",
                  "True [\"" + folder +
                      "/\\u65e5\\u672c\\u8a9e.txt.psw\", 30, null, null, false, null, null, "
                      "null]"));
  // In the table the same name stays on its row.
  const Result table = Run({"inspect", folder_ / (odd + ".psw")});
  // The heading and one row: the newline inside the name must not start a third line.
  EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 2) << table.out;
  // The table replaces the newline and the control byte with question marks but passes the bytes
  // that are not UTF-8 through unchanged, unlike the JSON.
  EXPECT_THAT(table.out, HasSubstr("we\"ird\\na?me?\xff\xc0\xaf.psw\n"));
}

// Whatever the files and the form of the output, no three bytes in a row of the password or of
// either master key reach standard output or standard error.
TEST_F(InspectTest, NoKeyMaterialReachesTheOutput) {
  MakeMixedFolder();
  SetMasterKey(kMasterKey);
  std::string everything;
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--json"}, std::vector<std::string>{}}) {
    // Each secret is typed once in each form of output, so the right password, a wrong one and
    // both master keys all pass through the code that prints the answers.
    for (const char* typed : {kPassword, kOtherPassword, kMasterKey, kOldMasterKey}) {
      std::vector<std::string> args = {"inspect", "--password-stdin"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(folder_.path());
      const Result result = Run(args, typed);
      EXPECT_EQ(result.status, 1);
      everything += result.out + result.err;
    }
  }
  // Guards the search below: if the runs had printed nothing, no secret could be found and the
  // test would pass without meaning. One word is from the JSON, the other from the table.
  ASSERT_THAT(everything, HasSubstr("expired"));
  ASSERT_THAT(everything, HasSubstr("期限切れ"));
  for (const std::string secret : {kPassword, kOtherPassword, kMasterKey, kOldMasterKey}) {
    // Slides a window of three bytes over the secret; 12 bytes give 10 windows. Adding 3 to i,
    // instead of subtracting it from the size, avoids wrapping below zero.
    for (std::size_t i = 0; i + 3 <= secret.size(); ++i) {
      EXPECT_EQ(everything.find(secret.substr(i, 3)), std::string::npos)
          << "a piece of " << secret << " is in the output";
    }
  }
}

TEST_F(InspectTest, AFolderThatCannotBeReadIsReportedAndFailsTheRun) {
  Encrypt("a.txt", 10, kPassword);
  const std::string locked = folder_ / "locked";
  std::filesystem::create_directory(locked);
  // The first listing is the folder given on the command line and must work; the second is the one
  // inside it. A fault is used instead of file permissions, which would not stop a test run as
  // root.
  env_.faults().list_folder = FaultSwitch::FromNth(2);
  const Result result = Run({"inspect", "--json", folder_.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, HasSubstr("\"path\":\"" + locked + "\""));
  EXPECT_THAT(result.out, HasSubstr("\"error\":\"cannot read the folder: "));
  // The failed folder does not end the run: the readable file beside it still gets its row.
  EXPECT_THAT(result.out, HasSubstr("a.txt.psw"));
}

// Every kind of file inspect can meet, each inspected on its own (with the faults it needs), and
// the JSON lines compared with tests/fixtures/inspect_fault_table.jsonl: scripts read these
// values, so they stay as they are. The files are made here, the same every time; the folder's
// path reads DIR in the fixture.
TEST_F(InspectTest, JsonOfEveryKindOfFileStaysAsItWas) {
  const std::string good = Encrypt("good.txt", 300, kPassword);
  const std::string dated = Encrypt("dated.txt", 1000, kPassword, kMasterKey, "20240310");
  const std::string today = Encrypt("today.txt", 256, kPassword, kMasterKey, "20240229");
  const std::string expired = Encrypt("expired.txt", 17, kPassword, kMasterKey, "20240228");
  const std::string wrong = Encrypt("wrong.txt", 40, kOtherPassword, kOldMasterKey, "20250101");
  const std::string other_key =
      Encrypt("otherkey.txt", 500, kPassword, "", kNoDeadline, kOtherHeaderKey);
  const std::string cut = Encrypt("cut.txt", 1000, kPassword);
  std::filesystem::resize_file(cut, 500);
  const std::string grown = Encrypt("grown.txt", 100, kPassword);
  // Longer than its header implies, the opposite of the cut file.
  std::filesystem::resize_file(grown, 200);
  const std::string cut_header = Encrypt("cutheader.txt", 100, kPassword);
  std::filesystem::resize_file(cut_header, 79);
  const std::string empty = folder_ / "empty.psw";
  WriteFile(empty, {});
  const std::string noise = folder_ / "noise.psw";
  // A fixed seed, as the fixture needs the same bytes and so the same answer every time.
  WriteFile(noise, RandomBytes(336, 5));
  const std::string link = folder_ / "link.psw";
  std::filesystem::create_symlink(good, link);
  // A folder walked that holds another mount.
  const std::string walked = folder_ / "walked";
  // The file inside must not show up as a row of its own when the folder counts as another mount.
  std::filesystem::create_directories(walked + "/mount");
  WriteFile(walked + "/mount/inner.psw", RandomBytes(100, 7));
  const std::string unlisted = folder_ / "unlisted";
  std::filesystem::create_directory(unlisted);
  WriteFile(folder_ / "unlisted/inner.psw", RandomBytes(100, 6));

  struct Case {
    std::vector<std::string> paths;
    // Null means that the case runs without a fault.
    FaultSwitch Faults::*fault = nullptr;
    bool with_keys = true;  // the master key set and the password given
  };
  // The order is part of the fixture, since the outputs are joined. The case without keys has to
  // come first: a master key set by a later case stays stored, and nothing here removes it.
  const std::vector<Case> cases = {
      {{good}, nullptr, false},
      {{good, dated, today, expired, wrong}},
      {{other_key, cut, grown, cut_header, empty, noise, link}},
      {{walked}, &Faults::mounted_folder},
      {{unlisted}, &Faults::list_folder},
      {{good}, &Faults::open_source},
      {{good}, &Faults::read_error},
      {{good}, &Faults::stat_path},
  };
  std::string json;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.paths.front());
    const Faults fixed = env_.faults();
    // Clears the fault of the case before, then puts back the date and the environment. Without
    // these two, the days left would follow another date and the master key would be looked for
    // outside data_.
    env_.faults() = Faults{};
    env_.faults().today = fixed.today;
    env_.faults().environment = fixed.environment;
    if (each.fault != nullptr) env_.faults().*each.fault = FaultSwitch::FromNth(1);
    if (each.with_keys) SetMasterKey(kMasterKey);
    std::vector<std::string> args = {"inspect", "--json"};
    if (each.with_keys) args.push_back("--password-stdin");
    args.insert(args.end(), each.paths.begin(), each.paths.end());
    const Result result = Run(args, std::string(kPassword) + "\n");
    json += result.out;
  }
  const std::string folder = folder_.path().string();
  // The temporary folder has another name in each run. The search goes on from the place just
  // replaced, which ends because DIR does not contain the path.
  for (std::size_t at = json.find(folder); at != std::string::npos; at = json.find(folder, at)) {
    json.replace(at, folder.size(), "DIR");
  }
  const std::string expected_file =
      std::string(KESTRUNE_SOURCE_DIR) + "/tests/fixtures/inspect_fault_table.jsonl";
  // With this variable set, the fixture is written anew from the current output, and the
  // comparison below then reads back what was just written. The change to the fixture has to be
  // looked over by hand.
  if (const char* write = std::getenv("KESTRUNE_WRITE_FIXTURES"); write && *write) {
    WriteText(expected_file, json);
  }
  EXPECT_EQ(json, ReadText(expected_file));
}

TEST_F(InspectTest, VersionIsOneLine) {
  const Result result = Run({"--version"});
  EXPECT_EQ(result.status, 0);
  // The whole output is compared, so an extra line or a missing newline fails.
  EXPECT_EQ(result.out, std::string("kestrune-cli 2.0.0.0 (build ") + build::kBuildId + ")\n");
  EXPECT_THAT(std::string(build::kBuildId), ::testing::MatchesRegex("[A-Za-z0-9._+-]+"));
  EXPECT_EQ(result.err, "");
  EXPECT_THAT(CliHelpText(), HasSubstr("kestrune-cli inspect [--json] [--expiring-within DAYS]"));
  EXPECT_THAT(CliHelpText(), HasSubstr("kestrune-cli --version"));
}

// The built program: --version, and inspect --json on a folder under a header key from the
// environment and a master key in its own data folder.
TEST_F(InspectTest, TheRealProgram) {
  Encrypt("a.txt", 700, kPassword, kMasterKey, "20240229");
  Encrypt("b.txt", 5, kPassword);
  SetMasterKey(kMasterKey);
  // A separate process does not see the faults in env_, so the header key and the data folder have
  // to reach it through real environment variables.
  const std::vector<std::pair<std::string, std::string>> environment = {
      {"KESTRUNE_HEADER_KEY", kTestHeaderKey},
      {"ProgramData", ""},
      {"XDG_DATA_HOME", data_.path().string()}};
  {
    // In a block of its own, so this process object is gone before the next one uses the same
    // capture folder.
    testing::CliProcess process(testing::CliProgramPath(),
                                {.args = {"--version"},
                                 .environment = environment,
                                 .file_size_limit = {},
                                 .capture_folder = scratch_.path().string()});
    ASSERT_EQ(process.Wait(), 0) << process.err();
    EXPECT_THAT(process.out(), ::testing::MatchesRegex(
                                   "kestrune-cli 2\\.0\\.0\\.0 \\(build [A-Za-z0-9._+-]+\\)\n"));
  }
  testing::CliProcess process(testing::CliProgramPath(),
                              {.args = {"inspect", "--json", folder_.path().string()},
                               .environment = environment,
                               .file_size_limit = {},
                               .capture_folder = scratch_.path().string()});
  ASSERT_EQ(process.Wait(), 0) << process.err();
  const std::map<std::string, std::string> rows =
      ByName(ParseJsonLines(process.out()), folder_.path().string());
  // The real clock's today: the deadline has passed, so days_left is negative, and the
  // master key in force opens the file all the same.
  ASSERT_EQ(rows.size(), 2u) << process.out();
  EXPECT_THAT(rows.at("a.txt.psw"),
              ::testing::MatchesRegex("700, \"2024-02-29\", -[0-9]+, true, true, null, null\\]"));
  // The machine has a master key, but this file recorded none, so both answers are false and not
  // null. The password answer is null, as none was given.
  EXPECT_EQ(rows.at("b.txt.psw"), "5, null, null, false, false, null, null]");
}

}  // namespace
}  // namespace kestrune
