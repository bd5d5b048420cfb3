// What only the POSIX Env does, against the real file system: symbolic links, FIFOs, the
// umask, programs run without a shell, and flushes that really reach the disk. What every Env
// promises is in env_contract_test.cc.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "platform/path_syntax.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

// A link (even to a regular file) and a FIFO are refused without blocking on the FIFO.
TEST(PosixEnvTest, OpenSourceRefusesLinksAndFifosWithoutBlocking) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "file", {1});
  std::filesystem::create_symlink(folder / "file", folder / "link");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

  std::unique_ptr<SourceFile> file;
  EXPECT_TRUE(DefaultEnv()->OpenSource(folder / "file", &file).ok());
  for (const char* name : {"link", "fifo"}) {
    EXPECT_FALSE(DefaultEnv()->OpenSource(folder / name, &file).ok()) << name;
  }
}

// Links are listed as the entries themselves are (never followed, dangling or not), and a FIFO
// as neither file nor folder.
TEST(PosixEnvTest, ListFolderNamesLinksAndFifosWithTheirOwnKind) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "plain", {1});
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
  const std::map<std::string, FileInfo::Kind> expected = {{"plain", Kind::kRegular},
                                                          {"sub", Kind::kFolder},
                                                          {"link-to-sub", Kind::kLink},
                                                          {"dangling", Kind::kLink},
                                                          {"fifo", Kind::kOther}};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(entries.size(), expected.size());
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
}

// Looked up on PATH and run with no shell; how it ended, signals too.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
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

// A second start's relative path joined to its working folder by text alone: one separator
// between, no "." or ".." folded, no blank trimmed, and names that are drive forms elsewhere
// ("C:x", "\\x") only names here. Absolute and empty paths need no working folder.
TEST(PosixEnvTest, RelativePathsJoinTheWorkingFolderAsText) {
  struct Case {
    const char* folder;
    const char* path;
    const char* joined;  // nullptr: the path needs no working folder and stays as it is
  };
  const Case cases[] = {
      {"/home/u", "notes.txt", "/home/u/notes.txt"},
      {"/home/u", "report.docx ", "/home/u/report.docx "},
      {"/home/u", "../x", "/home/u/../x"},
      {"/home/u", ".", "/home/u/."},
      {"/home/u", "./a//b/", "/home/u/./a//b/"},
      {"/home/u", "C:x", "/home/u/C:x"},
      {"/home/u", "\\x", "/home/u/\\x"},
      {"/home/u/", "x", "/home/u/x"},
      {"/", "etc/passwd", "/etc/passwd"},
      {"/home/u", "/etc/x", nullptr},
      {"/home/u", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.path);
    const std::optional<std::string_view> drive = WorkingFolderDrive(c.path);
    if (c.joined == nullptr) {
      EXPECT_EQ(drive, std::nullopt);
      EXPECT_EQ(JoinToWorkingFolder(c.folder, c.path), c.path);
    } else {
      EXPECT_EQ(drive, std::string_view());
      EXPECT_EQ(JoinToWorkingFolder(c.folder, c.path), c.joined);
    }
  }
  // Once joined, a path typed in "/" is seen for the system path it is.
  EXPECT_TRUE(MayBeSystemPath(JoinToWorkingFolder("/", "etc/passwd")));
}

// A working folder that has been removed cannot be read: a failure that says so, never "/" or
// an empty path; and there are no drives to ask about.
TEST(PosixEnvTest, ARemovedWorkingFolderIsAFailureNeverAGuess) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "gone");
  testing::ScopedEnvironment environment;
  environment.SetWorkingFolder(folder / "gone");
  std::string read;
  ASSERT_TRUE(DefaultEnv()->WorkingFolder("", &read).ok());
  EXPECT_EQ(read, folder / "gone");

  std::filesystem::remove(folder / "gone");
  read = "untouched";
  const Status status = DefaultEnv()->WorkingFolder("", &read);
  EXPECT_TRUE(status.IsNotFound()) << status.message();
  EXPECT_EQ(status.message(), "read the working folder: No such file or directory");
  EXPECT_EQ(read, "untouched");
  EXPECT_FALSE(DefaultEnv()->WorkingFolder("C:", &read).ok());
  EXPECT_EQ(read, "untouched");
}

// SyncFolder and a file system's handle really flush: a missing folder fails, and a handle
// opened on a folder syncs (Windows differs here: see env.h).
TEST(PosixEnvTest, FoldersAndFileSystemsAreReallySynced) {
  testing::TempFolder folder;
  Env& env = *DefaultEnv();
  EXPECT_TRUE(env.SyncFolder(folder / "absent").IsNotFound());
  std::unique_ptr<FileSystemHandle> file_system;
  ASSERT_TRUE(env.OpenFileSystem(folder.path().string(), &file_system).ok());
  EXPECT_TRUE(file_system->Sync().ok());
  std::unique_ptr<Folder> opened;
  ASSERT_TRUE(env.OpenFolder(folder.path().string(), &opened).ok());
  ASSERT_TRUE(opened->OpenFileSystem(&file_system).ok());
  EXPECT_TRUE(file_system->Sync().ok());
}

// A folder's identity is what stat says of it, a link is opened as its target only at the root
// the caller names, and a subfolder that is a link is refused as no folder.
TEST(PosixFolderTest, OpenSubfolderNeverFollowsALink) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "real");
  std::filesystem::create_directory_symlink(folder / "real", folder / "link");
  Env& env = *DefaultEnv();

  std::unique_ptr<Folder> root;
  ASSERT_TRUE(env.OpenFolder(folder.path().string(), &root).ok());
  struct stat real_stat;
  ASSERT_EQ(::stat((folder / "real").c_str(), &real_stat), 0);
  const FileIdentity real{real_stat.st_dev, real_stat.st_ino};

  std::unique_ptr<Folder> sub;
  ASSERT_TRUE(root->OpenSubfolder("real", &sub).ok());
  EXPECT_EQ(sub->identity(), real);
  const Status status = root->OpenSubfolder("link", &sub);
  EXPECT_TRUE(status.IsNotFolder()) << status.message();

  std::unique_ptr<Folder> named_by_link;
  ASSERT_TRUE(env.OpenFolder(folder / "link", &named_by_link).ok()) << "a root is taken as named";
  EXPECT_EQ(named_by_link->identity(), real);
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
