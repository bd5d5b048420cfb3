// A scan never enters a folder swapped for a link while it walks, and a run never follows a
// folder that was swapped for a link (or replaced) after the scan: the
// folder the scan listed is reached again from the root one name at a time, without following
// links, and checked by identity; a folder swapped while the run holds it changes nothing, since
// the run works through its open folder. In every case the other folder is untouched.
#include "batch/target_folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "batch/batch_run.h"
#include "batch/folder_expansion.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_context.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadFile;
using testing::WriteFile;

constexpr char kPassword[] = "swap pass";

// Keeps each file's cause beside what RecordingContext keeps.
class CauseContext : public testing::RecordingContext {
 public:
  void FileFinished(const std::string& path, const FileReport& report) override {
    RecordingContext::FileFinished(path, report);
    causes[path] = report.cause;
  }
  std::map<std::string, Cause> causes;
};

// Everything below `folder`: relative path to bytes (folders and links as empty entries).
std::map<std::string, Bytes> Tree(const fs::path& folder) {
  std::map<std::string, Bytes> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    tree[name] = entry.is_regular_file() && !entry.is_symlink() ? ReadFile(entry.path()) : Bytes{};
  }
  return tree;
}

// The tree: root/top, root/sub/a, root/sub/b (the scan's root is `root`), and beside it the
// folder `other` with files of the same names, which no run below may touch. `stash` is where
// the real root/sub goes when it is swapped out.
class TargetFoldersTest : public ::testing::Test {
 protected:
  TargetFoldersTest()
      : inputs_(EncryptInputs{SecretText(kPassword), {}, kNoDeadline},
                DecryptInputs{SecretText(kPassword), "20261216"}) {
    fs::create_directories(folder_ / "root/sub");
    fs::create_directory(folder_ / "other");
    WriteFile(folder_ / "root/top", {1, 2, 3});
    WriteFile(folder_ / "root/sub/a", a_bytes_);
    WriteFile(folder_ / "root/sub/b", {5, 6});
    WriteFile(folder_ / "other/a", {9, 9, 9});
    WriteFile(folder_ / "other/b", {8});
    other_before_ = Tree(folder_ / "other");
  }

  void Scan() { ScanFolder(env_, root_, targets_, context_); }

  void Run() {
    const BatchSettings settings{.mode = RunMode::kEncrypt,
                                 .inputs = &inputs_,
                                 .header_key = testing::kTestHeaderKey,
                                 .program_path = {}};
    RunBatch(env_, targets_, counters_, settings, context_);
  }

  // root/sub goes to `stash` (outside the root) and a link to `other` takes its place.
  void SwapSubForLink() {
    fs::rename(folder_ / "root/sub", folder_ / "stash");
    fs::create_directory_symlink(folder_ / "other", folder_ / "root/sub");
  }

  testing::TempFolder folder_;
  const std::string root_ = folder_ / "root";
  const Bytes a_bytes_ = testing::RandomBytes(700, 7);
  std::map<std::string, Bytes> other_before_;
  FaultEnv env_{DefaultEnv()};
  FixedBatchInputs inputs_;
  TargetList targets_;
  BatchCounters counters_;
  CauseContext context_;
};

// Decrypts the .psw file at `path` in place and returns what it held.
Bytes Restored(const std::string& path) {
  BatchCounters counters;
  const FileReport report =
      DecryptFile(path, DecryptInputs{SecretText(kPassword), "20261216"},
                  ConversionContext{*DefaultEnv(), testing::kTestHeaderKey, counters});
  EXPECT_EQ(report.outcome, FileOutcome::kProcessed) << path << ": " << report.cause;
  return ReadFile(path.substr(0, path.size() - 4));
}

// root/sub becomes a link to another folder after the scan listed root and before it enters
// root/sub: the link is not entered (the folder is reported unreadable), so no file of the other
// folder becomes a target.
TEST_F(TargetFoldersTest, AFolderSwappedForALinkDuringTheScanIsNotEntered) {
  const std::string sub = folder_ / "root/sub";
  env_.faults().before_call = [&](FaultOperation operation, const std::string& path) {
    if (operation == FaultOperation::kOpenFolder && path == sub) SwapSubForLink();
  };
  Scan();
  ASSERT_EQ(targets_.count(), 1);
  EXPECT_EQ(targets_[0], folder_ / "root/top");
  EXPECT_EQ(context_.unreadable, std::vector<std::string>{sub});
}

// Between the scan and the run, root/sub becomes a link to another folder: its entries are read
// errors naming the folder, the rest is converted, and neither the other folder nor the real
// one (now outside the root) is touched.
TEST_F(TargetFoldersTest, AFolderSwappedForALinkAfterTheScanIsNeverFollowed) {
  Scan();
  ASSERT_EQ(targets_.count(), 3);
  SwapSubForLink();
  Run();

  EXPECT_EQ(counters_.processedCount, 1);
  EXPECT_EQ(counters_.readErrorCount, 2);
  EXPECT_EQ(Tree(folder_ / "other"), other_before_);
  EXPECT_EQ(ReadFile(folder_ / "stash/a"), a_bytes_);
  EXPECT_EQ(Tree(folder_ / "stash").size(), 2u);
  EXPECT_TRUE(fs::exists(folder_ / "root/top.psw"));
  const Cause& cause = context_.causes[folder_ / "root/sub/a"];
  EXPECT_EQ(cause.code, FileCause::kFolderNoLongerFolder) << cause;
  EXPECT_EQ(cause.subject, folder_ / "root/sub");
  EXPECT_TRUE(cause.status.IsNotFolder()) << cause;
}

// Another real folder moved into root/sub's place after the scan is not the folder the scan
// listed: nothing in it is converted, though the path now leads inside the root.
TEST_F(TargetFoldersTest, AFolderReplacedAfterTheScanIsNotTheOneScanned) {
  Scan();
  fs::rename(folder_ / "root/sub", folder_ / "stash");
  fs::rename(folder_ / "other", folder_ / "root/sub");
  Run();

  EXPECT_EQ(counters_.readErrorCount, 2);
  EXPECT_EQ(Tree(folder_ / "root/sub"), other_before_);
  EXPECT_EQ(ReadFile(folder_ / "stash/a"), a_bytes_);
  const Cause& cause = context_.causes[folder_ / "root/sub/b"];
  EXPECT_EQ(cause.code, FileCause::kFolderReplaced) << cause;
  EXPECT_EQ(cause.subject, folder_ / "root/sub");
}

// Between an output written (waiting in a durable group) and its source's deletion, root/sub
// becomes a link to the other folder: the run works through the folder it holds, so the output
// and the deletion both happen in the real folder, wherever it now is, and the other folder is
// untouched.
TEST_F(TargetFoldersTest, ASwapBeforeTheSourceIsDeletedChangesNothing) {
  Scan();
  const std::string source_a = folder_ / "root/sub/a";
  bool swapped = false;
  env_.faults().before_call = [&](FaultOperation operation, const std::string& path) {
    if (operation == FaultOperation::kRemove && path == source_a && !swapped) {
      swapped = true;
      SwapSubForLink();
    }
  };
  Run();

  ASSERT_TRUE(swapped);
  EXPECT_EQ(counters_.processedCount, 3);
  EXPECT_EQ(Tree(folder_ / "other"), other_before_);
  EXPECT_EQ(Tree(folder_ / "stash").size(), 2u);
  EXPECT_EQ(Restored(folder_ / "stash/a.psw"), a_bytes_);
  EXPECT_EQ(Restored(folder_ / "stash/b.psw"), (Bytes{5, 6}));
}

// The same with the real system racing the run: a second thread renames root/sub away and puts a
// link in its place while the run holds the folder, just before a large file (made durable on its
// own) has its source deleted, and the run goes on with the next folder's file.
TEST_F(TargetFoldersTest, ARealRenameFromAnotherThreadIsNotFollowed) {
  const Bytes large = testing::RandomBytes(std::size_t{5} << 20, 11);
  WriteFile(folder_ / "root/sub/b", large);
  Scan();
  const std::string source_b = folder_ / "root/sub/b";
  env_.faults().before_call = [&](FaultOperation operation, const std::string& path) {
    if (operation != FaultOperation::kRemove || path != source_b) return;
    std::thread racer([this] { SwapSubForLink(); });
    racer.join();
  };
  Run();

  EXPECT_EQ(counters_.processedCount, 3);
  EXPECT_EQ(Tree(folder_ / "other"), other_before_);
  EXPECT_EQ(Restored(folder_ / "stash/a.psw"), a_bytes_);
  EXPECT_EQ(Restored(folder_ / "stash/b.psw"), large);
}

}  // namespace
}  // namespace kestrune
