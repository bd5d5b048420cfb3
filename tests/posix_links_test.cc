// The core meeting what only POSIX file systems make freely: symbolic links (one of them swapped
// in under a call) and FIFOs. The Windows counterparts (reparse points, folders as sources, the
// program's own spellings) are in windows_env_test.cc.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "batch/folder_expansion.h"
#include "engine/abandoned_writer_files.h"
#include "engine/file_conversion.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_context.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

using testing::Bytes;
using testing::kTestHeaderKey;

constexpr char kPassword[] = "posix pass";

class FileConversionPosixTest : public ::testing::Test {
 protected:
  FileReport Encrypt(const std::string& path) {
    return EncryptFile(path, EncryptInputs{SecretText(kPassword), {}, kNoDeadline}, Context());
  }
  FileReport Decrypt(const std::string& path) {
    return DecryptFile(path, DecryptInputs{SecretText(kPassword), "20261216"}, Context());
  }
  ConversionContext Context() { return ConversionContext{env_, kTestHeaderKey, counters_}; }

  testing::TempFolder folder_;
  FaultEnv env_{DefaultEnv()};
  BatchCounters counters_;
};

TEST_F(FileConversionPosixTest, SourcesThatAreNotRegularFilesAreLeftAlone) {
  const std::string target = folder_ / "target.txt";
  const Bytes plain = testing::RandomBytes(100, 1);
  testing::WriteFile(target, plain);
  const std::string link = folder_ / "link.txt";
  std::filesystem::create_symlink(target, link);
  const std::string fifo = folder_ / "fifo";
  testing::MakeFifo(fifo);

  EXPECT_EQ(Encrypt(link).outcome, FileOutcome::kReadError);
  EXPECT_EQ(Encrypt(fifo).outcome, FileOutcome::kReadError);
  std::filesystem::create_symlink(target, folder_ / "link.psw");
  EXPECT_EQ(Decrypt(folder_ / "link.psw").outcome, FileOutcome::kReadError);
  EXPECT_EQ(testing::ReadFile(target), plain);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(folder_.Names(),
            (std::vector<std::string>{"fifo", "link.psw", "link.txt", "target.txt"}));
  EXPECT_EQ(counters_.readErrorCount, 3);
}

TEST_F(FileConversionPosixTest, TheRunningProgramIsNeverEncryptedThroughALinkToItsFolder) {
  const std::string program = folder_ / "kestrune-cli";
  testing::WriteFile(program, testing::RandomBytes(10, 1));
  ConversionContext context = Context();
  context.program_path = program;
  std::filesystem::create_directory_symlink(folder_.path(), folder_ / "via-link");
  FileReport report =
      EncryptFile(folder_ / "via-link/kestrune-cli",
                  EncryptInputs{SecretText("pw"), SecretText(""), kNoDeadline}, context);
  EXPECT_EQ(report.outcome, FileOutcome::kPassedOver);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"kestrune-cli", "via-link"}));
}

// A link and a folder of a temporary's name are never followed, never removed.
TEST(AbandonedWriterFilesPosixTest, ALinkOfAWriterFilesNameIsLeftAlone) {
  testing::TempFolder folder;
  const std::string only_copy = folder / ".kestrune-00000000000000b2.old";
  testing::WriteFile(only_copy, {3});
  std::filesystem::create_symlink(only_copy, folder / ".kestrune-00000000000000c1.tmp");
  FaultEnv env(DefaultEnv());
  EXPECT_EQ(RemoveAbandonedWriterFiles(env, folder.path().string()), 0);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{".kestrune-00000000000000b2.old",
                                                      ".kestrune-00000000000000c1.tmp"}));
  EXPECT_EQ(testing::ReadFile(only_copy), Bytes{3});
}

// A typed path that is a link to a folder is scanned as that folder, under the typed name.
TEST(RebuildPosixTest, ALinkToAFolderCountsAsTheFolder) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "docs");
  testing::WriteFile(folder / "docs/one", {1});
  std::filesystem::create_directory_symlink(folder / "docs", folder / "link");
  TargetList targets;
  std::string scan_root;
  testing::RecordingContext context;
  RebuildTargetList(*DefaultEnv(), folder / "link", targets, scan_root, context);
  EXPECT_EQ(scan_root, folder / "link");
  ASSERT_EQ(targets.count(), 1);
  EXPECT_EQ(targets[0], folder / "link/one");
}

// The child's answers in AddOwnerReadWriteRace.
enum RaceEnd : int { kTargetUntouched = 0, kTargetChanged = 1, kNoRace = 2, kSetupFailed = 3 };

// In a child process, as `user` when given (root passes every permission check; the race is
// run as an ordinary user), Folder::AddOwnerReadWrite on "name" in `folder` again and again,
// until `target` (0400, the target of the link that takes turns with a file in the name's place)
// shows any other mode. Ends with a RaceEnd; never returns.
[[noreturn]] void AddOwnerReadWriteRace(const std::string& folder, const std::string& target,
                                        const passwd* user) {
  if (user != nullptr && (::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 ||
                          ::setuid(user->pw_uid) != 0)) {
    ::_exit(kSetupFailed);
  }
  std::unique_ptr<Folder> opened;
  if (!DefaultEnv()->OpenFolder(folder, &opened).ok()) ::_exit(kSetupFailed);
  int changed_file = 0;
  int refused_link = 0;
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
    const Status status = opened->AddOwnerReadWrite("name");
    changed_file += status.ok() ? 1 : 0;
    refused_link += status.IsLink() ? 1 : 0;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || (st.st_mode & 07777) != 0400) ::_exit(kTargetChanged);
  }
  ::_exit(changed_file > 0 && refused_link > 0 ? kTargetUntouched : kNoRace);
}

// A symbolic link put in a name's place between AddOwnerReadWrite's check and its change (here
// by a thread that swaps the name, as fast as it can, between a file and a link to another file
// of the same user) is never followed: the link's target keeps its mode.
TEST(AddOwnerReadWritePosixTest, ALinkSwappedInAfterTheCheckIsNeverFollowed) {
  testing::TempFolder temp;
  const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
  if (::geteuid() == 0 && nobody == nullptr) GTEST_SKIP() << "no user nobody to run as";
  const std::string folder = temp / "work";
  const std::string target = temp / "work/target";
  std::filesystem::create_directory(folder);
  testing::WriteFile(folder + "/name", {1});
  testing::WriteFile(target, {2});
  std::filesystem::create_symlink(target, folder + "/spare");
  for (const std::string name : {"name", "target"}) {
    ASSERT_EQ(::chmod((folder + "/" + name).c_str(), 0400), 0);
  }
  if (nobody != nullptr) {
    ASSERT_EQ(::chmod(temp.path().c_str(), 0711), 0);
    for (const std::string name : {"", "/name", "/target", "/spare"}) {
      ASSERT_EQ(::lchown((folder + name).c_str(), nobody->pw_uid, nobody->pw_gid), 0) << name;
    }
  }

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) AddOwnerReadWriteRace(folder, target, nobody);
  std::atomic<bool> done{false};
  int swaps = 0;
  std::thread swapper([&] {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (!done.load() && ::renameat2(fd, "name", fd, "spare", RENAME_EXCHANGE) == 0) {
      ++swaps;
    }
    ::close(fd);
  });
  int status = 0;
  ::waitpid(child, &status, 0);
  done.store(true);
  swapper.join();
  ASSERT_GT(swaps, 0) << "the file system swaps no names (RENAME_EXCHANGE)";
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), kSetupFailed);
  EXPECT_NE(WEXITSTATUS(status), kTargetChanged) << "a link swapped in was followed";
  EXPECT_EQ(WEXITSTATUS(status), kTargetUntouched) << "both the file and the link were met";
  EXPECT_EQ(testing::ModeOf(target), 0400u);
}

}  // namespace
}  // namespace kestrune
