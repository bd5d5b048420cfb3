#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/env.h"
#include "platform/path_syntax.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

TEST(PosixEnvTest, ConvertsPasswordsToCp932) {
  struct Case {
    const char* utf8;
    const char* cp932;  // nullptr: no CP932 form
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"\xE3\x83\x91\xE3\x82\xB9", "\x83\x70\x83\x58"},  // パス
      {"\xE2\x91\xA0", "\x87\x40"},                      // ① (a Windows-only character)
      {"\xEF\xBD\x9E", "\x81\x60"},                      // ～ fullwidth tilde
      {"\xF0\x9F\x98\x80", nullptr},                     // an emoji
      {"\xFF", nullptr},                                 // not UTF-8
  };
  for (const Case& c : cases) {
    std::string converted;
    Status status = DefaultEnv()->ConvertText("UTF-8", "CP932", c.utf8, &converted);
    if (c.cp932 == nullptr) {
      EXPECT_FALSE(status.ok()) << c.utf8;
    } else {
      ASSERT_TRUE(status.ok()) << c.utf8 << ": " << status.message();
      EXPECT_EQ(converted, c.cp932);
    }
  }
}

TEST(PosixEnvTest, OpenSourceTakesRegularFilesOnlyAndNeverBlocks) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "file", {1});
  std::filesystem::create_symlink(folder / "file", folder / "link");
  std::filesystem::create_directory(folder / "dir");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

  std::unique_ptr<SourceFile> file;
  EXPECT_TRUE(DefaultEnv()->OpenSource(folder / "file", &file).ok());
  for (const char* name : {"link", "dir", "fifo", "missing"}) {
    EXPECT_FALSE(DefaultEnv()->OpenSource(folder / name, &file).ok()) << name;
  }
}

TEST(PosixEnvTest, CreateOutputNeverReplacesAFile) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "taken", {1});
  std::unique_ptr<OutputFile> file;
  Status status = DefaultEnv()->CreateOutput(folder / "taken", 0600, &file);
  EXPECT_TRUE(status.IsExists());
  EXPECT_EQ(testing::ReadFile(folder / "taken"), testing::Bytes{1});
}

// Listing reports every kind as the entry itself is (links are never followed), in the file
// system's order, without "." and "..".
TEST(PosixEnvTest, ListFolderNamesEveryEntryWithItsOwnKind) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "plain", {1});
  testing::WriteFile(folder / ".hidden", {});
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::create_symlink(folder / "sub", folder / "link-to-sub");
  std::filesystem::create_symlink("missing", folder / "dangling");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

  Env& env = *DefaultEnv();
  std::vector<FolderEntry> entries;
  ASSERT_TRUE(env.ListFolder(folder.path().string(), &entries).ok());
  std::map<std::string, FileInfo::Kind> kinds;
  for (const FolderEntry& entry : entries) kinds[entry.name] = entry.kind;
  using Kind = FileInfo::Kind;
  const std::map<std::string, FileInfo::Kind> expected = {
      {"plain", Kind::kRegular},    {".hidden", Kind::kRegular}, {"sub", Kind::kFolder},
      {"link-to-sub", Kind::kLink}, {"dangling", Kind::kLink},   {"fifo", Kind::kOther}};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(entries.size(), expected.size());

  EXPECT_FALSE(env.ListFolder(folder / "plain", &entries).ok());
  EXPECT_TRUE(env.ListFolder(folder / "absent", &entries).IsNotFound());
}

TEST(PosixEnvTest, StatTargetFollowsLinksWhereStatPathDoesNot) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::create_symlink(folder / "sub", folder / "link");
  Env& env = *DefaultEnv();
  FileInfo info;
  ASSERT_TRUE(env.StatPath(folder / "link", &info).ok());
  EXPECT_EQ(info.kind, FileInfo::Kind::kLink);
  ASSERT_TRUE(env.StatTarget(folder / "link", &info).ok());
  EXPECT_EQ(info.kind, FileInfo::Kind::kFolder);
}

TEST(PosixEnvTest, CreateFolderNeverGrantsMoreThanAsked) {
  testing::TempFolder folder;
  Env& env = *DefaultEnv();
  const mode_t old_mask = ::umask(0);
  const Status made = env.CreateFolder(folder / "private", 0700);
  ::umask(old_mask);
  ASSERT_TRUE(made.ok());
  struct stat st;
  ASSERT_EQ(::stat((folder / "private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(env.CreateFolder(folder / "private", 0700).IsExists());
}

TEST(PosixEnvTest, RunProgramPassesArgumentsVerbatimAndTellsHowItEnded) {
  struct Case {
    std::vector<std::string> argv;
    Status::Code expected;
  };
  const Case cases[] = {
      {{"true"}, Status::Code::kOk},
      // No shell in between: blanks, quotes and '$' reach the program as they are.
      {{"sh", "-c", "test \"$1\" = 'a b;\"$HOME'", "sh", "a b;\"$HOME"}, Status::Code::kOk},
      // Standard output goes nowhere.
      {{"sh", "-c", "test \"$(readlink /proc/$$/fd/1)\" = /dev/null"}, Status::Code::kOk},
      {{"false"}, Status::Code::kOther},
      {{"sh", "-c", "kill -9 $$"}, Status::Code::kOther},
      {{"kestrune-no-such-program"}, Status::Code::kNotFound},
      {{}, Status::Code::kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(no argv)" : c.argv.back());
    Status status = DefaultEnv()->RunProgram(c.argv);
    EXPECT_EQ(status.code(), c.expected) << status.message();
  }
}

// The window's system-file notice: the system's top-level folders after "/".
TEST(PosixEnvTest, SystemNamesFollowTheRoot) {
  struct Case {
    const char* path;
    bool system;
  };
  const Case cases[] = {
      {"/etc/passwd", true}, {"/Usr/x", true}, {"/binaries/x", true},  {"/home/u/etc", false},
      {"etc/passwd", false}, {"/", false},     {"C:\\Windows", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MayBeSystemPath(c.path), c.system) << c.path;
}

// A request larger than getrandom gives in one call still comes back full, and two draws differ.
TEST(PosixEnvTest, RandomBytesFillsTheWholeRequest) {
  std::vector<std::uint8_t> large(64 << 20, 0);
  ASSERT_TRUE(DefaultEnv()->RandomBytes(large.data(), large.size()).ok());
  // 1 MiB of zeros at the end would mean the last part was never filled.
  const auto tail = large.end() - (1 << 20);
  EXPECT_NE(std::count(tail, large.end(), 0), 1 << 20);
  std::vector<std::uint8_t> again(32);
  ASSERT_TRUE(DefaultEnv()->RandomBytes(again.data(), again.size()).ok());
  EXPECT_FALSE(std::equal(again.begin(), again.end(), large.begin()));
}

// A folder's identity is what stat says of it, a link is opened as its target only at the root
// the caller names, and a subfolder that is a link or no folder is refused with its own code.
TEST(PosixFolderTest, OpenSubfolderNeverFollowsALink) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "real");
  std::filesystem::create_directory_symlink(folder / "real", folder / "link");
  testing::WriteFile(folder / "file", {1});
  Env& env = *DefaultEnv();

  std::unique_ptr<Folder> root;
  ASSERT_TRUE(env.OpenFolder(folder.path().string(), &root).ok());
  struct stat real_stat;
  ASSERT_EQ(::stat((folder / "real").c_str(), &real_stat), 0);
  const FileIdentity real{real_stat.st_dev, real_stat.st_ino};

  std::unique_ptr<Folder> sub;
  ASSERT_TRUE(root->OpenSubfolder("real", &sub).ok());
  EXPECT_EQ(sub->identity(), real);
  EXPECT_EQ(sub->path(), folder / "real");
  for (const char* refused : {"link", "file"}) {
    SCOPED_TRACE(refused);
    const Status status = root->OpenSubfolder(refused, &sub);
    EXPECT_TRUE(status.IsNotFolder()) << status.message();
  }
  EXPECT_TRUE(root->OpenSubfolder("missing", &sub).IsNotFound());

  std::unique_ptr<Folder> named_by_link;
  ASSERT_TRUE(env.OpenFolder(folder / "link", &named_by_link).ok()) << "a root is taken as named";
  EXPECT_EQ(named_by_link->identity(), real);
  EXPECT_TRUE(env.OpenFolder(folder / "file", &named_by_link).IsNotFolder());
}

// Once open, a folder stays the folder that was opened: after its path has been renamed away
// and a link to another folder put in its place, every call still lands in the first folder
// and the other is never touched.
TEST(PosixFolderTest, AnOpenFolderIgnoresALinkSwappedInForIt) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "work");
  std::filesystem::create_directory(folder / "other");
  testing::WriteFile(folder / "work/a", {1});
  testing::WriteFile(folder / "other/a", {9});
  std::unique_ptr<Folder> work;
  ASSERT_TRUE(DefaultEnv()->OpenFolder(folder / "work", &work).ok());

  std::filesystem::rename(folder / "work", folder / "moved");
  std::filesystem::create_directory_symlink(folder / "other", folder / "work");

  std::vector<FolderEntry> entries;
  ASSERT_TRUE(work->List(&entries).ok());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a");
  std::unique_ptr<OutputFile> output;
  ASSERT_TRUE(work->CreateOutput("b", 0600, &output).ok());
  ASSERT_TRUE(output->Append(std::vector<std::uint8_t>{2}.data(), 1).ok());
  ASSERT_TRUE(output->Close().ok());
  ASSERT_TRUE(work->Link("b", "c").ok());
  ASSERT_TRUE(work->Rename("c", "d").ok());
  ASSERT_TRUE(work->Remove("a").ok());
  ASSERT_TRUE(work->AddOwnerReadWrite("d").ok());
  ASSERT_TRUE(work->Sync().ok());
  FileInfo info;
  ASSERT_TRUE(work->StatEntry("d", &info).ok());
  EXPECT_EQ(info.link_count, 2u);

  std::vector<std::string> moved;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "moved")) {
    moved.push_back(entry.path().filename().string());
  }
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(moved, (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(testing::ReadFile(folder / "other/a"), testing::Bytes{9});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "other"),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace kestrune
