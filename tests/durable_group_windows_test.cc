// DurableGroup on a system without a flush of a whole file system (on Windows it needs
// administrator rights): no output waits in the group; each is flushed on its own before its
// rename, outcomes keep their order, and a failure at any step loses nothing. The group's own
// flushes are tested where the system has them (durable_group_test.cc).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/durable_group_test_fixture.h"

namespace kestrune {
namespace {

using ::testing::ElementsAre;

class DurableGroupWithoutFileSystemFlushTest : public DurableGroupFixture {
 protected:
  void SetUp() override {
    std::unique_ptr<FileSystemHandle> handle;
    ASSERT_FALSE(DefaultEnv()->OpenFileSystem(folder_.path().string(), &handle).ok())
        << "this system flushes whole file systems: durable_group_test.cc covers it";
  }
};

TEST_F(DurableGroupWithoutFileSystemFlushTest, EachOutputIsFlushedBeforeItsRenameAndItsSourceGoes) {
  EXPECT_THAT(EncryptAll({"a", "b"}), ElementsAre(std::pair{"a", FileOutcome::kProcessed},
                                                  std::pair{"b", FileOutcome::kProcessed}));
  EXPECT_THAT(Trace(), ElementsAre("create tmp", "access tmp", "sync tmp", "rename tmp -> a.psw",
                                   "close tmp", "sync-folder ", "remove a", "create tmp",
                                   "access tmp", "sync tmp", "rename tmp -> b.psw", "close tmp",
                                   "sync-folder ", "remove b"));
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a.psw", "b.psw"}));
  ExpectConvertedOrKept("a");
  ExpectConvertedOrKept("b");
}

// A failure at any step, with an earlier file under one output's name: every file ends
// converted or kept, the earlier file survives unless its name was converted, nothing
// temporary is left, and each file counts once.
TEST_F(DurableGroupWithoutFileSystemFlushTest, AFailureAtAnyStepLosesNothing) {
  using O = FileOutcome;
  const GroupFailureCase cases[] = {
      {"second flush fails",
       &Faults::sync,
       FaultSwitch::Nth(2),
       {O::kProcessed, O::kWriteError, O::kProcessed}},
      {"second rename fails",
       &Faults::rename,
       FaultSwitch::Nth(2),
       {O::kProcessed, O::kWriteError, O::kProcessed}},
      {"second delete fails twice",
       &Faults::remove,
       FaultSwitch{2, 2},
       {O::kProcessed, O::kDeleteError, O::kProcessed}},
      {"a write fails",
       &Faults::write,
       FaultSwitch::Nth(3),
       {O::kProcessed, O::kProcessed, O::kWriteError}},
  };
  for (const GroupFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNothingLost(c);
  }
}

}  // namespace
}  // namespace kestrune
