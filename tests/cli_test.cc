/*
 * Drives the command line from its arguments to the files it leaves, mostly through the fixture's
 * Run and in some tests as the real program in a process of its own. Each run is judged by its
 * exit status, both output streams and the folder's content, with oracle functions making and
 * opening sealed files apart from the commands under test. The fixture's prompt, faults, date,
 * list capacity and terminal width are shared state: a test sets them before the Run they are for,
 * and they stay in force for later runs of that test.
 */
#include "cli/cli.h"

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "keys/data_folder.h"
#include "platform/path_syntax.h"
#include "tests/cli_test_fixture.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/cli_process.h"
#include "tests/support/fault_env.h"
#include "tests/support/process_settings.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scoped_language.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "texts/cause_wording.h"
#include "texts/text_catalogue.h"

namespace kestrune {
namespace {

using ::kestrune::testing::Bytes;
using ::kestrune::testing::kOtherHeaderKey;
using ::kestrune::testing::kTestHeaderKey;
using ::kestrune::testing::OracleDecodeFile;
using ::kestrune::testing::OracleEncodeFile;
using ::kestrune::testing::OracleUnsealHeader;
using ::kestrune::testing::RandomBytes;
using ::kestrune::testing::ReadFile;
using ::kestrune::testing::ScriptedPrompt;
using ::kestrune::testing::TempFolder;
using ::kestrune::testing::WriteFile;
using ::kestrune::testing::WriteText;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The real kestrune-cli run to its end with these variables added to its environment.
struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the program to its end and returns copies of what it wrote, because the folder that
// captures its output lives only as long as this call.
ProgramRun RunProgram(std::vector<std::string> args,
                      std::vector<std::pair<std::string, std::string>> environment) {
  // Declared before the process, so it is destroyed after it: the capture folder is still there
  // for as long as the process object exists.
  TempFolder capture;
  testing::CliProcessOptions options;
  options.args = std::move(args);
  options.environment = std::move(environment);
  options.capture_folder = capture.path().string();
  testing::CliProcess process(testing::CliProgramPath(), options);
  // Waiting comes before the output is read; text taken from a program still running could be cut
  // short.
  const int status = process.Wait();
  return {status, process.out(), process.err()};
}

// The same in Japanese, expected to end with `expected_status`: its output and its error.
std::pair<std::string, std::string> RunProgramInJapanese(std::vector<std::string> args,
                                                         int expected_status) {
  // The trace has to be made before the next line moves `args` away, or it would print an empty
  // list.
  SCOPED_TRACE(::testing::PrintToString(args));
  ProgramRun run = RunProgram(std::move(args), {{"KESTRUNE_LANG", "ja"}});
  EXPECT_EQ(run.status, expected_status);
  return {std::move(run.out), std::move(run.err)};
}

// A text's Japanese, for the runs that say a file's line with the Japanese summary.
std::string Ja(TextId id) { return std::string(JapaneseText(id)); }

// "パス" in UTF-8 and in CP932.
constexpr char kPassUtf8[] = "\xE3\x83\x91\xE3\x82\xB9";
// Four bytes where the UTF-8 form has six. The tests type the UTF-8 form and look for this one in
// sealed headers and in the stored master key, which shows that the conversion took place.
constexpr char kPassCp932[] = "\x83\x70\x83\x58";

// One generated password on its own line: 30 of A-Z and 0-9 (GoogleTest's regular
// expressions on Windows know no classes or counts, so the line is checked byte by byte).
::testing::Matcher<std::string> IsOneGeneratedPassword() {
  // The newline is part of what is matched, so callers pass the program's output as it came,
  // without trimming it.
  return ::testing::Truly([](const std::string& line) {
    // 30 characters and the line end make 31. The size is tested first, so back() and end() - 1
    // are not reached for an empty string, and a second line of output would already fail here.
    return line.size() == 31 && line.back() == '\n' &&
           std::all_of(line.begin(), line.end() - 1, [](char byte) {
             // Plain ranges instead of isalnum: a lowercase letter must fail, and the locale must
             // have no say in it.
             return (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
           });
  });
}

// The password goes in through standard input for one direction and through the prompt for the
// other, so the round trip works only if both ways lead to the same bytes.
TEST_F(CliTest, EncryptThenDecryptRestoresEveryFile) {
  // The lengths are 845 and 512 bytes: one ends inside a run of 256, the other exactly at the end
  // of one. Different seeds give the two files different contents, so one restored in the other's
  // place would be noticed.
  const Bytes big = MakeFile("big.bin", 3 * 256 + 77, 1);
  const Bytes whole = MakeFile("whole.bin", 512, 2);
  // A Japanese password typed in UTF-8 on standard input, then on the terminal.
  Result encrypted =
      Run({"encrypt", "--password-stdin", folder_ / "big.bin", folder_ / "whole.bin"},
          std::string(kPassUtf8) + "\n");
  EXPECT_EQ(encrypted.status, 0) << encrypted.err;
  EXPECT_EQ(encrypted.out, std::string(kEncryptedTitle) + "\n処理件数[  2]件\n");
  // Off a terminal, progress comes as plain lines.
  // In Japanese, as the summary; terminal_display_test holds the English lines.
  EXPECT_EQ(encrypted.err, std::string("kestrune-cli: ") + kNoMasterKeyNotice +
                               "\nkestrune-cli: 50% 完了\nkestrune-cli: 100% 完了\n");
  // Only the sealed files are left; a successful run replaces the originals.
  EXPECT_THAT(folder_.Names(), ElementsAre("big.bin.psw", "whole.bin.psw"));

  // Read now, because the decrypting run below removes the sealed file.
  const Bytes sealed = ReadFile(folder_ / "big.bin.psw");
  EXPECT_EQ(OracleDecodeFile(sealed, kTestHeaderKey), big);
  // With no deadline given the header holds 99991231, and with no master key set its field is
  // empty.
  const auto header = OracleUnsealHeader(sealed, kTestHeaderKey);
  EXPECT_EQ(header.password, kPassCp932);
  EXPECT_EQ(header.deadline, "99991231");
  EXPECT_EQ(header.master_key, "");

  // A single answer is enough here: decrypting asks once, whereas encrypting asks a second time to
  // confirm.
  prompt_.answers = {kPassUtf8};
  Result decrypted = Run({"decrypt", folder_ / "big.bin.psw", folder_ / "whole.bin.psw"});
  EXPECT_EQ(decrypted.status, 0) << decrypted.err;
  EXPECT_EQ(decrypted.out, std::string(kDecryptedTitle) + "\n処理件数[  2]件\n");
  EXPECT_THAT(prompt_.prompts, ElementsAre("パスワード: "));
  EXPECT_THAT(folder_.Names(), ElementsAre("big.bin", "whole.bin"));
  EXPECT_EQ(ReadFile(folder_ / "big.bin"), big);
  EXPECT_EQ(ReadFile(folder_ / "whole.bin"), whole);
}

// Every way of giving the password and deadline, checked in the header the oracle unseals.
TEST_F(CliTest, TakesThePasswordAndDeadlineAsGiven) {
  const testing::ScopedLanguage english(Language::kEnglish);  // the prompts' words
  // Each row says where the password comes from: a file, standard input or the prompt. `answers`
  // stays empty unless the row is about the prompt, and the check of the prompts' words below
  // depends on that.
  struct Case {
    std::string name;
    std::vector<std::string> options;  // "@file" stands for a password file with file_content
    std::string file_content;
    std::string input;
    std::deque<std::string> answers;
    std::string header_password;
    std::string header_deadline;
  };
  // The longest password accepted; the refusals in the next test begin at 32 bytes.
  const std::string max_password(31, 'k');
  std::string katakana_utf8;  // 15 x "パ" + "k": 46 bytes in UTF-8, 31 in CP932
  std::string katakana_cp932;
  // The limit counts the bytes of the CP932 form, not of what was typed: this password has 15 x 3
  // + 1 = 46 bytes as typed but 15 x 2 + 1 = 31 once converted, and must pass.
  for (int i = 0; i < 15; ++i) {
    katakana_utf8 += "\xE3\x83\x91";
    katakana_cp932 += "\x83\x70";
  }
  katakana_utf8 += "k";
  katakana_cp932 += "k";
  // Only the first line counts, without its line end: "pw\r\nnext\n" gives "pw". One carriage
  // return at the end is dropped even when no newline follows, while one inside stays: "p\rw\r"
  // gives "p\rw". The deadline 2024-02-29 is the fixture's current day, the earliest that is
  // accepted.
  const Case cases[] = {
      {"file", {"--password-file", "@file"}, "pw\n", "", {}, "pw", "99991231"},
      {"file with CRLF", {"--password-file=@file"}, "pw\r\nnext\n", "", {}, "pw", "99991231"},
      {"file without line end", {"--password-file", "@file"}, "pw", "", {}, "pw", "99991231"},
      {"file with a UTF-8 BOM",
       {"--password-file", "@file"},
       "\xEF\xBB\xBFpw\n",
       "",
       {},
       "pw",
       "99991231"},
      {"stdin with CRLF", {"--password-stdin"}, "", "pw\r\nrest", {}, "pw", "99991231"},
      {"stdin keeps inner CR", {"--password-stdin"}, "", "p\rw\r", {}, "p\rw", "99991231"},
      {"prompt", {}, "", "", {"pw", "pw"}, "pw", "99991231"},
      {"31 bytes", {"--password-stdin"}, "", max_password, {}, max_password, "99991231"},
      {"31 CP932 bytes", {"--password-stdin"}, "", katakana_utf8, {}, katakana_cp932, "99991231"},
      {"deadline today",
       {"--deadline", "2024-02-29", "--password-stdin"},
       "",
       "pw",
       {},
       "pw",
       "20240229"},
      {"deadline later",
       {"--deadline=2031-12-01", "--password-stdin"},
       "",
       "pw",
       {},
       "pw",
       "20311201"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Made anew for each row, because a successful encryption removes it; the sealed file is
    // deleted at the end of the row for the same reason.
    const Bytes plain = MakeFile("a.txt", 100);
    std::vector<std::string> args = {"encrypt"};
    for (const std::string& option : test.options) {
      std::string arg = option;
      // The placeholder is replaced wherever it stands in the argument, so that both
      // "--password-file @file" and "--password-file=@file" can be written in the table. 5 is the
      // length of "@file".
      if (std::size_t at = arg.find("@file"); at != std::string::npos) {
        arg.replace(at, 5, PasswordFile(test.file_content));
      }
      args.push_back(arg);
    }
    args.push_back(folder_ / "a.txt");
    prompt_.answers = test.answers;
    // The prompts of successive runs gather in one list, so it is emptied for the exact comparison
    // below.
    prompt_.prompts.clear();

    Result result = Run(args, test.input);
    // An assertion that ends the test, since everything after it reads the sealed file that a
    // failed run would not have made.
    ASSERT_EQ(result.status, 0) << result.err;
    if (!test.answers.empty()) {
      EXPECT_THAT(prompt_.prompts, ElementsAre("Password: ", "Repeat password: "));
    }
    const Bytes sealed = ReadFile(folder_ / "a.txt.psw");
    const auto header = OracleUnsealHeader(sealed, kTestHeaderKey);
    EXPECT_EQ(header.password, test.header_password);
    EXPECT_EQ(header.deadline, test.header_deadline);
    EXPECT_EQ(OracleDecodeFile(sealed, kTestHeaderKey), plain);
    std::filesystem::remove(folder_ / "a.txt.psw");
  }
}

// Usage errors and refused runs: exit 2 with the message, and no file touched.
TEST_F(CliTest, RefusesBeforeTouchingAnyFile) {
  // The last two fields have defaults, so a row names them only when it needs a terminal's answers
  // or the lack of a terminal.
  struct Case {
    std::string name;
    std::vector<std::string> args;  // "@path" stands for the mode's target file
    std::string input;
    std::string expected;  // on standard error
    std::deque<std::string> answers = {};
    bool terminal = true;
  };
  // One byte over the limit after conversion: 2 bytes for the katakana and 30 for the rest.
  const std::string cp932_32_bytes = "\xE3\x83\x91" + std::string(30, 'k');  // 33 in UTF-8
  // Some rows fix which refusal comes first: an empty password before a past deadline, an empty
  // path before a missing one even when it stands later, and a missing path before any password is
  // asked. 1900 is divisible by 100 but not by 400, so it has no 29 February. The row with a zero
  // byte gives the length 5 explicitly, because a string built from the literal alone would end at
  // the zero and be just "pw".
  const Case cases[] = {
      {"no command", {}, "", "no command given"},
      {"unknown command", {"scramble", "@path"}, "", "unknown command 'scramble'"},
      {"master-key alone", {"master-key"}, "", "master-key needs set or status"},
      {"master-key unknown", {"master-key", "clear"}, "", "unknown master-key action 'clear'"},
      {"generate with a path", {"generate", "@path"}, "", "unexpected argument"},
      {"no path", {"encrypt", "--password-stdin"}, "pw", "no files given"},
      {"no path after --", {"decrypt", "--password-stdin", "--"}, "pw", "no files given"},
      {"password as argument",
       {"encrypt", "--password", "hunter2", "@path"},
       "",
       "unknown option '--password'"},
      {"password inline",
       {"encrypt", "--password=hunter2", "@path"},
       "",
       "unknown option '--password'"},
      {"two password sources",
       {"encrypt", "--password-stdin", "--password-file", "x", "@path"},
       "pw",
       "give the password one way only"},
      {"password file missing",
       {"encrypt", "--password-file", "@missing", "@path"},
       "",
       "cannot read the password file"},
      {"password file is a folder",
       {"encrypt", "--password-file", "@folder", "@path"},
       "",
       "cannot read the password file"},
      {"empty password encrypt",
       {"encrypt", "--password-stdin", "@path"},
       "\n",
       "暗号化のパスワードが指定されていません。"},
      {"empty password decrypt",
       {"decrypt", "--password-stdin", "@path"},
       "",
       "復号化のパスワードが指定されていません。"},
      {"empty password first",
       {"encrypt", "--deadline", "2024-02-28", "--password-stdin", "@path"},
       "\r\n",
       "暗号化のパスワードが指定されていません。"},
      {"32 bytes",
       {"encrypt", "--password-stdin", "@path"},
       std::string(32, 'k'),
       "longer than 31 bytes"},
      {"32 bytes decrypt",
       {"decrypt", "--password-stdin", "@path"},
       std::string(32, 'k'),
       "longer than 31 bytes"},
      {"32 CP932 bytes",
       {"encrypt", "--password-stdin", "@path"},
       cp932_32_bytes,
       "longer than 31 bytes"},
      {"long line",
       {"encrypt", "--password-stdin", "@path"},
       std::string(5000, 'k'),
       "longer than 31 bytes"},
      {"zero byte",
       {"encrypt", "--password-stdin", "@path"},
       std::string("pw\0x\n", 5),
       "zero byte"},
      {"no CP932 form",
       {"encrypt", "--password-stdin", "@path"},
       "pw\xF0\x9F\x98\x80\n",
       "the password has a character that CP932 cannot hold"},
      {"not valid UTF-8",
       {"encrypt", "--password-stdin", "@path"},
       "pw\xFF\n",
       "not valid text in the locale's encoding"},
      {"deadline yesterday",
       {"encrypt", "--deadline", "2024-02-28", "--password-stdin", "@path"},
       "pw",
       "復号化の有効期限に本日以前の日付は指定できません。"},
      {"deadline not leap",
       {"encrypt", "--deadline", "2023-02-29", "--password-stdin", "@path"},
       "pw",
       "invalid deadline"},
      {"deadline 1900-02-29",
       {"encrypt", "--deadline=1900-02-29", "@path"},
       "",
       "invalid deadline"},
      {"deadline month 13",
       {"encrypt", "--deadline", "2030-13-01", "@path"},
       "",
       "invalid deadline"},
      {"deadline day 31", {"encrypt", "--deadline", "2030-04-31", "@path"}, "", "invalid deadline"},
      {"deadline short", {"encrypt", "--deadline", "2030-1-01", "@path"}, "", "invalid deadline"},
      {"deadline no value", {"encrypt", "@path", "--deadline"}, "", "--deadline needs a value"},
      {"deadline decrypt",
       {"decrypt", "--deadline", "2030-01-01", "@path"},
       "",
       "--deadline applies to encrypt only"},
      {"prompt mismatch", {"encrypt", "@path"}, "", "the passwords do not match", {"pw", "pW"}},
      {"no terminal", {"encrypt", "@path"}, "", "no terminal to ask for the password", {}, false},
      {"empty path",
       {"encrypt", "--password-stdin", "@path", ""},
       "pw",
       "ファイル名またはフォルダ名が指定されていません。"},
      {"missing path",
       {"decrypt", "--password-stdin", "@path", "--", "--help"},
       "pw",
       "--help: 指定したファイルまたはフォルダは存在しません。"},
      {"empty path before missing path",
       {"encrypt", "@missing", ""},
       "",
       "ファイル名またはフォルダ名が指定されていません。"},
      {"missing path before password", {"encrypt", "@missing"}, "", "missing.txt: 指定した"},
      {"empty folder",
       {"encrypt", "--password-stdin", "@empty"},
       "pw",
       "暗号化対象ファイルが存在しません"},
      {"empty folder decrypt",
       {"decrypt", "--password-stdin", "@empty"},
       "pw",
       "復号化対象ファイルが存在しません"},
      {"only files of the other kind",
       {"decrypt", "--password-stdin", "@folder", "@plain"},
       "pw",
       "復号化対象ファイルが存在しません"},
      {"generate with another password source",
       {"encrypt", "--generate", "--password-stdin", "@path"},
       "pw",
       "give the password one way only"},
      {"generate to decrypt",
       {"decrypt", "--generate", "@path"},
       "",
       "--generate applies to encrypt only"},
  };
  // One target for each direction, shared by all rows. That works only because a refused run
  // changes nothing, which the end of the loop checks after every row.
  const Bytes plain = MakeFile("a.txt", 300, 1);
  const Bytes sealed = OracleEncodeFile(plain, kTestHeaderKey, "pw", "", "99991231");
  WriteFile(folder_ / "b.txt.psw", sealed);
  // `sub` holds no file, only an empty folder. It serves both as a password file that cannot be
  // read and as a path that yields nothing to decrypt.
  std::filesystem::create_directories(folder_ / "sub/empty");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The first row has no arguments at all, so the list is tested for being empty before its
    // first element is read.
    const bool decrypting = !test.args.empty() && test.args[0] == "decrypt";
    std::vector<std::string> args;
    for (const std::string& arg : test.args) {
      // Here a placeholder must be the whole argument. Anything else passes through unchanged,
      // including the empty path and the "--help" that follows "--".
      if (arg == "@path") {
        args.push_back(folder_ / (decrypting ? "b.txt.psw" : "a.txt"));
      } else if (arg == "@missing") {
        args.push_back(folder_ / "missing.txt");
      } else if (arg == "@folder") {
        args.push_back(folder_ / "sub");
      } else if (arg == "@empty") {
        args.push_back(folder_ / "sub/empty");
      } else if (arg == "@plain") {
        args.push_back(folder_ / "a.txt");
      } else {
        args.push_back(arg);
      }
    }
    // Both are set for every row: the row without a terminal would otherwise leave the prompt
    // unavailable for the rows after it.
    prompt_.answers = test.answers;
    prompt_.available = test.terminal;

    // The table mixes expected texts in English and Japanese, so each row runs in the language its
    // own expected words are written in.
    const testing::ScopedLanguage language(testing::LanguageOfWords(test.expected));
    Result result = Run(args, test.input);
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr(test.expected));
    // Checked on every row, though it bites on the two that put the password on the command line:
    // the refusal may name the option but not its value.
    EXPECT_THAT(result.err, Not(HasSubstr("hunter2")));
    EXPECT_EQ(result.out, "");
    // The exact list of names also rules out a sealed file or a temporary one left behind by a run
    // that was refused.
    EXPECT_THAT(folder_.Names(), ElementsAre("a.txt", "b.txt.psw", "sub"));
    EXPECT_EQ(ReadFile(folder_ / "a.txt"), plain);
    EXPECT_EQ(ReadFile(folder_ / "b.txt.psw"), sealed);
  }
}

// One run meets five files, each with a different end: converted, wrong password, unreadable,
// sealed under another header key, and past its deadline. A file that fails must not keep the ones
// after it from being tried.
TEST_F(CliTest, FilesNotConvertedAreNamedCountedAndExitOne) {
  const Bytes good = MakeFile("good", 400, 1);
  WriteFile(folder_ / "good.psw", OracleEncodeFile(good, kTestHeaderKey, "right", "", "99991231"));
  // The plain file is removed so that finding it again at the end proves that the run wrote it.
  std::filesystem::remove(folder_ / "good");
  const Bytes other = OracleEncodeFile(RandomBytes(50, 2), kTestHeaderKey, "other", "", "99991231");
  WriteFile(folder_ / "other.psw", other);
  const Bytes stranger =
      OracleEncodeFile(RandomBytes(50, 3), kOtherHeaderKey, "right", "", "99991231");
  WriteFile(folder_ / "stranger.psw", stranger);
  // Sealed with the right password, but its deadline is the day before the fixture's date, so the
  // deadline alone stands in the way.
  const Bytes expired =
      OracleEncodeFile(RandomBytes(50, 4), kTestHeaderKey, "right", "", "20240228");
  WriteFile(folder_ / "expired.psw", expired);
  // Kept in a variable until the end of the test: the file has to stay unreadable during the run,
  // and its cause is needed for the expected message.
  const testing::UnreadableSource unreadable(folder_ / "pipe.psw");

  Result result = Run({"decrypt", "--password-stdin", folder_ / "good.psw", folder_ / "other.psw",
                       folder_ / "pipe.psw", folder_ / "stranger.psw", folder_ / "expired.psw"},
                      "right\n");
  EXPECT_EQ(result.status, 1);
  // The counts add up to four for five files. The one sealed under another key is not counted in
  // any line of the summary and shows up only on standard error.
  EXPECT_EQ(result.out,
            std::string(kDecryptedTitle) +
                "\n処理件数[  1]件\n認証誤り[  1]件\n期限切れ[  1]件\n読込異常[  1]件\n");
  EXPECT_THAT(result.err,
              HasSubstr(folder_ / "other.psw" + ": " + Ja(TextId::kOutcomeNotAuthorised)));
  // The reason is worded by the same function the program's texts use, because the cause is
  // whatever this system gives for such a source.
  EXPECT_THAT(result.err, HasSubstr(folder_ / "pipe.psw" + ": " + Ja(TextId::kOutcomeReadError) +
                                    ": " + WordCause(unreadable.cause(), Language::kJapanese)));
  EXPECT_THAT(result.err,
              HasSubstr(folder_ / "stranger.psw" + ": " + Ja(TextId::kOutcomeNotProtected)));
  EXPECT_THAT(result.err, HasSubstr(folder_ / "expired.psw" + ": " + Ja(TextId::kOutcomeExpired)));
  // The password given was "right"; no message about a failed file may repeat it.
  EXPECT_THAT(result.err, Not(HasSubstr("right")));
  EXPECT_EQ(ReadFile(folder_ / "good"), good);
  EXPECT_EQ(ReadFile(folder_ / "other.psw"), other);
  EXPECT_EQ(ReadFile(folder_ / "expired.psw"), expired);
  EXPECT_EQ(ReadFile(folder_ / "stranger.psw"), stranger);
}

// A file with a second name elsewhere is converted in neither direction: a read error that
// names it and says why, and every name keeps its content.
TEST_F(CliTest, AFileWithOtherNamesIsAReadErrorInBothDirections) {
  std::filesystem::create_directories(folder_ / "a");
  std::filesystem::create_directories(folder_ / "backup");
  const Bytes plain = MakeFile("a/pay.txt", 300);
  // An ordinary neighbour, so that each run of the folder also converts something: the summary
  // must show one file processed beside the one read error.
  MakeFile("a/other.txt", 10);
  std::filesystem::create_hard_link(folder_ / "a/pay.txt", folder_ / "backup/pay.txt");

  // The folder is given, not the file, so the second name in `backup` lies outside what the run
  // walks through. It can be noticed only from the file's own count of names, the 2 in the
  // message.
  Result encrypted = Run({"encrypt", "--password-stdin", folder_ / "a"}, "pw\n");
  EXPECT_EQ(encrypted.status, 1);
  EXPECT_EQ(encrypted.out, std::string(kEncryptedTitle) + "\n処理件数[  1]件\n読込異常[  1]件\n");
  EXPECT_THAT(encrypted.err,
              HasSubstr(folder_ / "a/pay.txt" + ": " + Ja(TextId::kOutcomeReadError) +
                        ": このファイルには名前（ハードリンク）が 2 "
                        "個あります。暗号化すると、ほかの名前で内容が読めるまま残ります\n"));
  EXPECT_EQ(ReadFile(folder_ / "a/pay.txt"), plain);
  EXPECT_EQ(ReadFile(folder_ / "backup/pay.txt"), plain);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "a/pay.txt.psw"));

  // With the second name gone the same file is encrypted without complaint, so it was the link
  // alone that prevented it. The sealed file is then given a second name to try the other
  // direction.
  std::filesystem::remove(folder_ / "backup/pay.txt");
  ASSERT_EQ(Run({"encrypt", "--password-stdin", folder_ / "a/pay.txt"}, "pw\n").status, 0);
  const Bytes sealed = ReadFile(folder_ / "a/pay.txt.psw");
  std::filesystem::create_hard_link(folder_ / "a/pay.txt.psw", folder_ / "backup/pay.txt.psw");
  // The folder now holds two sealed files, since other.txt was encrypted in the first run. That
  // one is decrypted, which gives the count of 1 processed beside the read error.
  Result decrypted = Run({"decrypt", "--password-stdin", folder_ / "a"}, "pw\n");
  EXPECT_EQ(decrypted.status, 1);
  EXPECT_EQ(decrypted.out, std::string(kDecryptedTitle) + "\n処理件数[  1]件\n読込異常[  1]件\n");
  EXPECT_THAT(decrypted.err,
              HasSubstr(folder_ / "a/pay.txt.psw" + ": " + Ja(TextId::kOutcomeReadError) +
                        ": このファイルには名前（ハードリンク）が 2 "
                        "個あります。復号すると、ほかの名前が暗号化されたまま残ります\n"));
  EXPECT_EQ(ReadFile(folder_ / "a/pay.txt.psw"), sealed);
  EXPECT_EQ(ReadFile(folder_ / "backup/pay.txt.psw"), sealed);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "a/pay.txt"));
}

// A file system's root is refused before any password is asked or read, also among other
// paths; no password is given, so a run that went on would end at the prompt.
TEST_F(CliTest, AFileSystemRootIsRefusedBeforeAnyPassword) {
  const testing::ScopedLanguage english(Language::kEnglish);  // the refusal's words
  // Chosen by the separator of the platform the test runs on, so that the path really is a root
  // there.
  const std::string root = PreferredPathSeparator() == '/' ? "/" : "C:\\";
  const Bytes plain = MakeFile("a.txt", 10);
  for (const char* command : {"encrypt", "decrypt"}) {
    // The root comes after a file that could be converted, and the file must stay as it is: one
    // refused path stops the whole run and not just its own part.
    Result result = Run({command, folder_ / "a.txt", root});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "kestrune-cli: " + root +
                              ": the root of a whole file system (a drive or a mount point) is "
                              "never converted; name the folders or files inside it instead\n");
    EXPECT_EQ(result.out, "");
  }
  // An empty list of prompts is the proof of the order, since the terminal could have been asked
  // and the exit status alone would not show it.
  EXPECT_THAT(prompt_.prompts, ElementsAre());
  EXPECT_EQ(ReadFile(folder_ / "a.txt"), plain);
}

TEST_F(CliTest, FailedWriteKeepsTheOriginalAndExitsOne) {
  const Bytes plain = MakeFile("a.txt", 1000);
  // FromNth(1) makes every write fail from the first one on, in contrast to Nth, which picks out a
  // single call.
  env_.faults().write = FaultSwitch::FromNth(1);
  Result result = Run({"encrypt", "--password-stdin", folder_ / "a.txt"}, "pw");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, std::string(kEncryptedTitle) + "\n処理件数[  0]件\n書込異常[  1]件\n");
  EXPECT_THAT(result.err, HasSubstr(folder_ / "a.txt: " + Ja(TextId::kOutcomeWriteError)));
  // Nothing but the original may remain: no half-written output and no temporary file.
  EXPECT_THAT(folder_.Names(), ElementsAre("a.txt"));
  EXPECT_EQ(ReadFile(folder_ / "a.txt"), plain);
}

// Paths of the other direction are skipped and empty files passed over; neither fails a run.
TEST_F(CliTest, SkipsPathsOfTheOtherModeAndPassesOverEmptyFiles) {
  const Bytes plain = MakeFile("a.txt", 20, 1);
  // Random bytes under an uppercase extension: the file is skipped for its name, without regard to
  // case, and not for what it contains.
  const Bytes upper = MakeFile("B.PSW", 20, 2);
  MakeFile("empty.txt", 0);

  Result encrypted = Run({"encrypt", "--password-stdin", "--", folder_ / "B.PSW", folder_ / "a.txt",
                          folder_ / "empty.txt"},
                         "pw\n");
  EXPECT_EQ(encrypted.status, 0) << encrypted.err;
  EXPECT_EQ(encrypted.out, std::string(kEncryptedTitle) + "\n処理件数[  1]件\n");
  EXPECT_THAT(encrypted.err, HasSubstr(folder_ / "B.PSW: " + Ja(TextId::kSkippedAlreadyPsw)));
  EXPECT_THAT(encrypted.err, HasSubstr(folder_ / "empty.txt: " + Ja(TextId::kOutcomePassedOver) +
                                       ": 空のファイル\n"));
  // The names are compared in byte order, in which an uppercase "B" comes before a lowercase "a".
  EXPECT_THAT(folder_.Names(), ElementsAre("B.PSW", "a.txt.psw", "empty.txt"));
  EXPECT_EQ(ReadFile(folder_ / "B.PSW"), upper);

  // A path may stand before an option, and the rest follow "--". The empty file is now reported as
  // not being a .psw file, so in this direction its name decides before its size does.
  Result decrypted = Run(
      {"decrypt", folder_ / "empty.txt", "--password-stdin", "--", folder_ / "a.txt.psw"}, "pw\n");
  EXPECT_EQ(decrypted.status, 0) << decrypted.err;
  EXPECT_EQ(decrypted.out, std::string(kDecryptedTitle) + "\n処理件数[  1]件\n");
  EXPECT_THAT(decrypted.err, HasSubstr(folder_ / "empty.txt: " + Ja(TextId::kSkippedNotPsw)));
  EXPECT_THAT(folder_.Names(), ElementsAre("B.PSW", "a.txt", "empty.txt"));
  EXPECT_EQ(ReadFile(folder_ / "a.txt"), plain);
}

TEST_F(CliTest, HelpDescribesTheCommandsOptionsAndExitStatuses) {
  const testing::ScopedLanguage english(Language::kEnglish);  // its headings' words
  // The loop's element type is deduced from the first list, which therefore spells it out; the
  // bare lists after it could not supply a type. Several of these lines lack a path or an action
  // their command would need, yet help is given with status 0 and nothing on standard error.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"-h"},
                                               {"decrypt", "--help"},
                                               {"generate", "-h"},
                                               {"master-key", "--help"},
                                               {"master-key", "status", "--help"}}) {
    Result result = Run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const char* topic :
         {"encrypt", "decrypt", "--password-file", "--password-stdin", "--deadline", "--generate",
          "master-key set|status", "generate", "KESTRUNE_HEADER_KEY", "Exit status"}) {
      EXPECT_THAT(result.out, HasSubstr(topic));
    }
  }
}

// Every file under `root` as "relative path: bytes" (links as "-> target"), links not followed.
std::map<std::string, std::string> TreeContents(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> contents;
  // The iterator does not descend into linked folders by default, so a cycle of links cannot keep
  // the walk from ending.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    // The generic form uses forward slashes on every platform, so that keys like "sub/old.PSW" can
    // be looked up anywhere.
    const std::string relative = fs::relative(it->path(), root).generic_string();
    // Links are tested first because is_regular_file looks through a link at its target. What is
    // neither link nor regular file gets no entry: folders, and also a FIFO, which could block the
    // test if it were opened for reading.
    if (it->is_symlink()) {
      contents[relative] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      const Bytes bytes = ReadFile(it->path().string());
      contents[relative] = std::string(bytes.begin(), bytes.end());
    }
  }
  return contents;
}

// A count as the summary shows it, right-aligned in three places.
std::string Padded(int count) {
  std::string text = std::to_string(count);
  // The size is compared before subtracting because it is unsigned: 3 - 4 would wrap to a huge
  // number of spaces. A count of 7 gives "  7", and one of 1234 stays as it is.
  return std::string(text.size() < 3 ? 3 - text.size() : 0, ' ') + text;
}

// A tree with nested and hidden folders, awkward names and a .psw file among the plain ones,
// plus what only this system makes (on POSIX a link cycle, links, a FIFO and names that are not
// UTF-8), given with a separate file: encryption takes every plain file and nothing else, and
// decryption gives every byte back.
TEST_F(CliTest, FolderTreesAndFilesMakeOneRunInEachDirection) {
  namespace fs = std::filesystem;
  const fs::path tree = folder_.path() / "tree";
  fs::create_directories(tree / "sub/deeper");
  fs::create_directories(tree / ".hidden folder");
  std::uint32_t seed = 1;
  // Five of the six files have content, each of its own length and seed: a.txt has 301 bytes,
  // .hidden 302. sub/empty has none and is the one that encryption must pass over.
  for (const char* name : {"a.txt", ".hidden", "name with spaces.txt", "sub/deeper/c.bin",
                           ".hidden folder/d", "sub/empty"}) {
    MakeFile("tree/" + std::string(name), std::string_view(name) == "sub/empty" ? 0 : 300 + seed,
             seed);
    ++seed;
  }
  // Sealed with a password different from the one used below, so the main decrypting run cannot
  // open it.
  const Bytes old_plain = RandomBytes(40, 99);
  WriteFile(folder_ / "tree/sub/old.PSW",
            OracleEncodeFile(old_plain, kTestHeaderKey, "older", "", "99991231"));
  // Five plain files with content, those the system-only entries add, and single.txt. The same
  // number is expected in both directions, because decrypting takes back exactly what was
  // encrypted.
  const int converted = 5 + testing::AddSystemOnlyEntries(tree.string(), folder_ / "tree/sub") + 1;
  const std::string processed_line = "\n処理件数[" + Padded(converted) + "]件\n";
  const Bytes single = MakeFile("single.txt", 5000, 50);
  // Taken before the first run; it serves first to tell which names must change and at the end as
  // the model of the restored tree.
  const std::map<std::string, std::string> before = TreeContents(tree);

  Result encrypted =
      Run({"encrypt", "--password-stdin", tree.string(), folder_ / "single.txt"}, "pw\n");
  EXPECT_EQ(encrypted.status, 0) << encrypted.err;
  EXPECT_EQ(encrypted.out, kEncryptedTitle + processed_line);
  std::map<std::string, std::string> after = TreeContents(tree);
  for (const auto& [name, content] : before) {
    // What encryption leaves alone: the file that is already sealed, the empty one, and links,
    // which TreeContents marks with "->". Every other entry must have given way to its name with
    // .psw added.
    const bool stays = name == "sub/old.PSW" || name == "sub/empty" || content.starts_with("->");
    EXPECT_EQ(after.count(name), stays ? 1u : 0u) << name;
    if (!stays) {
      EXPECT_EQ(after.count(name + ".psw"), 1u) << name;
    }
  }
  EXPECT_EQ(after["sub/old.PSW"], before.at("sub/old.PSW"));
  EXPECT_TRUE(fs::exists(folder_ / "single.txt.psw"));

  // The older .psw file needs its own password: one run per password.
  Result decrypted =
      Run({"decrypt", "--password-stdin", tree.string(), folder_ / "single.txt.psw"}, "pw\n");
  // Status 1 comes from old.PSW alone; the count of processed files shows that all the others were
  // restored in the same run.
  EXPECT_EQ(decrypted.status, 1);
  EXPECT_EQ(decrypted.out, kDecryptedTitle + processed_line + "認証誤り[  1]件\n");
  EXPECT_THAT(decrypted.err, HasSubstr("old.PSW: " + Ja(TextId::kOutcomeNotAuthorised)));
  // By now old.PSW is the only sealed file in the tree. The plain files around it are not a
  // failure, so this run ends with 0.
  Result older = Run({"decrypt", "--password-stdin", tree.string()}, "older\n");
  EXPECT_EQ(older.status, 0) << older.err;

  std::map<std::string, std::string> restored = TreeContents(tree);
  // The expected tree is the first snapshot with one change: sub/old.PSW has become sub/old.
  // Comparing whole maps also catches a file left over or an entry whose content changed.
  std::map<std::string, std::string> expected = before;
  expected.erase("sub/old.PSW");
  expected["sub/old"] = std::string(old_plain.begin(), old_plain.end());
  EXPECT_EQ(restored, expected);
  EXPECT_EQ(ReadFile(folder_ / "single.txt"), single);
}

TEST_F(CliTest, AFolderThatCannotBeReadIsNamedAndFailsTheRun) {
  const testing::ScopedLanguage english(Language::kEnglish);  // the note's words
  std::filesystem::create_directories(folder_ / "tree/sub");
  MakeFile("tree/a", 10);
  MakeFile("tree/sub/b", 10);
  // The first listing is that of `tree` itself and the second that of `tree/sub`, so only the
  // inner folder fails.
  env_.faults().list_folder = FaultSwitch::Nth(2);
  Result result = Run({"encrypt", "--password-stdin", folder_ / "tree"}, "pw\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr(folder_ / "tree/sub" + ": cannot read the folder"));
  // The failure is confined to its folder: the file beside it is still encrypted, and the one
  // inside stays plain.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "tree/a.psw"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "tree/sub/b"));
}

TEST_F(CliTest, AListCutAtItsCapacityIsSaidAndFailsTheRun) {
  // Five files against a capacity of three. The three that were listed are still converted, and
  // the run fails because two were left out.
  target_capacity_ = 3;
  std::filesystem::create_directory(folder_ / "tree");
  for (int i = 0; i < 5; ++i) MakeFile("tree/f" + std::to_string(i), 10, i);
  Result result = Run({"encrypt", "--password-stdin", folder_ / "tree"}, "pw\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("ファイルが 3 件を超えています: 一覧は 3 件で打ち切りました"));
  EXPECT_EQ(result.out, std::string(kEncryptedTitle) + "\n処理件数[  3]件\n");
  int encrypted = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "tree")) {
    // The comparison adds 1 or 0. Files are counted and not named, so the test does not depend on
    // which three were listed.
    encrypted += entry.path().extension() == ".psw";
  }
  EXPECT_EQ(encrypted, 3);
}

TEST_F(CliTest, LiveProgressOnATerminal) {
  const testing::ScopedLanguage english(Language::kEnglish);  // the live lines' words
  // A width makes the fixture's run behave as on a terminal, with live lines instead of the plain
  // "50% done" kind that the test for encrypting and decrypting sees.
  terminal_columns_ = 100;
  env_.UseFakeClock(/*step_ms=*/50);  // a clock that lets every display call redraw
  std::filesystem::create_directory(folder_ / "tree");
  MakeFile("tree/a", 10);
  Result result = Run({"encrypt", "--password-stdin", folder_ / "tree"}, "pw\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.err, HasSubstr("Scanning: 1 files"));
  EXPECT_THAT(result.err, HasSubstr("1  a\n"));
  EXPECT_THAT(result.err, HasSubstr("file ["));
  EXPECT_THAT(result.err, Not(HasSubstr("% done")));
  // A carriage return followed by the sequence that erases to the end of the screen: the live
  // lines are cleared away, and what is printed next starts on an empty line.
  EXPECT_THAT(result.err, ::testing::EndsWith("\r\x1b[J"));
}

// Refusals of the master key command, as the key dialog words them; nothing is stored.
TEST_F(CliTest, MasterKeySetRefusesEmptyAndMismatchedEntries) {
  // A row gives the two entries in order. The first has only one, because an empty first entry is
  // refused before the second is asked for. The row with 31 bytes fixes the master key's limit at
  // 30, one less than a password's, and gives both entries alike so that the length is what is
  // refused.
  struct Case {
    std::deque<std::string> answers;
    std::string expected;
  };
  for (const Case& c : {Case{{""}, "マスターキーを入力してください"},
                        Case{{"key", ""}, "マスターキーを再入力してください"},
                        Case{{"key", "kez"}, "再入力したキーが一致しません"},
                        Case{{std::string(31, 'k'), std::string(31, 'k')}, "longer than 30 bytes"},
                        Case{{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, "CP932 cannot hold"}}) {
    SCOPED_TRACE(c.expected);
    prompt_.answers = c.answers;
    const testing::ScopedLanguage language(testing::LanguageOfWords(c.expected));
    Result result = Run({"master-key", "set"});
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, ::testing::StartsWith("kestrune-cli: "));
    EXPECT_THAT(result.err, HasSubstr(c.expected));
    // Checked after each row, so that a refused entry cannot leave a key that the next row would
    // then find.
    EXPECT_FALSE(std::filesystem::exists(KeyFile()));
  }
  // Without a terminal there is no other way to enter the key here, so the command is refused with
  // the same status.
  prompt_.available = false;
  EXPECT_EQ(Run({"master-key", "set"}).status, 2);
}

// The master key set on the command line is stored sealed, recorded in every file encrypted
// afterwards, and opens those files past their deadline; files made without it open only
// with their password.
TEST_F(CliTest, MasterKeyIsKeptAndOpensFilesPastTheirDeadline) {
  // Sealed before any master key exists, with that field of its header empty. Near the end it
  // shows that a key set later does not open older files.
  const Bytes without_key = RandomBytes(70, 7);
  WriteFile(folder_ / "before.psw",
            OracleEncodeFile(without_key, kTestHeaderKey, "pw", "", "99991231"));
  EXPECT_EQ(Run({"master-key", "status"}).out, "マスターキー: 未設定\n保存先: " + KeyFile() + "\n");

  prompt_.answers = {kPassUtf8, kPassUtf8};
  Result created = Run({"master-key", "set"});
  EXPECT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(created.out, "★マスターキーは作成されました★\n");
  const Bytes stored = ReadFile(KeyFile());
  ASSERT_EQ(stored.size(), 32u);
  // The stored record is 32 bytes: the key in its CP932 form, 4 bytes here, followed by zeros, 28
  // of them.
  Bytes record(32, 0);
  std::copy_n(kPassCp932, 4, record.begin());
  EXPECT_EQ(testing::OracleCipher(false, kTestHeaderKey, stored), record);
  EXPECT_EQ(testing::ModeOf(KeyFile()),
            testing::ModeAsKept(GetDataFolder(env_)->key_file_permissions));

  prompt_.answers = {kPassUtf8, kPassUtf8};
  // The length of the recorded trace is compared, and not the key file's content, because writing
  // the same key again would leave the content looking the same.
  const std::size_t trace_before = env_.trace().size();
  Result confirmed = Run({"master-key", "set"});
  EXPECT_EQ(confirmed.status, 0);
  EXPECT_EQ(confirmed.out, "") << "confirming the key in force says nothing";
  EXPECT_EQ(env_.trace().size(), trace_before) << "and writes nothing";

  Result status = Run({"master-key", "status"});
  EXPECT_EQ(status.out, "マスターキー: 設定済み\n保存先: " + KeyFile() + "\n");
  EXPECT_THAT(status.out + status.err, Not(HasSubstr(kPassUtf8)));

  const Bytes plain = MakeFile("doc.txt", 600, 3);
  // The password equals the master key just set. It is refused with status 2, before the file is
  // touched.
  Result refused = Run({"encrypt", "--password-stdin", folder_ / "doc.txt"}, kPassUtf8);
  EXPECT_EQ(refused.status, 2);
  EXPECT_THAT(refused.err, HasSubstr("暗号化のパスワードにマスターキーは指定できません。"));

  // The deadline is the fixture's current day, so it is accepted now and has passed once the date
  // is moved. The starred notice about encrypting without a master key must no longer appear.
  Result encrypted =
      Run({"encrypt", "--password-stdin", "--deadline", "2024-02-29", folder_ / "doc.txt"}, "pw\n");
  EXPECT_EQ(encrypted.status, 0) << encrypted.err;
  EXPECT_THAT(encrypted.err, Not(HasSubstr("★")));
  EXPECT_EQ(OracleUnsealHeader(ReadFile(folder_ / "doc.txt.psw"), kTestHeaderKey).master_key,
            kPassCp932);

  // The day after 29 February 2024, which makes the deadline one day old.
  SetToday(2024, 3, 1);
  // The password is right and still the file counts as expired. This is the baseline for the next
  // run, which opens the same file with the master key.
  Result late = Run({"decrypt", "--password-stdin", folder_ / "doc.txt.psw"}, "pw\n");
  EXPECT_EQ(late.status, 1);
  EXPECT_EQ(late.out, std::string(kDecryptedTitle) + "\n処理件数[  0]件\n期限切れ[  1]件\n");
  // The master key is given in place of a password. It opens doc.txt.psw, whose header recorded
  // it, in spite of the deadline, while before.psw recorded none and counts as a wrong password:
  // one processed, one refused, status 1.
  Result by_key = Run(
      {"decrypt", "--password-stdin", folder_ / "doc.txt.psw", folder_ / "before.psw"}, kPassUtf8);
  EXPECT_EQ(by_key.status, 1);
  EXPECT_EQ(by_key.out, std::string(kDecryptedTitle) + "\n処理件数[  1]件\n認証誤り[  1]件\n");
  EXPECT_EQ(ReadFile(folder_ / "doc.txt"), plain);
  EXPECT_THAT(by_key.err, HasSubstr("before.psw: " + Ja(TextId::kOutcomeNotAuthorised)));

  prompt_.answers = {"new", "new"};
  Result updated = Run({"master-key", "set"});
  EXPECT_EQ(updated.out, "★マスターキーは更新されました★\n");
  // All 32 bytes are compared because the new key is shorter than the old one: "new" has 3 bytes
  // where the old key had 4, so the fourth must have become zero.
  EXPECT_EQ(testing::OracleCipher(false, kTestHeaderKey, ReadFile(KeyFile())),
            (Bytes{'n', 'e', 'w', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CliTest, AMasterKeyThatCannotBeStoredIsSaid) {
  const testing::ScopedLanguage english(Language::kEnglish);  // the message's words
  // Storing the key depends on a rename, and failing that step is enough to make the command
  // report an error and leave no key file.
  env_.faults().rename = FaultSwitch::FromNth(1);
  prompt_.answers = {"key", "key"};
  Result result = Run({"master-key", "set"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("the master key was not stored"));
  EXPECT_THAT(result.err, HasSubstr(KeyFile()));
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(std::filesystem::exists(KeyFile()));
}

// The output writer's lines about Master.Key come first on standard error, as they always have,
// then the command's own line.
TEST_F(CliTest, AMasterKeyThatCannotBeWrittenHasTheWritersLineFirst) {
  const testing::ScopedLanguage japanese(Language::kJapanese);
  // Each row pairs the fault to switch on, given as a pointer to a member of Faults, with the line
  // that this fault must produce.
  const std::pair<FaultSwitch Faults::*, std::string> cases[] = {
      {&Faults::create_output, "(" + KeyFile() + ")が書き込み用にオープンできません\n"},
      {&Faults::write, "ハードディスクの容量が不足しています\n"}};
  for (const auto& [fault, writer_line] : cases) {
    SCOPED_TRACE(writer_line);
    // Clearing the faults removes the one from the previous row, but also the environment
    // variables kept in the same structure. The next line puts them back, so that the data folder
    // is again the test's own.
    env_.faults() = {};
    env_.faults().environment = testing::DataFolderVariables(data_.path().string());
    env_.faults().*fault = FaultSwitch::FromNth(1);
    prompt_.answers = {"key", "key"};
    const Result result = Run({"master-key", "set"});
    EXPECT_EQ(result.status, 1);
    // The expected start runs on into the command's prefix, which shows that the writer's line
    // comes first and that nothing stands between the two.
    const std::string first = writer_line + "kestrune-cli: ";
    EXPECT_EQ(result.err.substr(0, first.size()), first) << result.err;
    // Two line ends in all: one line from the writer and one from the command.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
  }
}

TEST_F(CliTest, GeneratedPasswords) {
  const ::testing::Matcher<std::string> one_password = IsOneGeneratedPassword();
  EXPECT_THAT(Run({"generate"}).out, one_password);

  const Bytes plain = MakeFile("doc.txt", 1000, 4);
  Result encrypted = Run({"encrypt", "--generate", folder_ / "doc.txt"});
  EXPECT_EQ(encrypted.status, 0) << encrypted.err;
  // The line end is kept, so the text can be matched like the output of generate and be fed to
  // standard input below as it is. If there were no line end, npos + 1 would wrap to 0, and the
  // empty string would fail the match.
  const std::string password = encrypted.out.substr(0, encrypted.out.find('\n') + 1);
  EXPECT_THAT(password, one_password);
  // The password comes on the first line, before the summary, and only on standard output. It is
  // shown this once and is needed to open the file again.
  EXPECT_EQ(encrypted.out, password + kEncryptedTitle + "\n処理件数[  1]件\n");
  EXPECT_THAT(encrypted.err, Not(HasSubstr(password.substr(0, 30))));
  EXPECT_EQ(OracleUnsealHeader(ReadFile(folder_ / "doc.txt.psw"), kTestHeaderKey).password,
            password.substr(0, 30));
  EXPECT_EQ(Run({"decrypt", "--password-stdin", folder_ / "doc.txt.psw"}, password).status, 0);
  EXPECT_EQ(ReadFile(folder_ / "doc.txt"), plain);
}

TEST_F(CliTest, ARandomSourceThatFailsIsSaidAndNoFileIsTouched) {
  const testing::ScopedLanguage english(Language::kEnglish);  // the messages' words
  // Every request for random bytes fails from the first one on, for both commands below.
  env_.faults().random_bytes = FaultSwitch::FromNth(1);
  Result generated = Run({"generate"});
  EXPECT_EQ(generated.status, 1);
  EXPECT_EQ(generated.out, "");
  EXPECT_EQ(generated.err,
            "kestrune-cli: cannot generate a password: the system's random source failed: "
            "injected fault: no random source\n");

  const Bytes plain = MakeFile("doc.txt", 1000, 4);
  Result encrypted = Run({"encrypt", "--generate", folder_ / "doc.txt"});
  // Status 2 where generate alone gives 1: for encrypt the failure comes before any file is
  // touched and counts as a refused run.
  EXPECT_EQ(encrypted.status, 2);
  EXPECT_EQ(encrypted.out, "");
  EXPECT_THAT(encrypted.err, HasSubstr("cannot generate a password: the system's random source"));
  EXPECT_EQ(ReadFile(folder_ / "doc.txt"), plain);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "doc.txt.psw"));
  // The folder is listed to show that not even a temporary file was begun.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(names, ElementsAre("doc.txt"));
}

// The real program run four times in a row, all within a second or so: no two passwords alike.
TEST_F(CliTest, TheRealProgramGivesADifferentPasswordEachRun) {
  // A set keeps equal passwords once, so four entries at the end mean that all four runs differed.
  std::set<std::string> passwords;
  for (int run = 0; run < 4; ++run) {
    // Each run captures into a folder of its own, so no run can be credited with the output of the
    // one before.
    const std::string capture = folder_ / ("run" + std::to_string(run));
    std::filesystem::create_directory(capture);
    testing::CliProcess process(testing::CliProgramPath(), {.args = {"generate"},
                                                            .environment = {},
                                                            .file_size_limit = {},
                                                            .capture_folder = capture});
    ASSERT_EQ(process.Wait(), 0) << process.err();
    EXPECT_THAT(process.out(), IsOneGeneratedPassword());
    passwords.insert(process.out());
  }
  EXPECT_EQ(passwords.size(), 4u);
}

// In English the command line's refusals, notice, summary and help take the catalogue's
// English; its other words are English in both languages.
TEST_F(CliTest, EnglishSaysRefusalsNoticeSummaryAndHelpInEnglish) {
  const testing::ScopedLanguage english(Language::kEnglish);
  MakeFile("a.txt", 100);
  const std::string gone = folder_ / "gone.txt";
  Result missing = Run({"encrypt", "--password-stdin", gone}, "pw\n");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "kestrune-cli: " + gone + ": The file or folder given does not exist.\n");
  // The day before the fixture's date. The file exists and the password is given, so only the
  // deadline can be the reason for the refusal.
  Result past =
      Run({"encrypt", "--password-stdin", "--deadline", "2024-02-28", folder_ / "a.txt"}, "pw\n");
  EXPECT_EQ(past.status, 2);
  EXPECT_EQ(past.err, "kestrune-cli: The decryption deadline cannot be before today.\n");

  Result encrypted = Run({"encrypt", "--password-stdin", folder_ / "a.txt"}, "pw\n");
  EXPECT_EQ(encrypted.status, 0) << encrypted.err;
  EXPECT_EQ(encrypted.out, "Encryption finished.\nProcessed [  1]\n");
  EXPECT_THAT(encrypted.err,
              ::testing::StartsWith("kestrune-cli: \u2605Encrypting without a master key\u2605\n"));
  // The password "x" is not the one the file was sealed with. To inspect, this is an answer for
  // the table's password column, and the decrypting run below counts the same mistake as a
  // failure.
  const std::string table = Run({"inspect", "--password-stdin", folder_ / "a.txt.psw"}, "x\n").out;
  EXPECT_THAT(table, HasSubstr(" deadline "));
  EXPECT_THAT(table, HasSubstr("master key recorded  master key opens  password"));
  EXPECT_THAT(table, HasSubstr("Wrong password"));
  Result wrong = Run({"decrypt", "--password-stdin", folder_ / "a.txt.psw"}, "other\n");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "Decryption finished.\nProcessed [  0]\nWrong password [  1]\n");
  MakeFile("b.txt", 10);
  Result none = Run({"decrypt", "--password-stdin", folder_ / "b.txt"}, "pw\n");
  EXPECT_THAT(none.err, HasSubstr("kestrune-cli: There are no files to decrypt\n"));

  // Two answers are ready but one prompt is expected: the empty first entry is refused at once,
  // without asking for it to be repeated.
  prompt_.answers = {"", ""};
  Result no_key = Run({"master-key", "set"});
  EXPECT_EQ(no_key.status, 2);
  EXPECT_EQ(no_key.err, "kestrune-cli: Enter the master key\n");
  EXPECT_THAT(prompt_.prompts, ElementsAre("Master key: "));

  const std::string help = Run({"--help"}).out;
  EXPECT_THAT(help,
              HasSubstr("(yes; wrong, shown\nas Wrong password; expired, shown as Expired)."));
  EXPECT_THAT(help, Not(HasSubstr("\u8a8d\u8a3c")));  // no 認証誤り
}

TEST_F(CliTest, JapaneseHelpNamesThePasswordAnswersInTheWindowsWords) {
  const testing::ScopedLanguage japanese(Language::kJapanese);
  // The expected text includes the line break inside the sentence, so wrapping the Japanese help
  // differently fails this test even when the words stay the same.
  EXPECT_THAT(Run({"--help"}).out,
              HasSubstr("（はい。誤りは 認証誤り、期限切れは\n期限切れ と表示）"));
}

// English words meant for people in a Japanese text: lowercase ASCII words of three letters or
// more, other than option names (after '-'), file names and paths (after '.', '/', '$'),
// placeholders ("{count}"), names with '_' (environment variables, JSON keys), capitalised names
// and placeholders, and the tokens the program takes or writes as they are: its commands and the
// table's and JSON's answers.
std::set<std::string> EnglishWordsIn(std::string_view text) {
  // The transparent comparison lets the set be searched with a string_view, without building a
  // string for every word of the text.
  static const std::set<std::string, std::less<>> kTokens = {
      "encrypt",  "decrypt", "inspect", "master",   "set",  "status", "generate",
      "kestrune", "none",    "null",    "not",      "yes",  "wrong",  "expired",
      "true",     "false",   "path",    "deadline", "error"};
  std::set<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    // An underscore counts as a letter, so that a name like KESTRUNE_LANG stays one word and can
    // be recognised by it. The cast is needed because the bytes of UTF-8 text can be negative as
    // char, for which isalpha is undefined. An index past the end is not a letter, which also ends
    // the loop over a word.
    auto letter = [&](std::size_t i) {
      return i < text.size() &&
             (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_');
    };
    if (!letter(at)) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (letter(end)) ++end;
    const std::string_view word = text.substr(at, end - at);
    // At the start of the text a space stands in for the missing character, so that a first word
    // is judged like one after a blank.
    const char before = at == 0 ? ' ' : text[at - 1];
    // In "--password-file FILE" both "password" and "file" follow a hyphen and FILE begins with a
    // capital, so none is reported; in "the password" both words are.
    const bool named = std::string_view("-./$_<{").find(before) != std::string_view::npos ||
                       word.find('_') != std::string_view::npos ||
                       std::isupper(static_cast<unsigned char>(word[0]));
    // Words of one or two letters are let through, and the result is a set, so a word used ten
    // times is listed once.
    if (!named && word.size() >= 3 && !kTokens.contains(word)) words.insert(std::string(word));
    at = end;
  }
  return words;
}

// The real program in Japanese: --help, a usage error with its pointer to --help, the plain
// progress lines; and every text of the command line's own in the catalogue, none of them
// carrying English words for people.
TEST_F(CliTest, TheProgramSaysItsOwnWordsInJapanese) {
  const Bytes plain = MakeFile("a.txt", 100);
  const std::string password = PasswordFile("pw\n");
  const auto run = RunProgramInJapanese;
  const auto [help, help_err] = run({"--help"}, 0);
  EXPECT_THAT(help, ::testing::StartsWith("使い方: kestrune-cli encrypt [OPTIONS] PATH...\n"
                                          "        kestrune-cli decrypt [OPTIONS] PATH...\n"));
  EXPECT_THAT(help,
              HasSubstr("  --password-file FILE    FILE の1行目からパスワードを読み込みます\n"));
  EXPECT_THAT(EnglishWordsIn(help), ElementsAre());
  // The rule finds the English of the same text.
  EXPECT_THAT(EnglishWordsIn(TextIn(TextId::kHelpTail, Language::kEnglish)),
              ::testing::IsSupersetOf({"converted", "password", "the"}));

  // The option exists but belongs to inspect. The run ends with 2, and the usage error is followed
  // by a second line that points to --help.
  const auto [usage_out, usage_err] = run({"encrypt", "--json", folder_ / "a.txt"}, 2);
  EXPECT_EQ(usage_err,
            "kestrune-cli: --json は inspect でのみ使えます\n"
            "詳しくは 'kestrune-cli --help' を参照してください。\n");
  EXPECT_EQ(ReadFile(folder_ / "a.txt"), plain);

  const auto [out, err] = run({"encrypt", "--password-file", password, folder_ / "a.txt"}, 0);
  EXPECT_THAT(err, ::testing::EndsWith("\nkestrune-cli: 100% 完了\n"));
  EXPECT_EQ(out, std::string(kEncryptedTitle) + "\n処理件数[  1]件\n");

  // The loop covers the entries from kPasswordPrompt up to kCount, which relies on the order of
  // TextId: a text placed before kPasswordPrompt is not checked here.
  for (auto id = static_cast<std::size_t>(TextId::kPasswordPrompt);
       id < static_cast<std::size_t>(TextId::kCount); ++id) {
    const std::string_view japanese = kCatalogue[id].japanese;
    SCOPED_TRACE(japanese);
    EXPECT_THAT(EnglishWordsIn(japanese), ElementsAre());
    // Both languages must have the same placeholders; a value filled into one of them would
    // otherwise be missing from the other or leave a placeholder unfilled.
    EXPECT_EQ(PlaceholdersOf(japanese), PlaceholdersOf(kCatalogue[id].english));
  }
}

// The same lines in English: each file's outcome, the cut lists' notes, inspect's table and
// notes, master-key status.
TEST_F(CliTest, FileLinesNotesInspectAndMasterKeyStatusInEnglish) {
  const testing::ScopedLanguage english(Language::kEnglish);
  // Three sealed files that fail for three different reasons when "right" is the password: another
  // password, another header key, and a deadline one day before the fixture's date.
  WriteFile(folder_ / "other.psw",
            OracleEncodeFile(RandomBytes(50, 2), kTestHeaderKey, "other", "", "99991231"));
  WriteFile(folder_ / "stranger.psw",
            OracleEncodeFile(RandomBytes(50, 3), kOtherHeaderKey, "right", "", "99991231"));
  WriteFile(folder_ / "expired.psw",
            OracleEncodeFile(RandomBytes(50, 4), kTestHeaderKey, "right", "", "20240228"));
  MakeFile("b.txt", 10);
  const std::string other = folder_ / "other.psw";
  const std::string plain = folder_ / "b.txt";

  Result decrypted =
      Run({"decrypt", "--password-stdin", other, folder_ / "stranger.psw", folder_ / "expired.psw"},
          "right\n");
  EXPECT_EQ(decrypted.status, 1);
  EXPECT_THAT(decrypted.err, HasSubstr(other + ": not authorised"));
  EXPECT_THAT(decrypted.err,
              HasSubstr(folder_ / "stranger.psw" + ": not a .psw file of this installation"));
  EXPECT_THAT(decrypted.err, HasSubstr(folder_ / "expired.psw" + ": deadline passed"));

  // No password is given, so the table has a dash in its password column, and the plain file is
  // mentioned on standard error without a row of its own.
  const Result table = Run({"inspect", other, plain});
  EXPECT_EQ(table.err, "kestrune-cli: " + plain + ": skipped: not a .psw file\n");
  EXPECT_THAT(table.out, ::testing::StartsWith("size  "));
  EXPECT_THAT(table.out, HasSubstr("  days left  "));
  // In order: 50 bytes, no deadline and so no days left, no master key recorded, none set here to
  // try, and no password to judge.
  EXPECT_THAT(table.out, ::testing::ContainsRegex("50 +none +- +no +not set +- +"));
  EXPECT_EQ(Run({"inspect", plain}).err, "kestrune-cli: " + plain +
                                             ": skipped: not a .psw file\nkestrune-cli: no .psw "
                                             "file to show\n");

  // Lowered only now, because it stays in force for the rest of the test and would have cut the
  // lists above. Two files against a capacity of 1 bring up the note, whose ending differs between
  // decrypt and inspect.
  target_capacity_ = 1;
  EXPECT_THAT(Run({"decrypt", "--password-stdin", other, folder_ / "expired.psw"}, "right\n").err,
              HasSubstr("kestrune-cli: more than 1 files: the list was cut at 1; the files past "
                        "it are left as they are\n"));
  EXPECT_THAT(Run({"inspect", other, folder_ / "expired.psw"}).err,
              HasSubstr("kestrune-cli: more than 1 files: the list was cut at 1; the files past "
                        "it are not inspected\n"));

  EXPECT_EQ(Run({"master-key", "status"}).out, "master key: none set\nstore: " + KeyFile() + "\n");
}

// The real program's line for a file not converted, its notes, inspect's table and
// master-key status in Japanese; --json stays English.
TEST_F(CliTest, FileLinesInspectAndMasterKeyStatusInJapanese) {
  MakeFile("a.txt", 100);
  MakeFile("b.txt", 10);
  const auto run = RunProgramInJapanese;
  const std::string sealed = folder_ / "a.txt.psw";
  const std::string plain = folder_ / "b.txt";
  // An assertion, since the rest of the test works on the sealed file made here.
  ASSERT_EQ(run({"encrypt", "--password-file", PasswordFile("pw\n"), folder_ / "a.txt"}, 0).first,
            std::string(kEncryptedTitle) + "\n処理件数[  1]件\n");
  const std::string wrong = PasswordFile("wrong\n");

  // The wrong password causes the status 1. The plain file is only skipped, as it belongs to the
  // other direction, and the summary does not count it.
  const auto [decrypt_out, decrypt_err] =
      run({"decrypt", "--password-file", wrong, sealed, plain}, 1);
  EXPECT_EQ(decrypt_out, std::string(kDecryptedTitle) + "\n処理件数[  0]件\n認証誤り[  1]件\n");
  EXPECT_THAT(decrypt_err, HasSubstr("kestrune-cli: " + plain +
                                     ": スキップしました: .psw ファイルではありません\n"));
  EXPECT_THAT(decrypt_err, HasSubstr("kestrune-cli: " + sealed + ": パスワードが違います: "));

  // The same wrong password and the same paths as above, yet the status is 0: to inspect, a
  // password that does not open a file is a result and not a failure.
  const auto [table, table_err] = run({"inspect", "--password-file", wrong, sealed, plain}, 0);
  EXPECT_EQ(table_err,
            "kestrune-cli: " + plain + ": スキップしました: .psw ファイルではありません\n");
  std::istringstream lines(table);
  std::string heading, row;
  // The first line is the heading and the second the only row, because the plain file is left out
  // of the table.
  std::getline(lines, heading);
  std::getline(lines, row);
  for (const char* word : {"サイズ", "残り日数", "ファイル"}) EXPECT_THAT(heading, HasSubstr(word));
  // No deadline, no master key recorded, none set here, the wrong password.
  EXPECT_THAT(row, ::testing::ContainsRegex("100 +なし +- +いいえ +未設定 +認証誤り +"));
  const auto [json, json_err] = run({"inspect", "--json", "--password-file", wrong, sealed}, 0);
  // What does not exist is null and not a word from the table: no deadline, no days left, and no
  // master key here that could be tried. The wrong password keeps its English token although the
  // program runs in Japanese.
  EXPECT_THAT(json, HasSubstr(",\"deadline\":null,\"days_left\":null,\"master_key_recorded\":"
                              "false,\"master_key_opens\":null,\"password_opens\":\"wrong\","));
  EXPECT_EQ(run({"inspect", plain}, 0).second,
            "kestrune-cli: " + plain +
                ": スキップしました: .psw ファイルではありません\nkestrune-cli: 表示する .psw "
                "ファイルがありません\n");

  const auto [status, status_err] = run({"master-key", "status"}, 0);
  EXPECT_THAT(status, ::testing::StartsWith("マスターキー: 未設定\n保存先: "));
  // Only the start and the file's name are compared; the folder between them depends on the
  // environment the program runs in.
  EXPECT_THAT(status, ::testing::EndsWith("Master.Key\n"));
}

// The prompts and the live lines on a terminal in Japanese.
TEST_F(CliTest, PromptsAndLiveLinesInJapanese) {
  const testing::ScopedLanguage japanese(Language::kJapanese);
  MakeFile("a.txt", 100);
  prompt_.answers = {"pw", "pw"};
  EXPECT_EQ(Run({"encrypt", folder_ / "a.txt"}).status, 0);
  EXPECT_THAT(prompt_.prompts, ElementsAre("パスワード: ", "パスワード（再入力）: "));

  // Set between the two runs: the first is about the prompts, and only the second is to draw live
  // lines.
  terminal_columns_ = 100;
  env_.UseFakeClock(/*step_ms=*/50);  // a clock that lets every display call redraw
  std::filesystem::create_directory(folder_ / "tree");
  MakeFile("tree/b", 10);
  const Result result = Run({"decrypt", "--password-stdin", folder_ / "tree"}, "pw\n");
  EXPECT_THAT(result.err, HasSubstr("検索中: 1 ファイル"));
  EXPECT_THAT(result.err, HasSubstr("ファイル ["));
  EXPECT_THAT(result.err, HasSubstr("   全体 ["));
}

// The real program picks its language from its environment: KESTRUNE_LANG, else the locale
// variables (on Windows, the user's UI language).
TEST_F(CliTest, TheProgramSpeaksTheLanguageItsEnvironmentAsksFor) {
  const std::string gone = folder_ / "gone.txt";
  const std::string password = PasswordFile("pw\n");
  const std::string english_refusal =
      "kestrune-cli: " + gone + ": The file or folder given does not exist.\n";
  const std::string japanese_refusal =
      "kestrune-cli: " + gone + ": 指定したファイルまたはフォルダは存在しません。\n";
  // `expected` is a reference to one of the two refusals above, which outlive the table. An empty
  // value hides a variable that the test's own environment may have set, and the program must then
  // look further: with the others empty, LANG decides. KESTRUNE_LANG wins over LANGUAGE, and an
  // LC_ALL of "C.UTF-8" wins over an English LANG and gives Japanese.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> environment;
    const std::string& expected;
  } cases[] = {
      {"KESTRUNE_LANG=en", {{"KESTRUNE_LANG", "en"}}, english_refusal},
      {"KESTRUNE_LANG=ja", {{"KESTRUNE_LANG", "ja"}, {"LANGUAGE", "en"}}, japanese_refusal},
#ifndef _WIN32
      {"English LANG",
       {{"KESTRUNE_LANG", ""},
        {"LANGUAGE", ""},
        {"LC_ALL", ""},
        {"LC_MESSAGES", ""},
        {"LANG", "en_US.UTF-8"}},
       english_refusal},
      {"C locale",
       {{"KESTRUNE_LANG", ""}, {"LANGUAGE", ""}, {"LC_ALL", "C.UTF-8"}, {"LANG", "en_US.UTF-8"}},
       japanese_refusal},
#endif
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // The path does not exist, so each run ends in a refusal whose words come from the catalogue,
    // and the password file keeps the program from needing a terminal.
    const ProgramRun run =
        RunProgram({"encrypt", "--password-file", password, gone}, test.environment);
    EXPECT_EQ(run.status, 2);
    // The whole of standard error is compared, so a second line in either language would fail the
    // case.
    EXPECT_EQ(run.err, test.expected);
  }
}

}  // namespace
}  // namespace kestrune
