// DurableGroup on a system without a flush of a whole file system (on Windows it needs
// administrator rights): no output waits in the group; each is flushed on its own before its
// rename, outcomes keep their order, and a failure at any step loses nothing. The group's own
// flushes are tested where the system has them (durable_group_test.cc).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/durable_group.h"
#include "engine/file_conversion.h"
#include "platform/fault_env.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/support/writer_files.h"

namespace kestrune {
namespace {

using testing::Bytes;
using ::testing::ElementsAre;
using testing::kTestHeaderKey;
using testing::ReadFile;

constexpr char kPassword[] = "group pass";

class DurableGroupWithoutFileSystemFlushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::unique_ptr<FileSystemHandle> handle;
    ASSERT_FALSE(DefaultEnv()->OpenFileSystem(folder_.path().string(), &handle).ok())
        << "this system flushes whole file systems: durable_group_test.cc covers it";
  }

  // Encrypts the named files (300 random bytes each, unless they exist) through one group.
  std::vector<std::pair<std::string, FileOutcome>> EncryptAll(
      const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, FileOutcome>> reported;
    {
      DurableGroup group(*env_, counters_, [&](const std::string& path, const FileReport& report) {
        reported.emplace_back(std::filesystem::path(path).filename().string(), report.outcome);
      });
      ConversionContext context{*env_, kTestHeaderKey, counters_, nullptr, nullptr, {}};
      context.group = &group;
      for (const std::string& name : names) {
        const std::string path = folder_ / name;
        if (!std::filesystem::exists(path)) {
          plains_[name] = testing::RandomBytes(300, static_cast<std::uint32_t>(plains_.size() + 1));
          testing::WriteFile(path, plains_[name]);
        }
        group.Note(path, EncryptFile(path, EncryptInputs{SecretText(kPassword), {}, kNoDeadline},
                                     context));
        group.SettleIfFull();
      }
    }
    return reported;
  }

  // The trace with the folder's path taken out and the temporary names shortened to "tmp".
  std::vector<std::string> Trace() const {
    std::vector<std::string> events;
    const std::string prefix = folder_ / "";
    for (std::string event : env_->trace()) {
      for (std::size_t at; (at = event.find(prefix)) != std::string::npos;) {
        event.erase(at, prefix.size());
      }
      for (std::size_t at; (at = event.find(".kestrune-")) != std::string::npos;) {
        event.replace(at, 30, event.substr(at + 27, 3));
      }
      events.push_back(event);
    }
    return events;
  }

  // True when `name` was converted whole or kept as it was made.
  void ExpectConvertedOrKept(const std::string& name) {
    SCOPED_TRACE(name);
    const std::string path = folder_ / name;
    if (std::filesystem::exists(path)) {
      EXPECT_EQ(ReadFile(path), plains_[name]);
    } else {
      EXPECT_EQ(testing::OracleDecodeFile(ReadFile(path + ".psw"), kTestHeaderKey), plains_[name]);
    }
  }

  testing::TempFolder folder_;
  std::unique_ptr<FaultEnv> env_ = std::make_unique<FaultEnv>(DefaultEnv());
  BatchCounters counters_;
  std::map<std::string, Bytes> plains_;
};

TEST_F(DurableGroupWithoutFileSystemFlushTest, EachOutputIsFlushedBeforeItsRenameAndItsSourceGoes) {
  EXPECT_THAT(EncryptAll({"a", "b"}), ElementsAre(std::pair{"a", FileOutcome::kProcessed},
                                                  std::pair{"b", FileOutcome::kProcessed}));
  EXPECT_THAT(Trace(), ElementsAre("create tmp", "sync tmp", "rename tmp -> a.psw", "close tmp",
                                   "sync-folder ", "remove a", "create tmp", "sync tmp",
                                   "rename tmp -> b.psw", "close tmp", "sync-folder ", "remove b"));
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a.psw", "b.psw"}));
  ExpectConvertedOrKept("a");
  ExpectConvertedOrKept("b");
}

// A failure at any step, with an earlier file under one output's name: every file ends
// converted or kept, the earlier file survives unless its name was converted, nothing
// temporary is left, and each file counts once.
TEST_F(DurableGroupWithoutFileSystemFlushTest, AFailureAtAnyStepLosesNothing) {
  struct Case {
    const char* name;
    FaultSwitch Faults::*fault;
    FaultSwitch when;
    std::vector<FileOutcome> expected;
  };
  using O = FileOutcome;
  const Case cases[] = {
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
  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : folder_.Names()) std::filesystem::remove(folder_ / name);
    plains_.clear();
    counters_ = {};
    testing::WriteFile(folder_ / "b.psw", earlier);
    env_ = std::make_unique<FaultEnv>(DefaultEnv());
    env_->faults().*c.fault = c.when;
    const auto reported = EncryptAll({"a", "b", "c"});
    ASSERT_EQ(reported.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(reported[i].second, c.expected[i]) << i;
    for (const char* name : {"a", "b", "c"}) ExpectConvertedOrKept(name);
    if (std::filesystem::exists(folder_ / "b")) {
      EXPECT_EQ(ReadFile(folder_ / "b.psw"), earlier);
    }
    EXPECT_TRUE(testing::WriterFileNames(folder_).empty());
  }
}

}  // namespace
}  // namespace kestrune
