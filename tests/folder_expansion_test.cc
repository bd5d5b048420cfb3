#include "batch/folder_expansion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "platform/path_syntax.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_context.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::RecordingContext;
using testing::WriteFile;

std::vector<std::string> Entries(const TargetList& targets) {
  std::vector<std::string> entries;
  for (std::int32_t i = 0; i < targets.count(); ++i) entries.push_back(targets[i]);
  return entries;
}

// The regular files below `folder` as the standard library walks it: directory order, depth
// first, links not followed. This is what the scan must produce.
void ExpectedWalk(const fs::path& folder, std::vector<std::string>* files) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_symlink()) continue;
    if (entry.is_directory()) {
      ExpectedWalk(entry.path(), files);
    } else if (entry.is_regular_file()) {
      files->push_back(entry.path().string());
    }
  }
}

// A tree with every kind of name and entry the walk must take or leave.
class FolderTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_ / "root";
    fs::create_directories(root_ + "/sub/deeper");
    fs::create_directories(root_ + "/empty");
    fs::create_directories(root_ + "/.hidden folder");
    for (const char* name : {"a.txt", ".hidden", "name with spaces.txt", "sub/b.txt",
                             "sub/deeper/c.psw", ".hidden folder/d"}) {
      WriteFile(folder_ / ("root/" + std::string(name)), {1, 2, 3});
    }
    root_files_ = 3 + testing::AddSystemOnlyEntries(root_, folder_ / "root/sub");
  }

  testing::TempFolder folder_;
  std::string root_;
  int root_files_ = 0;  // regular files in the root itself
  Env& env_ = *DefaultEnv();
  TargetList targets_;
  RecordingContext context_;
};

TEST_F(FolderTree, TakesEveryRegularFileDepthFirstAndNoLinks) {
  targets_.ResetTargetList();
  ScanFolder(env_, root_, targets_, context_);

  std::vector<std::string> expected;
  ExpectedWalk(root_, &expected);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(root_files_) + 3);
  EXPECT_EQ(Entries(targets_), expected);
  EXPECT_EQ(context_.Only("count").back(), std::to_string(expected.size()));
  EXPECT_THAT(context_.unreadable, IsEmpty());
}

TEST_F(FolderTree, ATrailingSeparatorGivesTheSameEntries) {
  targets_.ResetTargetList();
  ScanFolder(env_, root_, targets_, context_);
  const std::vector<std::string> without = Entries(targets_);
  targets_.ResetTargetList();
  ScanFolder(env_, folder_ / "root/", targets_, context_);
  EXPECT_EQ(Entries(targets_), without);
  const std::string doubled(2, PreferredPathSeparator());
  for (const std::string& entry : without) EXPECT_EQ(entry.find(doubled), std::string::npos);
}

// A folder that cannot be listed and one that is another mount are alike for the walk: nothing
// of them is taken, each is named once, and the list counts it for the run's read errors.
TEST_F(FolderTree, AnUnreadableOrMountedFolderAddsNothingAndIsNamed) {
  for (FaultSwitch Faults::*fault : {&Faults::list_folder, &Faults::mounted_folder}) {
    FaultEnv env(&env_);
    // Every folder below the root: listed from the second on, entered from the first on.
    env.faults().*fault = FaultSwitch::FromNth(fault == &Faults::list_folder ? 2 : 1);
    RecordingContext context;
    targets_.ResetTargetList();
    ScanFolder(env, root_, targets_, context);
    for (const std::string& entry : Entries(targets_)) {
      EXPECT_EQ(fs::path(entry).parent_path().string(), root_) << entry;
    }
    EXPECT_EQ(targets_.count(), root_files_);
    // sub, empty and ".hidden folder"; sub/deeper is never reached.
    EXPECT_EQ(context.unreadable.size(), 3u);
    EXPECT_EQ(targets_.folders_not_walked(), 3);
  }
  targets_.ResetTargetList();
  EXPECT_EQ(targets_.folders_not_walked(), 0);
}

TEST_F(FolderTree, AFullListEndsTheWalkAndShowsTheExactCount) {
  TargetList small(4);
  small.ResetTargetList();
  ScanFolder(env_, root_, small, context_);
  std::vector<std::string> expected;
  ExpectedWalk(root_, &expected);
  expected.resize(4);
  EXPECT_EQ(Entries(small), expected);
  EXPECT_TRUE(small.was_cut());
  EXPECT_EQ(context_.Only("count").back(), "4");
}

TEST(FolderScanTest, AFolderWithoutFilesLeavesTheCountAlone) {
  testing::TempFolder folder;
  fs::create_directories(folder / "a/b/c");
  TargetList targets;
  targets.ResetTargetList();
  RecordingContext context;
  ScanFolder(*DefaultEnv(), folder.path().string(), targets, context);
  EXPECT_EQ(targets.count(), 0);
  EXPECT_THAT(context.calls, IsEmpty());
}

// With a clock that moves 10 ms per look, 500 files may show the count at most once per
// 50 ms, i.e. about every fifth file; the last count shown is exact.
TEST(FolderScanTest, CountDisplaysAreThrottledAndTheLastIsExact) {
  testing::TempFolder folder;
  for (int i = 0; i < 503; ++i) WriteFile(folder / ("f" + std::to_string(i)), {});
  FaultEnv env(DefaultEnv());
  env.UseFakeClock(/*step_ms=*/10);
  TargetList targets;
  targets.ResetTargetList();
  RecordingContext context;
  ScanFolder(env, folder.path().string(), targets, context);

  const std::vector<std::string> counts = context.Only("count");
  EXPECT_EQ(counts.back(), "503");
  EXPECT_LE(counts.size(), 503u / 5 + 2);
  EXPECT_GE(counts.size(), 503u / 5 - 2);
  EXPECT_EQ(counts.front(), "1") << "the first file is shown at once";
}

class RebuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_ / "docs");
    WriteFile(folder_ / "docs/one", {1});
    WriteFile(folder_ / "file", {1});
  }
  void Rebuild(const std::string& path) {
    RebuildTargetList(*DefaultEnv(), path, targets_, scan_root_, context_);
  }

  testing::TempFolder folder_;
  TargetList targets_;
  std::string scan_root_;
  RecordingContext context_;
};

TEST_F(RebuildTest, AFolderIsScannedOnceWhileItIsTheScanRoot) {
  Rebuild(folder_ / "docs");
  EXPECT_EQ(scan_root_, folder_ / "docs");
  EXPECT_THAT(Entries(targets_), ElementsAre(folder_ / "docs/one"));

  WriteFile(folder_ / "docs/two", {2});
  Rebuild(folder_ / "docs");
  EXPECT_EQ(targets_.count(), 1) << "the scanned list is kept";

  Rebuild(folder_ / "docs/");
  EXPECT_EQ(targets_.count(), 2) << "another text for the folder scans again";
}

TEST_F(RebuildTest, AFileOrMissingPathBecomesTheOnlyEntry) {
  for (const std::string& path : {folder_ / "file", folder_ / "missing", std::string()}) {
    context_.calls.clear();
    Rebuild(path);
    EXPECT_THAT(Entries(targets_), ElementsAre(path));
    EXPECT_THAT(context_.calls, ElementsAre("count 1"));
  }
}

// A whole file system is never walked: its root stays one entry, which a run leaves alone.
TEST_F(RebuildTest, AFileSystemRootBecomesTheOnlyEntry) {
  const std::string root = PreferredPathSeparator() == '/' ? "/" : "C:\\";
  Rebuild(root);
  EXPECT_THAT(Entries(targets_), ElementsAre(root));
  EXPECT_THAT(context_.calls, ElementsAre("count 1"));
  EXPECT_EQ(scan_root_, "");
}

TEST_F(RebuildTest, ATextEqualToTheFirstEntryKeepsTheList) {
  targets_.ResetTargetList();
  (void)targets_.AppendTarget(folder_ / "file");
  (void)targets_.AppendTarget(folder_ / "other");
  Rebuild(folder_ / "file");
  EXPECT_EQ(targets_.count(), 2);
  EXPECT_THAT(context_.calls, IsEmpty());
}

}  // namespace
}  // namespace kestrune
