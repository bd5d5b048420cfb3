/*
 * Takes the one-instance guard for real in a temporary folder and checks where its lock file goes,
 * what mode it gets, who is refused, and which folders or files in its place are turned down. The
 * fixture points the runtime folder variable at that temporary folder through the fault double's
 * environment, and the tests then override the variables there, so the process's own environment
 * is not changed. Refusal of a second process is checked with a forked child that reports through
 * its exit status. Cases that need a foreign owner run only as root.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/open_handoff.h"
#include "platform/path_variables.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

using Variable = std::optional<std::string>;

class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() {
    env_.faults().environment[kRuntimeFolderVariable] = folder_.path().string();
  }

  // Whether a separate process, started now, gets the guard.
  static bool AnotherProcessAcquires(Env& env) {
    pid_t child = ::fork();
    // The child leaves by _exit, so neither the fixture's destructors nor the test program's exit
    // handlers run a second time in it. Its hold on the guard ends with the process.
    if (child == 0) {
      std::unique_ptr<SingleInstance> lock = AcquireSingleInstance(env);
      ::_exit(lock ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  testing::TempFolder folder_;
  FaultEnv env_{DefaultEnv()};
};

TEST_F(SingleInstanceTest, SecondProcessIsRefusedUntilTheFirstLetsGo) {
  std::unique_ptr<SingleInstance> first = AcquireSingleInstance(env_);
  ASSERT_NE(first, nullptr);
  const std::string path = folder_ / "Kestrune.lock";
  EXPECT_EQ(testing::ModeOf(path), 0600u);

  EXPECT_FALSE(AnotherProcessAcquires(env_));
  EXPECT_EQ(AcquireSingleInstance(env_), nullptr);  // also a second try in this process

  // Destroying the object is what lets go. The child of the next line has ended by the time that
  // call returns, so its own hold is gone before this process tries again.
  first.reset();
  EXPECT_TRUE(AnotherProcessAcquires(env_));
  EXPECT_NE(AcquireSingleInstance(env_), nullptr);
  // The file outlives the guard. Were it removed on release, one process could hold the old file
  // while another locks a new one of the same name.
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST_F(SingleInstanceTest, LockPathFollowsTheRuntimeFolderElseTheHomeCache) {
  env_.faults().environment[kHomeVariable] = "/home/someone";
  const std::string in_home = "/home/someone/.cache/kestrune/Kestrune.lock";
  const std::string runtime = folder_.path().string();
  // With a temporary folder /tmp/x, both /tmp/x and /tmp/x/ give /tmp/x/Kestrune.lock: a final '/'
  // is not doubled.
  const std::pair<Variable, std::string> cases[] = {
      {runtime, runtime + "/Kestrune.lock"},
      {runtime + "/", runtime + "/Kestrune.lock"},
      {"run/user/1000", in_home},  // relative: ignored
      {"", in_home},
      {std::nullopt, in_home},
  };
  for (const auto& [runtime_folder, expected] : cases) {
    SCOPED_TRACE(runtime_folder.value_or("(unset)"));
    // Storing nullopt hides a variable the real environment may have; leaving the name out of the
    // map would let the real value through.
    env_.faults().environment[kRuntimeFolderVariable] = runtime_folder;
    EXPECT_EQ(SingleInstanceLockPath(env_), expected);
  }
  // The last row left the runtime folder unset, so without a home there is no path to lock and no
  // guard is given.
  env_.faults().environment[kHomeVariable] = std::nullopt;
  EXPECT_EQ(SingleInstanceLockPath(env_), std::nullopt);
  EXPECT_EQ(AcquireSingleInstance(env_), nullptr);
}

// A runtime folder that is not the user's own private folder is passed over for the home cache,
// for the lock and the hand-off's socket alike: one others may write to (where another user
// could have put something in the lock's place, which today would look like a running
// instance), a link (also written with a final '/'), another user's, and a missing one.
TEST_F(SingleInstanceTest, ARuntimeFolderThatIsNotTheUsersOwnIsPassedOverForTheHomeCache) {
  env_.faults().environment[kHomeVariable] = folder_ / "home";
  std::filesystem::create_directory(folder_ / "home");
  const std::string cache = folder_ / "home/.cache/kestrune";

  const std::string shared = folder_ / "shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  std::filesystem::create_directory(shared + "/Kestrune.lock");  // planted by someone else
  const std::string private_folder = folder_ / "private";
  std::filesystem::create_directory(private_folder);
  ASSERT_EQ(::chmod(private_folder.c_str(), 0700), 0);
  // The link's target is a private folder of the user's own, so only the link can be the reason to
  // pass it over. The form with a final '/' matters because the system then resolves the link even
  // in an lstat.
  const std::string link = folder_ / "link";
  std::filesystem::create_directory_symlink(private_folder, link);
  std::vector<std::string> runtime_folders = {shared, link, link + "/", folder_ / "missing"};
  if (::geteuid() == 0) {
    const std::string foreign = folder_ / "foreign";
    std::filesystem::create_directory(foreign);
    ASSERT_EQ(::chmod(foreign.c_str(), 0700), 0);
    ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);
    runtime_folders.push_back(foreign);
  }

  for (const std::string& runtime : runtime_folders) {
    SCOPED_TRACE(runtime);
    env_.faults().environment[kRuntimeFolderVariable] = runtime;
    EXPECT_EQ(SingleInstanceLockPath(env_), cache + "/Kestrune.lock");
    EXPECT_EQ(OpenHandoffSocketPath(env_), cache + "/Kestrune.socket");
    // Released at the end of each turn; otherwise the next folder, which falls back to the same
    // cache, would be refused.
    std::unique_ptr<SingleInstance> first = AcquireSingleInstance(env_);
    ASSERT_NE(first, nullptr) << "never taken for another instance";
    EXPECT_TRUE(std::filesystem::is_regular_file(cache + "/Kestrune.lock"));
    EXPECT_FALSE(AnotherProcessAcquires(env_)) << "the guard still holds";
  }
  EXPECT_TRUE(std::filesystem::is_empty(private_folder)) << "nothing made through the link";
  EXPECT_TRUE(std::filesystem::is_directory(shared + "/Kestrune.lock"));
}

// Without a runtime folder the lock is never in a shared folder: ~/.cache/kestrune is made
// for the user alone, and one that another could write to, or a link, is refused.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheLockIsInTheUsersOwnCacheFolder) {
  env_.faults().environment[kRuntimeFolderVariable] = std::nullopt;
  env_.faults().environment[kHomeVariable] = folder_ / "home";
  std::filesystem::create_directory(folder_ / "home");
  const std::string cache = folder_ / "home/.cache/kestrune";
  {
    std::unique_ptr<SingleInstance> first = AcquireSingleInstance(env_);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(testing::ModeOf(folder_ / "home/.cache") & 0777, 0700u);
    EXPECT_EQ(testing::ModeOf(cache) & 0777, 0700u);
    EXPECT_EQ(testing::ModeOf(cache + "/Kestrune.lock") & 0777, 0600u);
    EXPECT_FALSE(AnotherProcessAcquires(env_));
  }
  EXPECT_TRUE(AnotherProcessAcquires(env_));

  ASSERT_EQ(::chmod(cache.c_str(), 0777), 0);
  EXPECT_EQ(AcquireSingleInstance(env_), nullptr) << "writable by others";
  std::filesystem::remove_all(cache);
  std::filesystem::create_directory(folder_ / "elsewhere");
  std::filesystem::create_directory_symlink(folder_ / "elsewhere", cache);
  EXPECT_EQ(AcquireSingleInstance(env_), nullptr) << "a link";
  EXPECT_FALSE(std::filesystem::exists(folder_ / "elsewhere/Kestrune.lock"));
  std::filesystem::remove(cache);

  // Skipping comes last, so the checks above have run for an ordinary user too.
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another owner can only be made as root";
  std::filesystem::create_directory(cache);
  ASSERT_EQ(::chmod(cache.c_str(), 0700), 0);
  ASSERT_EQ(::chown(cache.c_str(), 4242, 4242), 0);
  EXPECT_EQ(AcquireSingleInstance(env_), nullptr) << "another owner";
}

TEST_F(SingleInstanceTest, RefusesALockFileThatIsNotOurOwnRegularFile) {
  const std::string path = folder_ / "Kestrune.lock";
  const std::string elsewhere = folder_ / "elsewhere";
  testing::WriteFile(elsewhere, {7});

  std::filesystem::create_symlink(elsewhere, path);
  EXPECT_EQ(AcquireSingleInstance(env_), nullptr) << "symbolic link";
  // The byte is still there, so the refusal came without truncating or writing through the link.
  EXPECT_EQ(testing::ReadFile(elsewhere), testing::Bytes{7});
  std::filesystem::remove(path);

  std::filesystem::create_directory(path);
  EXPECT_EQ(AcquireSingleInstance(env_), nullptr) << "folder";
  std::filesystem::remove(path);

  // Opening a FIFO can wait for its other end, so the call returning at all is part of the check.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(AcquireSingleInstance(env_), nullptr) << "FIFO";
  std::filesystem::remove(path);

  if (::geteuid() != 0) GTEST_SKIP() << "a file of another owner can only be made as root";
  testing::WriteFile(path, {});
  ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0);
  EXPECT_EQ(AcquireSingleInstance(env_), nullptr) << "another owner";
}

}  // namespace
}  // namespace kestrune
