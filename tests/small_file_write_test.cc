// WriteSmallFileDurably on the real file system through the fault double: the steps in their
// durable order, the bytes in one write, and a failure at any step leaving the earlier file.
#include "engine/small_file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

using testing::Bytes;

class SmallFileWriteTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  const std::string path_ = folder_ / "entry";
  FaultEnv env_{DefaultEnv()};
};

TEST_F(SmallFileWriteTest, ReplacesTheFileInOneWriteFlushedBeforeAndAfterItsRename) {
  testing::WriteFile(path_, Bytes{'o', 'l', 'd'});
  const Bytes bytes = testing::RandomBytes(100'000, 5);
  ASSERT_TRUE(WriteSmallFileDurably(env_, path_, bytes, 0640).ok());
  EXPECT_EQ(testing::ReadFile(path_), bytes);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"entry"}) << "no temporary, no kept copy";
  EXPECT_EQ(env_.calls(FaultOperation::kWrite), 1);
#ifndef _WIN32
  EXPECT_EQ(std::filesystem::status(path_).permissions() & std::filesystem::perms::mask,
            static_cast<std::filesystem::perms>(0640));
#endif

  // The temporary beside the name, flushed, renamed onto it, the folder flushed; the earlier
  // file (kept under a second name until then) goes last.
  const std::vector<std::string> trace = env_.trace();
  ASSERT_EQ(trace.size(), 7u) << ::testing::PrintToString(trace);
  const std::string temporary = trace[0].substr(std::string("create ").size());
  EXPECT_TRUE(trace[0].starts_with("create " + (folder_ / ".kestrune-")));
  EXPECT_EQ(trace[1], "sync " + temporary);
  // Kept by a second name where links can be made, moved aside where not.
  EXPECT_TRUE(trace[2].starts_with("link " + path_ + " -> ") ||
              trace[2].starts_with("rename " + path_ + " -> "));
  EXPECT_EQ(trace[3], "rename " + temporary + " -> " + path_);
  EXPECT_EQ(trace[4], "close " + temporary);  // traced by the name it was created under
  EXPECT_EQ(trace[5], "sync-folder " + (folder_ / ""));
  EXPECT_TRUE(trace[6].starts_with("remove " + (folder_ / ".kestrune-")));
}

TEST_F(SmallFileWriteTest, AFailedStepLeavesTheEarlierFileAndNoTemporary) {
  const Bytes earlier{'o', 'l', 'd'};
  const std::pair<FaultSwitch Faults::*, FileCause> cases[] = {
      {&Faults::create_output, FileCause::kCannotCreateOutput},
      {&Faults::write, FileCause::kCannotWrite},
      {&Faults::sync, FileCause::kCannotFlushFile},
      {&Faults::rename, FileCause::kCannotRename},
      {&Faults::sync_folder, FileCause::kCannotFlushFolder}};
  for (const auto& [fault, cause] : cases) {
    testing::WriteFile(path_, earlier);
    FaultEnv env(DefaultEnv());
    env.faults().*fault = FaultSwitch::FromNth(1);
    const Cause failed = WriteSmallFileDurably(env, path_, Bytes(40, 'n'), 0644);
    EXPECT_EQ(failed.code, cause) << failed;
    EXPECT_FALSE(failed.status.ok()) << "the system's failure comes with it";
    EXPECT_FALSE(StatusOfWriteFailure(failed).ok());
    EXPECT_EQ(testing::ReadFile(path_), earlier);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"entry"});
  }
}

}  // namespace
}  // namespace kestrune
