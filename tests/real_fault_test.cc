// Failures on the real file system, through the real kestrune-cli process where the failure
// needs one (a file size limit, a signal, a full or read-only mount) and through RunCli with
// a test's own change to the real files at a chosen read otherwise. Each ends with the right
// counter, a message naming the file, the source intact and no temporary file left.
#include <errno.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "engine/output_writer.h"
#include "engine/psw_format.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/cli_process.h"
#include "tests/support/fault_env.h"
#include "tests/support/scoped_language.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/support/writer_files.h"
#include "texts/cause_wording.h"
#include "texts/text_catalogue.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

using testing::Bytes;
using ::testing::HasSubstr;
using testing::kTestHeaderKey;

// A file's line in the catalogue's Japanese, said with the Japanese summary.
std::string Ja(TextId id) { return std::string(JapaneseText(id)); }

constexpr char kPassword[] = "fault line";

// Gives each test its own folder and two ways to run the program over real files: as a child
// process, or by RunCli in this process with env_ injecting the faults. The sources live in
// work(), while the password file and the data folder stay beside it, so a search for leftovers in
// work() meets what the test and the run put there.
class RealFaultTest : public ::testing::Test {
 protected:
  struct Result {
    int status;
    std::string out, err;
  };

  RealFaultTest() {
    fs::create_directories(work());
    // sizeof counts the closing zero of the literal, so one is taken off: the password file holds
    // the 10 bytes of the password, with no newline.
    testing::WriteFile(root_ / "pw", Bytes(kPassword, kPassword + sizeof kPassword - 1));
  }
  ~RealFaultTest() override {
    // This body runs before root_ is destroyed, so the mounts are gone from the tree by then.
    // MNT_DETACH takes a mount out of the tree even while something still uses it.
    for (const std::string& mount : mounts_) ::umount2(mount.c_str(), MNT_DETACH);
  }

  std::string work() const { return root_ / "work"; }
  std::string In(const std::string& name) const { return work() + "/" + name; }

  // The password comes from a file, so a run needs no prompt. The paths follow "--" and cannot be
  // taken for options.
  std::vector<std::string> Args(bool encrypting, const std::vector<std::string>& paths) const {
    std::vector<std::string> args{encrypting ? "encrypt" : "decrypt", "--password-file",
                                  root_ / "pw", "--"};
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
  }

  testing::CliProcessOptions ProcessOptions(bool encrypting, const std::vector<std::string>& paths,
                                            std::optional<std::uint64_t> file_size_limit = {}) {
    // The child gets the same header key the oracle uses; without it, the .psw sources made by
    // MakeSource would not be recognised. Its data folder is moved under root_, away from the
    // user's own.
    return {.args = Args(encrypting, paths),
            .environment = {{"KESTRUNE_HEADER_KEY", kTestHeaderKey},
                            {"XDG_DATA_HOME", root_ / "data"},
                            {"ProgramData", ""},
                            {"KESTRUNE_LANG", process_language_}},
            .file_size_limit = file_size_limit,
            .capture_folder = root_.path().string()};
  }

  // The child's words: English where a test checks the English lines alone.
  std::string process_language_ = "ja";

  // Needed where the limit or the signal must strike the program and not the test itself. The
  // output is collected after Wait, when the child has written everything. Faults set in env_ do
  // not reach this child.
  Result RunProcess(bool encrypting, const std::vector<std::string>& paths,
                    std::optional<std::uint64_t> file_size_limit = {}) {
    testing::CliProcess process(testing::CliProgramPath(),
                                ProcessOptions(encrypting, paths, file_size_limit));
    const int status = process.Wait();
    return {status, process.out(), process.err()};
  }

  // RunCli in this process over the real files, through env_ (whose after_read may change them).
  Result RunInProcess(bool encrypting, const std::vector<std::string>& paths) {
    // Only the environment is replaced here, so faults a test has set beforehand stay in force for
    // the run.
    env_.faults().environment = {{"ProgramData", std::nullopt}, {"XDG_DATA_HOME", root_ / "data"}};
    testing::ScriptedPrompt prompt;
    prompt.available = false;
    CliServices services{env_, prompt, kTestHeaderKey, 0};
    std::istringstream in;
    std::ostringstream out, err;
    const int status = RunCli(Args(encrypting, paths), in, out, err, services);
    return {status, out.str(), err.str()};
  }

  // A source in `folder`: plain random bytes, or their .psw form; returns its bytes.
  Bytes MakeSource(const std::string& path, std::size_t size, bool as_psw, std::uint32_t seed = 1) {
    // Different seeds give different contents, so a test with several sources would notice two
    // files mixed up.
    Bytes bytes = testing::RandomBytes(size, seed);
    // `size` is the plain size. For a .psw source the returned bytes are the encoded ones, because
    // the tests compare them with the source as it stands on disk.
    if (as_psw)
      bytes = testing::OracleEncodeFile(bytes, kTestHeaderKey, kPassword, "", kNoDeadline);
    testing::WriteFile(path, bytes);
    return bytes;
  }

  // A tmpfs of `size` at `path`, or why not (no right to mount here).
  std::optional<std::string> MountTmpfs(const std::string& path, const std::string& size) {
    fs::create_directories(path);
    const std::string options = "size=" + size + ",mode=0755";
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      return std::string("cannot mount a tmpfs here (") + std::strerror(errno) + ")";
    }
    // Recorded only after the mount has succeeded, so the destructor has nothing to undo for a
    // refused one. Callers turn the returned reason into a skipped test.
    mounts_.push_back(path);
    return std::nullopt;
  }

  static void ExpectNoTemporary(const std::string& folder) {
    EXPECT_THAT(testing::TemporaryOutputsBelow(folder), ::testing::IsEmpty());
  }

  testing::TempFolder root_;
  FaultEnv env_{DefaultEnv()};
  std::vector<std::string> mounts_;
};

// Both directions have to write about 3,000,000 bytes against a limit of 1,000,000, so the output
// fails part way through. The limit is the child's: the source, larger than that, is written by
// the test beforehand.
TEST_F(RealFaultTest, DiskFullAtTheFileSizeLimit) {
  for (const bool encrypting : {true, false}) {
    SCOPED_TRACE(encrypting ? "encrypt" : "decrypt");
    const std::string source = In(encrypting ? "big" : "big.psw");
    const Bytes bytes = MakeSource(source, 3'000'000, !encrypting);
    const Result result = RunProcess(encrypting, {source}, 1'000'000);
    EXPECT_EQ(result.status, kExitFailures);
    EXPECT_THAT(result.err, HasSubstr(source + ": " + Ja(TextId::kOutcomeWriteError)));
    // The summary pads its counts to three places, hence the two spaces before the 1. This is the
    // count of write errors.
    EXPECT_THAT(result.out, HasSubstr("書込異常[  1]件"));
    EXPECT_EQ(testing::ReadFile(source), bytes);
    EXPECT_FALSE(fs::exists(encrypting ? In("big.psw") : In("big")));
    ExpectNoTemporary(work());
    // The second round decrypts big.psw to big and expects no file named big, so the first round's
    // source has to go.
    fs::remove(source);
  }
}

// 1m is 1,048,576 bytes. Both sources and the first output, 100,096 bytes, fit together. Once the
// first source is deleted, 600,000 + 100,096 bytes are in use, and the 348,480 left cannot take
// the second output of 600,096.
TEST_F(RealFaultTest, ASmallFileSystemThatFills) {
  const std::string small = root_ / "small";
  if (auto refusal = MountTmpfs(small, "1m")) GTEST_SKIP() << *refusal;
  const Bytes fits = MakeSource(small + "/fits", 100'000, false, 1);
  const Bytes too_big = MakeSource(small + "/too-big", 600'000, false, 2);
  const Result result = RunProcess(true, {small + "/fits", small + "/too-big"});
  EXPECT_EQ(result.status, kExitFailures);
  EXPECT_THAT(result.err, HasSubstr(small + "/too-big: " + Ja(TextId::kOutcomeWriteError)));
  // One file's failure does not undo or hide the other's success: the summary counts one processed
  // and one write error, while the exit status reports the failure.
  EXPECT_THAT(result.out, HasSubstr("処理件数[  1]件"));
  EXPECT_THAT(result.out, HasSubstr("書込異常[  1]件"));
  EXPECT_EQ(testing::OracleDecodeFile(testing::ReadFile(small + "/fits.psw"), kTestHeaderKey),
            fits);
  EXPECT_EQ(testing::ReadFile(small + "/too-big"), too_big);
  ExpectNoTemporary(small);
}

TEST_F(RealFaultTest, AReadOnlyFolderKeepsItsFiles) {
  std::string folder = work();
  const bool root = ::geteuid() == 0;
  if (root) {
    // Permission bits do not stop root: a read-only mount does.
    folder = root_ / "read-only";
    if (auto refusal = MountTmpfs(folder, "1m")) GTEST_SKIP() << "running as root and " << *refusal;
  }
  // The source has to be written before the folder is closed to writing, by the remount or by the
  // permission bits below.
  const Bytes bytes = MakeSource(folder + "/doc", 5'000, false);
  if (root) {
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  } else {
    // Read and search rights still let the run find and open the source; what it cannot do is add
    // an entry for its output.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  const Result result = RunProcess(true, {folder + "/doc"});
  EXPECT_EQ(result.status, kExitFailures);
  // The cause names the folder that refuses the new file, not the output's path.
  EXPECT_THAT(result.err, HasSubstr(folder + "/doc: " + Ja(TextId::kOutcomeWriteError) + ": " +
                                    folder + "/ にファイルを作れません"));
  EXPECT_THAT(result.out, HasSubstr("書込異常[  1]件"));
  EXPECT_EQ(testing::ReadFile(folder + "/doc"), bytes);
  EXPECT_FALSE(fs::exists(folder + "/doc.psw"));
  // The write right is given back so that the temporary folder can be emptied afterwards. The
  // mount needs no such step, as the destructor detaches it.
  if (!root) fs::permissions(folder, fs::perms::owner_all);
}

// Deleting or renaming a file takes write permission on its folder, not on the file, so a 0440
// source can still be replaced by its output. The mode has to survive both directions.
TEST_F(RealFaultTest, AReadOnlySourceIsConvertedAndKeepsItsMode) {
  const Bytes bytes = MakeSource(In("doc"), 5'000, false);
  fs::permissions(In("doc"), fs::perms::owner_read | fs::perms::group_read,
                  fs::perm_options::replace);
  ASSERT_EQ(RunProcess(true, {In("doc")}).status, kExitOk);
  EXPECT_EQ(testing::ModeOf(In("doc.psw")), 0440u);
  ASSERT_EQ(RunProcess(false, {In("doc.psw")}).status, kExitOk);
  EXPECT_EQ(testing::ReadFile(In("doc")), bytes);
  EXPECT_EQ(testing::ModeOf(In("doc")), 0440u);
}

TEST_F(RealFaultTest, ATargetNameThatIsAFolder) {
  process_language_ = "en";  // the lines' words
  for (const bool encrypting : {true, false}) {
    SCOPED_TRACE(encrypting ? "encrypt" : "decrypt");
    const std::string source = In(encrypting ? "doc" : "doc.psw");
    const std::string target = In(encrypting ? "doc.psw" : "doc");
    const Bytes bytes = MakeSource(source, 5'000, !encrypting);
    fs::create_directories(target);
    // A file inside makes the folder non-empty and shows, when read back, that the run neither
    // removed nor replaced the folder's content.
    testing::WriteFile(target + "/inside", {1, 2, 3});
    const Result result = RunProcess(encrypting, {source});
    EXPECT_EQ(result.status, kExitFailures);
    EXPECT_THAT(result.err, HasSubstr(source + ": write error: a folder has the output's name"));
    EXPECT_EQ(testing::ReadFile(source), bytes);
    EXPECT_EQ(testing::ReadFile(target + "/inside"), Bytes({1, 2, 3}));
    ExpectNoTemporary(work());
    // The names change places in the second round: the source doc.psw is written where this folder
    // stood, and doc becomes the folder. Both have to be cleared first.
    fs::remove_all(target);
    fs::remove(source);
  }
}

// What a test does to the real files at one read of the run.
struct UnderTheRunCase {
  const char* name;
  int at_read;  // counted from 1 over the whole run
  // Changes the files; returns what "doc" must hold afterwards.
  Bytes (*change)(const std::string& folder);
  // The cause expected in the file's line, beside the read error outcome that all these cases
  // share.
  FileCause cause;
};

// The rename puts a different file under the name in one step. A run that has the old file open
// goes on reading the old bytes, so the reads alone do not reveal the change.
Bytes Replace(const std::string& folder) {
  const Bytes replacement = testing::RandomBytes(700, 99);
  testing::WriteFile(folder + "/doc.new", replacement);
  fs::rename(folder + "/doc.new", folder + "/doc");
  return replacement;
}

// Another name for the file, as `ln` gives: its content, readable under that name, stays.
Bytes Link(const std::string& folder) {
  // The content and the size stay as they were; what changes is the number of names. Deleting doc
  // after this would leave the plain text under the other name.
  fs::create_hard_link(folder + "/doc", folder + "/other-name");
  return testing::ReadFile(folder + "/doc");
}

// The first 300 bytes stay the same and 10 are added, so whatever the run has read so far still
// matches the file.
Bytes Grow(const std::string& folder) {
  Bytes grown = testing::ReadFile(folder + "/doc");
  grown.insert(grown.end(), 10, 0x55);
  testing::WriteFile(folder + "/doc", grown);
  return grown;
}

class UnderTheRunTest : public RealFaultTest,
                        public ::testing::WithParamInterface<UnderTheRunCase> {};

TEST_P(UnderTheRunTest, TheChangedFileIsLeftAsItIsNow) {
  // 300 is 256 + 44. A change at read 1 therefore falls between the chunk and the tail, and one at
  // read 2 comes after the last content byte was read but before the run has finished with the
  // source.
  MakeSource(In("doc"), 300, false);  // read as a chunk, then its tail
  const std::string folder = work();
  int reads = 0;
  // Filled by the hook during the run, so it holds its value only after RunInProcess returns. The
  // hook refers to these locals and stays in env_, so env_ must not be used for reading once they
  // are gone.
  Bytes expected;
  env_.faults().after_read = [&](const std::string&) {
    if (++reads == GetParam().at_read) expected = GetParam().change(folder);
  };
  const Result result = RunInProcess(true, {In("doc")});
  EXPECT_EQ(result.status, kExitFailures);
  EXPECT_THAT(result.err, HasSubstr(In("doc") + ": " + Ja(TextId::kOutcomeReadError) + ": " +
                                    WordCause(GetParam().cause, Language::kJapanese)));
  EXPECT_THAT(result.out, HasSubstr("読込異常[  1]件"));
  // The source must be neither deleted nor put back: what the change left under the name is what
  // has to be there.
  EXPECT_EQ(testing::ReadFile(In("doc")), expected);
  EXPECT_FALSE(fs::exists(In("doc.psw")));
  ExpectNoTemporary(work());
}

// The same change can have two causes, depending on when it happens. Growth after read 1 shows up
// as a changed size while the content is still being read. After read 2 the run already has its
// 300 bytes, and the growth is reported as a file replaced or changed.
INSTANTIATE_TEST_SUITE_P(
    Changes, UnderTheRunTest,
    ::testing::Values(
        UnderTheRunCase{"ReplacedWhileRead", 1, Replace, FileCause::kReplacedOrChanged},
        UnderTheRunCase{"ReplacedAfterItsLastRead", 2, Replace, FileCause::kReplacedOrChanged},
        UnderTheRunCase{"GrowsWhileRead", 1, Grow, FileCause::kChangedSize},
        UnderTheRunCase{"GrowsAfterItsLastRead", 2, Grow, FileCause::kReplacedOrChanged},
        UnderTheRunCase{"LinkedAfterItsLastRead", 2, Link, FileCause::kLinkedWhileConverted}),
    [](const auto& info) { return std::string(info.param.name); });

// Which of the two files is read first is not fixed by the test. The hook looks at the path being
// read and deletes the other one, so either order leaves one file converted and one missing.
TEST_F(RealFaultTest, ASourceDeletedUnderTheBatch) {
  fs::create_directories(In("tree"));
  MakeSource(In("tree/first"), 300, false, 1);
  MakeSource(In("tree/second"), 300, false, 2);
  bool deleted = false;
  std::string gone;
  env_.faults().after_read = [&](const std::string& path) {
    // Later reads must not delete a second file or change `gone`, which the checks below use.
    if (deleted) return;
    gone = path == In("tree/first") ? In("tree/second") : In("tree/first");
    deleted = fs::remove(gone);
  };
  const Result result = RunInProcess(true, {In("tree")});
  // Without this check, a hook that never deleted anything would show up as confusing failures
  // further down.
  ASSERT_TRUE(deleted);
  EXPECT_EQ(result.status, kExitFailures);
  EXPECT_THAT(result.err, HasSubstr(gone + ": " + Ja(TextId::kOutcomeReadError)));
  EXPECT_THAT(result.out, HasSubstr("処理件数[  1]件"));
  EXPECT_THAT(result.out, HasSubstr("読込異常[  1]件"));
  ExpectNoTemporary(work());
}

// One file meeting one fault in a Japanese run.
struct JapaneseCase {
  const char* name;
  // Also picks the source's name: "doc" when encrypting, "doc.psw" when decrypting.
  bool encrypting;
  // Makes "doc" (or "doc.psw") in `folder` and sets the faults of `faults`.
  void (*prepare)(const std::string& folder, Faults& faults);
  TextId outcome;
  FileCause cause;  // the cause the line says, in its Japanese words
};

// The fault argument is unused but gives this the signature of `prepare`; the cases call it first
// and then set their fault.
void Plain(const std::string& folder, Faults&) {
  testing::WriteFile(folder + "/doc", testing::RandomBytes(300, 1));
}
// 300 plain bytes make 80 + 256 + 48 = 384 bytes here, since the 44 left after the chunk are
// padded to 48.
void Protected(const std::string& folder, Faults&) {
  testing::WriteFile(folder + "/doc.psw",
                     testing::OracleEncodeFile(testing::RandomBytes(300, 1), kTestHeaderKey,
                                               kPassword, "", kNoDeadline));
}

// The cases bring about their failure through the files, through a fault, or both. Nth fails one
// call; FromNth fails that call and those after it, for steps where a second attempt must not
// succeed. The lambdas capture nothing, which lets them convert to the plain function pointer in
// JapaneseCase.
const JapaneseCase kJapaneseCases[] = {
    {"ReadError", true,
     [](const std::string& f, Faults& faults) {
       Plain(f, faults);
       faults.read_error = FaultSwitch::Nth(1);
     },
     TextId::kOutcomeReadError, FileCause::kReadFailed},
    {"CannotOpen", true,
     [](const std::string& f, Faults& faults) {
       Plain(f, faults);
       faults.open_source = FaultSwitch::Nth(2);  // the first is the password file's
     },
     TextId::kOutcomeReadError, FileCause::kCannotOpen},
    {"ChangedSize", true,
     [](const std::string& f, Faults& faults) {
       Plain(f, faults);
       faults.resize_source = FaultSwitch::Nth(1);
       faults.size_change = 10;
     },
     TextId::kOutcomeReadError, FileCause::kChangedSize},
    {"OtherNames", true,
     [](const std::string& f, Faults& faults) {
       Plain(f, faults);
       // The second name exists before the run starts, and this has a cause of its own, apart from
       // a link made during the conversion.
       fs::create_hard_link(f + "/doc", f + "/other-name");
     },
     TextId::kOutcomeReadError, FileCause::kOtherNamesEncrypting},
    {"CannotCreate", true,
     [](const std::string& f, Faults& faults) {
       Plain(f, faults);
       faults.create_output = FaultSwitch::Nth(1);
     },
     TextId::kOutcomeWriteError, FileCause::kCannotCreateOutput},
    {"DiskFull", true,
     [](const std::string& f, Faults& faults) {
       Plain(f, faults);
       faults.write = FaultSwitch::Nth(1);
     },
     TextId::kOutcomeWriteError, FileCause::kCannotWrite},
    {"CannotFlush", true,
     [](const std::string& f, Faults& faults) {
       Plain(f, faults);
       // Both kinds of sync fail from their first call on, so neither a repeat nor the other kind
       // can flush the output.
       faults.sync = FaultSwitch::FromNth(1);
       faults.sync_file_system = FaultSwitch::FromNth(1);
     },
     TextId::kOutcomeWriteError, FileCause::kCannotFlushFile},
    {"CannotRename", true,
     [](const std::string& f, Faults& faults) {
       Plain(f, faults);
       faults.rename = FaultSwitch::FromNth(1);
     },
     TextId::kOutcomeWriteError, FileCause::kCannotRename},
    {"CannotDelete", true,
     [](const std::string& f, Faults& faults) {
       Plain(f, faults);
       faults.remove = FaultSwitch::FromNth(1);
     },
     TextId::kOutcomeDeleteError, FileCause::kCannotDelete},
    {"Empty", true, [](const std::string& f, Faults&) { testing::WriteFile(f + "/doc", {}); },
     TextId::kOutcomePassedOver, FileCause::kEmptyFile},
    {"NotPsw", false,
     [](const std::string& f, Faults&) {
       // 336 is 80 + 256, a size that a real .psw file can have, so the length alone cannot rule
       // this one out; the unsealed header has to.
       testing::WriteFile(f + "/doc.psw", testing::RandomBytes(336, 2));
     },
     TextId::kOutcomeNotProtected, FileCause::kNotSealedHere},
    {"ShorterThanAHeader", false,
     [](const std::string& f, Faults&) {
       // 40 bytes are half of the 80 that a header takes.
       testing::WriteFile(f + "/doc.psw", testing::RandomBytes(40, 2));
     },
     TextId::kOutcomeNotProtected, FileCause::kShorterThanHeader},
    {"CutShortBeforeItWasOpened", false,
     [](const std::string& f, Faults&) {
       // 11 chunks and 44 bytes: cut inside the chunks, yet no shorter than the recorded size.
       testing::WriteFile(f + "/doc.psw",
                          testing::OracleEncodeFile(testing::RandomBytes(2860, 1), kTestHeaderKey,
                                                    kPassword, "", kNoDeadline));
       // The whole file has 80 + 2816 + 48 = 2944 bytes. Cut to 2870, its body holds 2790: ten
       // chunks and 230 bytes of the eleventh. Comparing the file's size with the recorded 2860
       // would not show the loss.
       fs::resize_file(f + "/doc.psw", 2870);
     },
     TextId::kOutcomeReadError, FileCause::kShorterThanItsHeader},
    {"TailMissing", false,
     [](const std::string& f, Faults& faults) {
       Protected(f, faults);
       // The header and the one whole chunk remain and the 48 tail bytes are gone, so the cut
       // falls exactly on a chunk boundary.
       fs::resize_file(f + "/doc.psw", 80 + 256);
     },
     TextId::kOutcomeReadError, FileCause::kShorterThanItsHeader},
    {"WrongPassword", false,
     [](const std::string& f, Faults&) {
       // Sealed under the usual header key, so the header reads well and the password alone is
       // wrong. There is no master key that could match instead.
       testing::WriteFile(f + "/doc.psw",
                          testing::OracleEncodeFile(testing::RandomBytes(300, 1), kTestHeaderKey,
                                                    "another one", "", kNoDeadline));
     },
     TextId::kOutcomeNotAuthorised, FileCause::kNoTextMatches},
    {"Expired", false,
     [](const std::string& f, Faults&) {
       // The password is right here, so the deadline alone stands in the way. It lies before the
       // 29 February 2024 that the test sets as today.
       testing::WriteFile(f + "/doc.psw",
                          testing::OracleEncodeFile(testing::RandomBytes(300, 1), kTestHeaderKey,
                                                    kPassword, "", "20240101"));
     },
     TextId::kOutcomeExpired, FileCause::kDeadlinePassed},
};

class JapaneseRunTest : public RealFaultTest, public ::testing::WithParamInterface<JapaneseCase> {};

// The file's line says its outcome and its cause in Japanese: no ASCII word in it but the paths,
// the file type's name and the system's reason (the fault's own words, after the cause).
TEST_P(JapaneseRunTest, TheFilesLineIsJapanese) {
  const testing::ScopedLanguage japanese(Language::kJapanese);
  // A fixed date keeps the deadline cases independent of the real clock. It is set before
  // `prepare`, which could still override it.
  env_.faults().today = LocalDate{2024, 2, 29};
  GetParam().prepare(work(), env_.faults());
  const std::string source = In(GetParam().encrypting ? "doc" : "doc.psw");
  const Result result = RunInProcess(GetParam().encrypting, {source});
  const std::string prefix = "kestrune-cli: " + source + ": " + Ja(GetParam().outcome);
  std::istringstream lines(result.err);
  std::string line;
  // Other lines, such as the writer's own, may come before the file's line and are skipped. The
  // loop also ends when the lines run out, so the prefix is checked once more below.
  while (std::getline(lines, line) && !line.starts_with(prefix)) {
  }
  ASSERT_TRUE(line.starts_with(prefix)) << result.err;
  // The cause's own words in order (each piece between its placeholders' values); the outcome's
  // word says a failure the system's reason alone explains.
  const std::string cause_words = Ja(CauseTextId(GetParam().cause));
  // The text is cut at its {...} placeholders. For "A{x}B" the loop looks for "A", jumps past the
  // brace, then looks for "B" from where "A" was found, so the pieces must appear in order. A
  // cause with no text of its own runs no round.
  std::size_t at = 0;
  for (std::size_t piece = 0; piece < cause_words.size();) {
    const std::size_t open = std::min(cause_words.find('{', piece), cause_words.size());
    if (open > piece) {
      at = line.find(cause_words.substr(piece, open - piece), at);
      ASSERT_NE(at, std::string::npos) << line << "\nshould say: " << cause_words;
    }
    piece = open < cause_words.size() ? cause_words.find('}', open) + 1 : open;
  }
  std::string words = line.substr(prefix.size());
  if (const std::size_t reason = words.find("injected fault"); reason != std::string::npos) {
    // Erases from the reason to the end of the line, as the system's words come last and may be in
    // English.
    words.erase(reason);
  }
  // The order matters: the full paths go before the folder. With the folder removed first, the
  // "doc" of a source would be left behind and counted as an ASCII word.
  for (const std::string known : {source + ".psw", source, work() + "/", std::string(".psw")}) {
    for (std::size_t at = words.find(known); at != std::string::npos; at = words.find(known)) {
      words.erase(at, known.size());
    }
  }
  // Japanese characters are bytes of 0x80 and above in UTF-8, which isalpha does not count as
  // letters in the C locale. The cast is needed because a negative char is not a valid argument.
  EXPECT_EQ(std::count_if(words.begin(), words.end(),
                          [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }),
            0)
      << line;
  ExpectNoTemporary(work());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, JapaneseRunTest, ::testing::ValuesIn(kJapaneseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The writer's own lines, before the file's line, stay what they have always been.
TEST_F(RealFaultTest, TheWritersJapaneseLinesStayAsTheyWere) {
  const testing::ScopedLanguage japanese(Language::kJapanese);
  MakeSource(In("doc"), 300, false);
  env_.faults().create_output = FaultSwitch::Nth(1);
  const Result cannot_open = RunInProcess(true, {In("doc")});
  // The newline inside the expected text pins the order: the writer's line names the output, and
  // the file's line with the source follows directly.
  EXPECT_THAT(cannot_open.err, HasSubstr("(" + In("doc.psw") +
                                         ")が書き込み用にオープンできません\n"
                                         "kestrune-cli: " +
                                         In("doc") + ": 書込エラー: "));
  // The first fault is cleared so that the second run can create its output and fail at the write
  // instead. The source is still there because the first run failed.
  env_.faults().create_output = {};
  env_.faults().write = FaultSwitch::Nth(1);
  const Result disk_full = RunInProcess(true, {In("doc")});
  EXPECT_THAT(disk_full.err, HasSubstr("ハードディスクの容量が不足しています\n"
                                       "kestrune-cli: " +
                                       In("doc") + ": 書込エラー: "));
}

struct StopCase {
  int signal_number;
  // 128 plus the signal's number, as shells report it: SIGINT is 2 and gives 130, SIGTERM is 15
  // and gives 143.
  int exit_status;
};

class StopSignalTest : public RealFaultTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignalTest, OneSignalStopsAfterCleaningUpTheFileInProgress) {
  const Bytes first = MakeSource(In("first"), 1'000, false, 1);
  // Large enough to leave time between the appearance of its temporary file and the end of its
  // conversion, which is when the signal has to arrive.
  const Bytes big = MakeSource(In("big"), 120'000'000, false, 2);
  const Bytes last = MakeSource(In("last"), 1'000, false, 3);
  testing::CliProcess process(testing::CliProgramPath(),
                              ProcessOptions(true, {In("first"), In("big"), In("last")}));
  // Wait until the big file is on its way: first is done and a temporary exists.
  auto big_in_progress = [&] {
    // The first file has a temporary of its own for a while, so one counts as the big file's only
    // after first.psw is there.
    if (!fs::exists(In("first.psw"))) return false;
    for (const auto& entry : fs::directory_iterator(work())) {
      if (IsTemporaryOutputName(entry.path().filename().string())) return true;
    }
    return false;
  };
  while (process.Running() && !big_in_progress()) ::usleep(1000);
  // The wait also ends if the child exits early. Stopping here reports that plainly, instead of
  // signalling a process that has already ended.
  ASSERT_TRUE(process.Running()) << "the run ended before it could be stopped: " << process.err();
  process.Signal(GetParam().signal_number);
  EXPECT_EQ(process.Wait(), GetParam().exit_status);
  EXPECT_THAT(process.err(), HasSubstr("要求により中断しました"));
  // The first file was finished before the signal and stays counted; the stop does not take it
  // back.
  EXPECT_THAT(process.out(), HasSubstr("処理件数[  1]件"));
  EXPECT_FALSE(fs::exists(In("first")));
  // Compared inside EXPECT_TRUE so that a mismatch does not print two contents of 120,000,000
  // bytes.
  EXPECT_TRUE(testing::ReadFile(In("big")) == big) << "the file in progress changed";
  // The last file comes after the stop, so the run must not have touched it or begun its output.
  EXPECT_EQ(testing::ReadFile(In("last")), last);
  EXPECT_FALSE(fs::exists(In("big.psw")));
  EXPECT_FALSE(fs::exists(In("last.psw")));
  ExpectNoTemporary(work());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(StopCase{SIGINT, 130}, StopCase{SIGTERM, 143}),
                         [](const auto& info) {
                           return info.param.signal_number == SIGINT ? "Interrupt" : "Terminate";
                         });

}  // namespace
}  // namespace kestrune
