// What env.h promises of every Env, checked against the real file system for each Env that
// makes the promise: the system's own (DefaultEnv, POSIX or Windows as built) and the fault
// double with no fault set, which claims to behave as the Env it wraps. What only one system
// does is in posix_env_test.cc and windows_env_test.cc.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/path_syntax.h"
#include "tests/support/cli_process.h"
#include "tests/support/env_reading.h"
#include "tests/support/fault_env.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

enum class EnvKind { kSystem, kFaultDouble };

const char* KindText(EnvKind kind) { return kind == EnvKind::kSystem ? "System" : "FaultDouble"; }
std::string KindName(const ::testing::TestParamInfo<EnvKind>& info) { return KindText(info.param); }
void PrintTo(EnvKind kind, std::ostream* out) { *out << KindText(kind); }

std::string Utf8(const std::u8string& text) { return std::string(text.begin(), text.end()); }

class EnvContractTest : public ::testing::TestWithParam<EnvKind> {
 protected:
  EnvContractTest() {
    if (GetParam() == EnvKind::kFaultDouble) fault_env_ = std::make_unique<FaultEnv>(DefaultEnv());
    env_ = fault_env_ ? fault_env_.get() : DefaultEnv();
  }

  // Makes `path` through the Env under test, with `bytes` and then `mode`.
  void Write(const std::string& path, const std::string& bytes, std::uint32_t mode = 0600) {
    std::unique_ptr<OutputFile> file;
    ASSERT_TRUE(env_->CreateOutput(path, mode, &file).ok()) << path;
    ASSERT_TRUE(
        file->Append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()).ok());
    ASSERT_TRUE(file->SetPermissions(mode).ok());
    ASSERT_TRUE(file->Sync().ok());
    ASSERT_TRUE(file->Close().ok());
  }

  // Reads `path` whole through the Env under test.
  std::string Read(const std::string& path) { return testing::ReadThroughEnv(*env_, path); }

  // The sorted names of the entries of `kind` the Env lists in `path`.
  std::vector<std::string> Listed(const std::string& path, FileInfo::Kind kind) {
    return testing::ListedThroughEnv(*env_, path, kind);
  }

  static bool RemoveAny(const FileInfo&) { return true; }

  testing::TempFolder folder_;
  std::unique_ptr<FaultEnv> fault_env_;
  Env* env_;
};

INSTANTIATE_TEST_SUITE_P(EveryEnv, EnvContractTest,
                         ::testing::Values(EnvKind::kSystem, EnvKind::kFaultDouble), KindName);

// CP932 bytes from the code page's published mapping table (CP932.TXT); no look-alike or
// default character ever stands in for one that has no form there.
TEST_P(EnvContractTest, ConvertsTextToCp932AndBack) {
  struct Case {
    const char* utf8;
    const char* cp932;  // nullptr: refused
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\x93\xFA\x96\x7B\x8C\xEA"},  // 日本語
      {"\xE3\x83\x91\xE3\x82\xB9", "\x83\x70\x83\x58"},                      // パス
      {"\xE2\x91\xA0", "\x87\x40"},  // ① (a Windows-only character)
      // The six characters whose Japanese forms differ between systems: both forms.
      {"\xE3\x80\x9C", "\x81\x60"},  // U+301C wave dash
      {"\xEF\xBD\x9E", "\x81\x60"},  // U+FF5E fullwidth tilde
      {"\xE2\x80\x96", "\x81\x61"},  // U+2016 double vertical line
      {"\xE2\x88\xA5", "\x81\x61"},  // U+2225 parallel to
      {"\xE2\x88\x92", "\x81\x7C"},  // U+2212 minus sign
      {"\xEF\xBC\x8D", "\x81\x7C"},  // U+FF0D fullwidth hyphen-minus
      {"\xC2\xA2", "\x81\x91"},      // U+00A2 cent sign
      {"\xC2\xA3", "\x81\x92"},      // U+00A3 pound sign
      {"\xC2\xAC", "\x81\xCA"},      // U+00AC not sign
      // No CP932 form: never a look-alike or a default character.
      {"\xC3\xA9", nullptr},          // é (a best fit would give 'e')
      {"\xED\x95\x9C", nullptr},      // 한
      {"\xF0\x9F\x98\x80", nullptr},  // an emoji
      {"\xFF", nullptr},              // not UTF-8
      {"?\xC3\xA9", nullptr},         // a real '?' does not hide the refusal
  };
  for (const Case& c : cases) {
    std::string converted;
    const Status status = env_->ConvertText("UTF-8", "CP932", c.utf8, &converted);
    if (c.cp932 == nullptr) {
      EXPECT_FALSE(status.ok()) << c.utf8;
    } else {
      ASSERT_TRUE(status.ok()) << c.utf8 << ": " << status.message();
      EXPECT_EQ(converted, c.cp932) << c.utf8;
      std::string back;
      ASSERT_TRUE(env_->ConvertText("CP932", "UTF-8", converted, &back).ok());
      std::string again;
      ASSERT_TRUE(env_->ConvertText("UTF-8", "CP932", back, &again).ok());
      EXPECT_EQ(again, converted) << c.utf8;
    }
  }
  std::string back;
  ASSERT_TRUE(env_->ConvertText("CP932", "UTF-8", "\x93\xFA\x96\x7B\x8C\xEA", &back).ok());
  EXPECT_EQ(back, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  EXPECT_FALSE(env_->ConvertText("CP932", "UTF-8", "\x81", &back).ok());  // a cut pair
}

// A regular file opens; a folder and a missing name never do (what else a system can put
// under a name is checked with that system).
TEST_P(EnvContractTest, OpenSourceTakesRegularFilesOnly) {
  testing::WriteFile(folder_ / "file", {1});
  std::filesystem::create_directory(folder_ / "dir");
  std::unique_ptr<SourceFile> file;
  EXPECT_TRUE(env_->OpenSource(folder_ / "file", &file).ok());
  for (const char* name : {"dir", "missing"}) {
    EXPECT_FALSE(env_->OpenSource(folder_ / name, &file).ok()) << name;
  }
}

TEST_P(EnvContractTest, CreateOutputNeverReplacesAFile) {
  testing::WriteFile(folder_ / "taken", {1});
  std::unique_ptr<OutputFile> file;
  const Status status = env_->CreateOutput(folder_ / "taken", 0600, &file);
  EXPECT_TRUE(status.IsExists()) << status.message();
  EXPECT_EQ(testing::ReadFile(folder_ / "taken"), testing::Bytes{1});
}

// Every entry with its own kind, in the file system's order, without "." and ".."; a file and a
// missing name are no folders to list.
TEST_P(EnvContractTest, ListFolderNamesEveryEntryWithItsOwnKind) {
  testing::WriteFile(folder_ / "plain", {1});
  testing::WriteFile(folder_ / ".hidden", {});
  std::filesystem::create_directory(folder_ / "sub");

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(env_->ListFolder(folder_.path().string(), &entries).ok());
  std::map<std::string, FileInfo::Kind> kinds;
  for (const FolderEntry& entry : entries) kinds[entry.name] = entry.kind;
  using Kind = FileInfo::Kind;
  const std::map<std::string, FileInfo::Kind> expected = {
      {"plain", Kind::kRegular}, {".hidden", Kind::kRegular}, {"sub", Kind::kFolder}};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(entries.size(), expected.size());

  EXPECT_FALSE(env_->ListFolder(folder_ / "plain", &entries).ok());
  EXPECT_TRUE(env_->ListFolder(folder_ / "absent", &entries).IsNotFound());
}

// A folder made is a folder; a taken name is refused and stays as it was.
TEST_P(EnvContractTest, CreateFolderRefusesATakenName) {
  ASSERT_TRUE(env_->CreateFolder(folder_ / "made", 0700).ok());
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "made"));
  EXPECT_TRUE(env_->CreateFolder(folder_ / "made", 0700).IsExists());
  testing::WriteFile(folder_ / "file", {1});
  EXPECT_TRUE(env_->CreateFolder(folder_ / "file", 0700).IsExists());
  EXPECT_EQ(testing::ReadFile(folder_ / "file"), testing::Bytes{1});
}

// A program that exits with 0 succeeds; one that exits with another status fails and says so;
// no such program, and no program at all, are kNotFound.
TEST_P(EnvContractTest, RunProgramTellsHowItEnded) {
  const std::string program = testing::CliProgramPath();
  Status status = env_->RunProgram({program, "--version"});
  EXPECT_TRUE(status.ok()) << status.message();
  status = env_->RunProgram({program, "--no-such-option"});
  EXPECT_EQ(status.code(), Status::Code::kOther);
  EXPECT_NE(status.message().find("exited with status 2"), std::string::npos) << status.message();
  EXPECT_EQ(env_->RunProgram({"kestrune-no-such-program"}).code(), Status::Code::kNotFound);
  EXPECT_EQ(env_->RunProgram({}).code(), Status::Code::kNotFound);
}

// A request larger than the system gives in one call still comes back full, and two draws
// differ.
TEST_P(EnvContractTest, RandomBytesFillsTheWholeRequest) {
  std::vector<std::uint8_t> large(64 << 20, 0);
  ASSERT_TRUE(env_->RandomBytes(large.data(), large.size()).ok());
  // 1 MiB of zeros at the end would mean the last part was never filled.
  const auto tail = large.end() - (1 << 20);
  EXPECT_NE(std::count(tail, large.end(), 0), 1 << 20);
  std::vector<std::uint8_t> again(32);
  ASSERT_TRUE(env_->RandomBytes(again.data(), again.size()).ok());
  EXPECT_FALSE(std::equal(again.begin(), again.end(), large.begin()));
}

// A subfolder's identity is what the file system says of it and its path is the parent's joined
// with its name; a subfolder that is no folder, and a root that is no folder, are refused with
// their own code.
TEST_P(EnvContractTest, OpenSubfolderOpensOnlyFolders) {
  std::filesystem::create_directory(folder_ / "real");
  testing::WriteFile(folder_ / "real/a", {2});
  testing::WriteFile(folder_ / "file", {1});
  std::unique_ptr<Folder> root;
  ASSERT_TRUE(env_->OpenFolder(folder_.path().string(), &root).ok());
  FileInfo info;
  ASSERT_TRUE(env_->StatPath(folder_ / "real", &info).ok());

  std::unique_ptr<Folder> sub;
  ASSERT_TRUE(root->OpenSubfolder("real", &sub).ok());
  EXPECT_EQ(sub->identity(), IdentityOf(info));
  EXPECT_EQ(sub->path(), folder_ / "real");
  const Status refused = root->OpenSubfolder("file", &sub);
  EXPECT_TRUE(refused.IsNotFolder()) << refused.message();
  EXPECT_TRUE(root->OpenSubfolder("missing", &sub).IsNotFound());
  ASSERT_TRUE(root->OpenSubfolder("real", &sub).ok()) << "a refusal leaves the folder usable";

  ASSERT_TRUE(sub->Rename("a", "b").ok()) << "the names inside stay free";
  EXPECT_EQ(testing::ReadFile(folder_ / "real/b"), testing::Bytes{2});

  std::unique_ptr<Folder> named;
  EXPECT_TRUE(env_->OpenFolder(folder_ / "file", &named).IsNotFolder());
}

// A read-only file (0444) is removed, and replaced by a rename, as any other file is; owner
// read and write given back shows as the system keeps modes.
TEST_P(EnvContractTest, ReadOnlyFilesAreRemovedAndReplaced) {
  const std::string file = folder_ / "read-only.txt";
  Write(file, "x", 0444);
  FileInfo info;
  ASSERT_TRUE(env_->StatPath(file, &info).ok());
  EXPECT_EQ(info.permissions, 0444u);
  EXPECT_TRUE(env_->RemoveFile(file).ok());
  EXPECT_FALSE(env_->PathExists(file));

  Write(file, "old", 0444);
  Write(folder_ / "new.txt", "new");
  ASSERT_TRUE(env_->RenameFile(folder_ / "new.txt", file).ok());
  EXPECT_EQ(Read(file), "new");

  Write(folder_ / "again.txt", "x", 0444);
  ASSERT_TRUE(env_->AddOwnerReadWrite(folder_ / "again.txt").ok());
  ASSERT_TRUE(env_->StatPath(folder_ / "again.txt", &info).ok());
  EXPECT_EQ(info.permissions, testing::ModeAsKept(0644));
}

// Times set on an output are read back to the 100 ns step both systems keep, before 1970 too.
TEST_P(EnvContractTest, TimesKeep100Nanoseconds) {
  const FileTime times[] = {{1700000000, 123456700}, {0, 100}, {-86400, 999999900}};
  for (const FileTime& time : times) {
    const std::string file = folder_ / ("time-" + std::to_string(time.seconds));
    std::unique_ptr<OutputFile> output;
    ASSERT_TRUE(env_->CreateOutput(file, 0600, &output).ok());
    ASSERT_TRUE(output->SetTimes(time).ok());
    ASSERT_TRUE(output->Close().ok());
    FileInfo info;
    ASSERT_TRUE(env_->StatPath(file, &info).ok());
    EXPECT_EQ(info.modified, time) << time.seconds;
    EXPECT_EQ(testing::ModifiedTimeOf(file), time) << "as the system reads it";
  }
}

// Japanese, Korean and emoji names keep every character, through the Env and as the system's
// own listing (std::filesystem) names them.
TEST_P(EnvContractTest, JapaneseKoreanAndEmojiNamesKeepEveryCharacter) {
  const std::u8string names[] = {u8"日本語の文書.txt", u8"한국어.txt", u8"\U0001F600 smile.txt"};
  std::vector<std::string> expected;
  for (const std::u8string& name : names) {
    const std::string utf8 = Utf8(name);
    expected.push_back(utf8);
    Write(JoinPath(folder_.path().string(), utf8), utf8);
    EXPECT_EQ(Read(JoinPath(folder_.path().string(), utf8)), utf8);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listed(folder_.path().string(), FileInfo::Kind::kRegular), expected);
  std::vector<std::string> seen;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    seen.push_back(Utf8(entry.path().filename().u8string()));
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, expected);
}

// An output holds its file's lock while it is open: no other lock, no removal as abandoned and
// no second output of that name; the holder's own rename still works, and the lock goes with
// the file.
TEST_P(EnvContractTest, AnOpenOutputIsLockedAgainstOthers) {
  const std::string file = folder_ / "output.tmp";
  std::unique_ptr<OutputFile> output;
  ASSERT_TRUE(env_->CreateOutput(file, 0600, &output).ok());
  std::unique_ptr<FileLock> lock;
  EXPECT_TRUE(env_->TryLockExistingFile(file, &lock).IsHeld());
  EXPECT_EQ(lock, nullptr);
  bool removed = true;
  EXPECT_TRUE(env_->RemoveUnlockedFile(file, RemoveAny, &removed).ok());
  EXPECT_FALSE(removed);
  EXPECT_TRUE(env_->PathExists(file));
  std::unique_ptr<OutputFile> second;
  EXPECT_TRUE(env_->CreateOutput(file, 0600, &second).IsExists());

  ASSERT_TRUE(env_->RenameFile(file, folder_ / "output.txt").ok());
  ASSERT_TRUE(output->Close().ok());
  EXPECT_TRUE(env_->TryLockExistingFile(folder_ / "output.txt", &lock).ok());
  EXPECT_NE(lock, nullptr);
  lock.reset();
  ASSERT_TRUE(env_->RemoveUnlockedFile(folder_ / "output.txt", RemoveAny, &removed).ok());
  EXPECT_TRUE(removed);
  EXPECT_FALSE(env_->PathExists(folder_ / "output.txt"));
}

// A writer keeps the earlier file of an output's name under a second name and locks it, then
// renames its output onto the name: the lock must keep cleanups away from the kept copy and
// still let the rename replace the other name of that very file.
TEST_P(EnvContractTest, ALockedSecondNameLeavesTheFirstReplaceable) {
  const std::string final_name = folder_ / "file.psw";
  const std::string kept = folder_ / "kept.old";
  Write(final_name, "earlier");
  ASSERT_TRUE(env_->LinkFile(final_name, kept).ok());
  std::unique_ptr<FileLock> lock;
  ASSERT_TRUE(env_->TryLockExistingFile(kept, &lock).ok());
  ASSERT_NE(lock, nullptr);
  std::unique_ptr<FileLock> other;
  EXPECT_TRUE(env_->TryLockExistingFile(kept, &other).IsHeld()) << "one holder at a time";
  EXPECT_EQ(other, nullptr);
  EXPECT_TRUE(env_->TryLockExistingFile(final_name, &other).IsHeld())
      << "the lock is the file's, not the name's";
  EXPECT_EQ(other, nullptr);
  bool removed = true;
  EXPECT_TRUE(env_->RemoveUnlockedFile(kept, RemoveAny, &removed).ok());
  EXPECT_FALSE(removed);

  Write(folder_ / "new.tmp", "new");
  const Status renamed = env_->RenameFile(folder_ / "new.tmp", final_name);
  ASSERT_TRUE(renamed.ok()) << renamed.message();
  EXPECT_EQ(Read(final_name), "new");
  EXPECT_EQ(Read(kept), "earlier");
  EXPECT_TRUE(env_->RemoveUnlockedFile(kept, RemoveAny, &removed).ok());
  EXPECT_FALSE(removed) << "still held";

  lock.reset();
  ASSERT_TRUE(env_->RemoveUnlockedFile(kept, RemoveAny, &removed).ok());
  EXPECT_TRUE(removed);
  EXPECT_FALSE(env_->PathExists(kept));
  EXPECT_EQ(Read(final_name), "new");
}

// The working folder is the process's own, absolute, and follows a change of it: a name
// joined to it reaches the file in the folder the process is in.
TEST_P(EnvContractTest, WorkingFolderIsTheOneTheProcessIsIn) {
  testing::ScopedEnvironment environment;
  for (const char* name : {"a", "b"}) {
    std::filesystem::create_directory(folder_ / name);
    Write(JoinPath(folder_ / name, "marker"), name);
    environment.SetWorkingFolder(folder_.path() / name);
    std::string read;
    const Status status = env_->WorkingFolder("", &read);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(IsAbsolutePath(read)) << read;
    EXPECT_EQ(Read(JoinPath(read, "marker")), name);
  }
}

// Syncing an existing folder succeeds (on Windows it does nothing; see env.h).
TEST_P(EnvContractTest, SyncFolderOfAFolderSucceeds) {
  const Status status = env_->SyncFolder(folder_.path().string());
  EXPECT_TRUE(status.ok()) << status.message();
  std::unique_ptr<Folder> root;
  ASSERT_TRUE(env_->OpenFolder(folder_.path().string(), &root).ok());
  EXPECT_TRUE(root->Sync().ok());
}

}  // namespace
}  // namespace kestrune
