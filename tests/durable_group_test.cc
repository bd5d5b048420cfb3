#include "engine/durable_group.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/file_conversion.h"
#include "engine/produced_outputs.h"
#include "tests/durable_group_test_fixture.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/support/unsynced_data.h"
#include "tests/support/writer_files.h"

namespace kestrune {
namespace {

using testing::Bytes;
using ::testing::ElementsAre;
using testing::kTestHeaderKey;
using testing::ReadFile;
using testing::WriteFile;

// Files encrypted through one group, as a batch hands them in.
class DurableGroupTest : public DurableGroupFixture {};

// No file is flushed on its own: one file-system flush makes every output durable before
// any is renamed, a second makes the names durable before any source goes.
TEST_F(DurableGroupTest, OneFlushForTheDataThenOneForTheNamesThenTheSourcesGo) {
  EXPECT_THAT(EncryptAll({"a", "b"}), ElementsAre(std::pair{"a", FileOutcome::kProcessed},
                                                  std::pair{"b", FileOutcome::kProcessed}));
  // ("open-fs " and "syncfs " name the folder, taken out of the trace like every path.)
  // The handle on the file system is opened before the first output is written; each
  // temporary stays open (locked) until it is renamed.
  EXPECT_THAT(Trace(),
              ElementsAre("open-fs ", "create tmp", "access tmp", "create tmp", "access tmp",
                          "syncfs ", "rename tmp -> a.psw", "close tmp", "rename tmp -> b.psw",
                          "close tmp", "syncfs ", "remove a", "remove b"));
  EXPECT_EQ(counters_.processedCount, 2);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a.psw", "b.psw"}));
  ExpectConvertedOrKept("a");
  ExpectConvertedOrKept("b");
}

// Outcomes come in the order the files were handed in, whether they waited in the group,
// failed before joining, or were too large to join (which settles the group first).
TEST_F(DurableGroupTest, OutcomesKeepTheOrderOfTheFiles) {
  Make(folder_ / "large", 5000);
  WriteFile(folder_ / "empty", {});
  DurableGroupLimits limits;
  limits.largest_file_bytes = 1000;
  const auto reported = EncryptAll({"a", "missing", "empty", "b", "large", "c"}, limits);
  EXPECT_THAT(reported, ElementsAre(std::pair{"a", FileOutcome::kProcessed},
                                    std::pair{"missing", FileOutcome::kReadError},
                                    std::pair{"empty", FileOutcome::kPassedOver},
                                    std::pair{"b", FileOutcome::kProcessed},
                                    std::pair{"large", FileOutcome::kProcessed},
                                    std::pair{"c", FileOutcome::kProcessed}));
  EXPECT_EQ(counters_.processedCount, 4);
  EXPECT_EQ(counters_.readErrorCount, 1);
  // The large file was flushed on its own, after the group before it had settled.
  const std::vector<std::string> trace = Trace();
  const auto first_syncfs = std::find(trace.begin(), trace.end(), "syncfs ");
  const auto large_sync = std::find(trace.begin(), trace.end(), "sync tmp");
  ASSERT_NE(large_sync, trace.end());
  EXPECT_LT(first_syncfs, large_sync);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "sync tmp"), 1);
}

TEST_F(DurableGroupTest, SettlesAtItsLimits) {
  DurableGroupLimits limits;
  limits.group_files = 2;
  EncryptAll({"a", "b", "c", "d", "e"}, limits);
  EXPECT_EQ(env_->calls(FaultOperation::kSyncFileSystem), 6)
      << "groups of 2, 2 and 1, two flushes each";
  limits = {};
  limits.group_bytes = 700;  // outputs of 300 bytes: a group settles at its third
  EncryptAll({"f", "g", "h", "i"}, limits);
  EXPECT_EQ(env_->calls(FaultOperation::kSyncFileSystem), 6 + 4);
  EXPECT_EQ(counters_.processedCount, 9);
}

// A failure at any step of a group, with an earlier file under one output's name: every file
// ends converted or kept, the earlier file survives unless its name was converted, nothing
// temporary is left, and each file counts once.
TEST_F(DurableGroupTest, AFailureAtAnyStepLosesNothing) {
  using O = FileOutcome;
  const GroupFailureCase cases[] = {
      {"data flush fails",
       &Faults::sync_file_system,
       FaultSwitch::Nth(1),
       {O::kWriteError, O::kWriteError, O::kWriteError}},
      {"name flush fails",
       &Faults::sync_file_system,
       FaultSwitch::Nth(2),
       {O::kWriteError, O::kWriteError, O::kWriteError}},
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
    BatchCounters expected;
    for (FileOutcome outcome : c.expected) expected.Count(outcome);
    EXPECT_EQ(std::vector<int>({counters_.processedCount, counters_.writeErrorCount,
                                counters_.deleteErrorCount}),
              std::vector<int>(
                  {expected.processedCount, expected.writeErrorCount, expected.deleteErrorCount}));
  }
}

// Two files restored to one name while both wait in one group: the first becomes the name,
// the second is refused and left as it is (it would have replaced an output of the same run).
TEST_F(DurableGroupTest, TwoFilesRestoredToOneNameInOneGroupKeepTheSecondAsItIs) {
  const Bytes lower_plain = testing::RandomBytes(300, 1);
  const Bytes upper_plain = testing::RandomBytes(500, 2);
  const Bytes lower =
      testing::OracleEncodeFile(lower_plain, kTestHeaderKey, kGroupPassword, "", kNoDeadline);
  const Bytes upper =
      testing::OracleEncodeFile(upper_plain, kTestHeaderKey, kGroupPassword, "", kNoDeadline);
  WriteFile(folder_ / "a.psw", lower);
  WriteFile(folder_ / "a.PSW", upper);
  ProducedOutputs produced;
  std::vector<std::pair<std::string, FileReport>> reported;
  {
    DurableGroup group(*env_, counters_, [&](const std::string& path, const FileReport& report) {
      reported.emplace_back(path.substr(path.rfind('/') + 1), report);
    });
    ConversionContext context{*env_, kTestHeaderKey, counters_, nullptr, {}};
    context.group = &group;
    context.produced_outputs = &produced;
    for (const char* name : {"a.psw", "a.PSW"}) {
      const std::string path = folder_ / name;
      group.Note(path,
                 DecryptFile(path, DecryptInputs{SecretText(kGroupPassword), "20260101"}, context));
    }
    ASSERT_TRUE(group.HasWaiting()) << "both joined the group";
  }
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].first, "a.psw");
  EXPECT_EQ(reported[0].second.outcome, FileOutcome::kProcessed);
  EXPECT_EQ(reported[1].first, "a.PSW");
  EXPECT_EQ(reported[1].second.outcome, FileOutcome::kWriteError);
  EXPECT_EQ(reported[1].second.cause.code, FileCause::kConvertedByThisRun)
      << reported[1].second.cause;
  EXPECT_EQ(ReadFile(folder_ / "a"), lower_plain);
  EXPECT_EQ(ReadFile(folder_ / "a.PSW"), upper);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a", "a.PSW"}));
  EXPECT_EQ(counters_.processedCount, 1);
  EXPECT_EQ(counters_.writeErrorCount, 1);
}

// Writing an output's bytes back to the disk fails after they were written (nothing said so
// then), and another program's flush may have seen the error first: the group's flush still
// reports it, since its handle was opened before the group's first output, so every source
// stays and the earlier file of an output's name is untouched.
TEST_F(DurableGroupTest, AWriteBackErrorDuringTheGroupKeepsEverySource) {
  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  WriteFile(folder_ / "b.psw", earlier);
  env_->faults().write_back = FaultSwitch::Nth(2);  // b's bytes never reach the disk
  const auto reported = EncryptAll({"a", "b"});
  EXPECT_THAT(reported, ElementsAre(std::pair{"a", FileOutcome::kWriteError},
                                    std::pair{"b", FileOutcome::kWriteError}));
  EXPECT_EQ(ReadFile(folder_ / "a"), plains_["a"]);
  EXPECT_EQ(ReadFile(folder_ / "b"), plains_["b"]);
  EXPECT_EQ(ReadFile(folder_ / "b.psw"), earlier);
  EXPECT_TRUE(testing::WriterFileNames(folder_).empty());
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a", "b", "b.psw"}));
  const std::vector<std::string> trace = Trace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "open-fs ") << "the handle comes before the first output";
}

// Waiting outputs keep their files open, so a group never holds more than the open-file
// budget allows, whatever its limits say.
TEST_F(DurableGroupTest, TheOpenFileBudgetCapsAGroup) {
  // 78 files: a margin of 64 + 78 / 8 = 73, and two descriptors for each of two outputs.
  env_->faults().open_file_budget = 78;
  EncryptAll({"a", "b", "c", "d", "e"});
  EXPECT_EQ(env_->calls(FaultOperation::kSyncFileSystem), 6)
      << "groups of 2, 2 and 1, two flushes each";
  EXPECT_EQ(counters_.processedCount, 5);
}

// The power cut model the group's crash tests rely on: one flush of the file system makes
// every change below it durable, names and contents alike.
TEST(UnsyncedDataTest, AFileSystemFlushMakesEveryChangeDurable) {
  testing::TempFolder folder;
  WriteFile(folder / "kept", {1, 2, 3});
  UnsyncedData model(folder.path().string());
  FaultEnv env(DefaultEnv());
  env.faults().unsynced_data = &model;
  std::unique_ptr<FileSystemHandle> file_system;
  ASSERT_TRUE(env.OpenFileSystem(folder.path().string(), &file_system).ok());

  std::unique_ptr<OutputFile> file;
  ASSERT_TRUE(env.CreateOutput(folder / "new", 0600, &file).ok());
  const std::uint8_t bytes[] = {7, 8, 9};
  ASSERT_TRUE(file->Append(bytes, 3).ok());
  ASSERT_TRUE(file->Close().ok());
  ASSERT_TRUE(env.RenameFile(folder / "new", folder / "renamed").ok());
  ASSERT_TRUE(env.RemoveFile(folder / "kept").ok());
  const std::string renamed = std::filesystem::path(folder / "renamed").lexically_normal().string();
  EXPECT_EQ(model.AfterCrash(UnsyncedData::Crash::kNamesKept),
            (std::map<std::string, Bytes>{{renamed, {}}}));
  ASSERT_TRUE(file_system->Sync().ok());
  EXPECT_EQ(model.AfterCrash(), (std::map<std::string, Bytes>{{renamed, {7, 8, 9}}}));
}

}  // namespace
}  // namespace kestrune
