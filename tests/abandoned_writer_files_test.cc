#include "engine/abandoned_writer_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/output_writer.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/writer_files.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadFile;
using testing::WriteFile;

constexpr char kAbandonedTemporary[] = ".kestrune-00000000000000a1.tmp";
constexpr char kAbandonedCopyWithOtherName[] = ".kestrune-00000000000000b1.old";
constexpr char kAbandonedOnlyCopy[] = ".kestrune-00000000000000b2.old";

class AbandonedWriterFilesTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  FaultEnv env_{DefaultEnv()};
};

// Files of killed writers beside the files of a writer that is alive (in this process, with
// the locks another live run would hold): only what nobody holds goes, and a kept copy only
// while the file has another name.
TEST_F(AbandonedWriterFilesTest, RemovesOnlyWhatNoLiveWriterHoldsAndNoOnlyCopy) {
  // A live writer over an earlier file that has a second name of the user's: its kept copy
  // has another name too, yet it is held.
  const std::string output = folder_ / "x.psw";
  WriteFile(output, {4});
  fs::create_hard_link(output, folder_ / "x.psw link");
  OutputWriter kept(env_, output);
  ASSERT_TRUE(kept.WriteOutput(Bytes{5}.data(), 1).ok());
  ASSERT_TRUE(kept.CloseOutput().ok());
  ASSERT_TRUE(kept.MoveIntoPlace().ok());
  // A live writer with its temporary written.
  OutputWriter writing(env_, folder_ / "y.psw");
  ASSERT_TRUE(writing.WriteOutput(Bytes{6}.data(), 1).ok());
  ASSERT_TRUE(writing.CloseOutput().ok());
  const std::vector<std::string> live = testing::WriterFileNames(folder_);
  ASSERT_EQ(live.size(), 2u) << "a kept copy and a temporary";

  WriteFile(folder_ / kAbandonedTemporary, {1});
  {
    // A temporary whose writer was killed after it had closed it.
    std::unique_ptr<OutputFile> file;
    ASSERT_TRUE(env_.CreateOutput(folder_ / ".kestrune-00000000000000a2.tmp", 0600, &file).ok());
    ASSERT_TRUE(file->Close().ok());
  }
  WriteFile(folder_ / "user's other name", {2});
  fs::create_hard_link(folder_ / "user's other name", folder_ / kAbandonedCopyWithOtherName);
  WriteFile(folder_ / kAbandonedOnlyCopy, {3});
  // Never removed: a folder of a temporary's name (links of such names: posix_links_test.cc).
  fs::create_directory(folder_ / ".kestrune-00000000000000c2.tmp");

  EXPECT_EQ(RemoveAbandonedWriterFiles(env_, folder_.path().string()), 3);
  std::vector<std::string> expected_left = live;
  for (const char* name : {kAbandonedOnlyCopy, ".kestrune-00000000000000c2.tmp"}) {
    expected_left.push_back(name);
  }
  std::sort(expected_left.begin(), expected_left.end());
  EXPECT_EQ(testing::WriterFileNames(folder_), expected_left);
  EXPECT_EQ(ReadFile(folder_ / "user's other name"), Bytes{2});
  EXPECT_EQ(ReadFile(folder_ / kAbandonedOnlyCopy), Bytes{3}) << "perhaps the only copy";
  const auto removed = env_.trace();
  EXPECT_EQ(
      std::count_if(removed.begin(), removed.end(),
                    [](const std::string& event) { return event.starts_with("remove-unlocked "); }),
      3);

  // The live writers carry on as if nothing had happened.
  kept.Revert();
  EXPECT_EQ(ReadFile(output), Bytes{4});
  FileInfo restored;
  ASSERT_TRUE(env_.StatPath(output, &restored).ok());
  EXPECT_EQ(restored.link_count, 2u) << "the user's other name is still the same file";
  ASSERT_TRUE(writing.Commit().ok());
  writing.Finish();
  EXPECT_EQ(ReadFile(folder_ / "y.psw"), Bytes{6});
}

TEST_F(AbandonedWriterFilesTest, AFolderThatCannotBeListedRemovesNothing) {
  WriteFile(folder_ / kAbandonedTemporary, {1});
  env_.faults().list_folder = FaultSwitch::Nth(1);
  EXPECT_EQ(RemoveAbandonedWriterFiles(env_, folder_.path().string()), 0);
  EXPECT_TRUE(fs::exists(folder_ / kAbandonedTemporary));
}

}  // namespace
}  // namespace kestrune
