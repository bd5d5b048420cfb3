#include "batch/batch_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "batch/batch_worker.h"
#include "batch/folder_expansion.h"
#include "tests/batch_run_test_fixture.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_context.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::kTestHeaderKey;
using testing::ReadFile;
using testing::RecordingContext;
using testing::WriteFile;

TEST_F(BatchRunTest, ThreeFilesShowTheExactSequence) {
  MakeFiles(3);
  Run(RunMode::kEncrypt);
  EXPECT_THAT(context_.calls,
              ElementsAre("overall 0",                                               //
                          "file 0", "name f0", "count 3", "file 100", "overall 33",  //
                          "file 0", "name f1", "count 2", "file 100", "overall 66",  //
                          "file 0", "name f2", "count 1", "file 100", "overall 99",  //
                          "file 0", "overall 0"));
  EXPECT_EQ(counters_.processedCount, 3);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"f0.psw", "f1.psw", "f2.psw"}));
}

TEST_F(BatchRunTest, OneFileTakesTheOverallBarTo100) {
  MakeFiles(1);
  Run(RunMode::kEncrypt);
  EXPECT_THAT(context_.calls, ElementsAre("overall 0", "file 0", "name f0", "count 1", "file 100",
                                          "overall 100", "file 0", "overall 0"));
}

// Where the overall bar stands before its reset, for lists of N entries. Entries of the other
// kind are passed by but still move both bars.
TEST_F(BatchRunTest, OverallBarFollowsTheStepRule) {
  struct Case {
    int entries;
    std::size_t moves;  // position changes before the final reset
    int last;
  };
  for (const Case& c : {Case{1, 1, 100}, Case{3, 3, 99}, Case{7, 7, 98}, Case{101, 51, 51},
                        Case{200, 100, 100}, Case{250, 84, 84}, Case{1000, 100, 100}}) {
    SCOPED_TRACE(c.entries);
    targets_.ResetTargetList();
    for (int i = 0; i < c.entries; ++i)
      (void)targets_.AppendTarget("/no/such/file" + std::to_string(i));
    context_.calls.clear();
    Run(RunMode::kDecrypt);

    std::vector<std::string> overall = context_.Only("overall");
    ASSERT_EQ(overall.size(), c.moves + 2);
    EXPECT_EQ(overall.front(), "0");
    EXPECT_EQ(overall[overall.size() - 2], std::to_string(c.last));
    EXPECT_EQ(overall.back(), "0");
    for (std::size_t i = 1; i + 1 < overall.size(); ++i) {
      EXPECT_LT(std::stoi(overall[i - 1]), std::stoi(overall[i]));
    }
    EXPECT_EQ(context_.Only("file").size(), 2u * c.entries + 1);
    EXPECT_TRUE(context_.Only("count").empty()) << "passed-by entries are not counted down";
    EXPECT_TRUE(context_.Only("name").empty());
  }
}

// Both modes over one folder holding plain and protected files: each mode touches only its
// own kind, whatever the case of ".psw".
TEST_F(BatchRunTest, EachModeConvertsOnlyItsOwnKind) {
  WriteFile(folder_ / "x.txt", {1, 2, 3});
  WriteFile(folder_ / "old.PSW",
            testing::OracleEncodeFile({9, 9}, kTestHeaderKey, kBatchPassword, "", kNoDeadline));
  targets_.ResetTargetList();
  for (const char* name : {"x.txt", "old.PSW"}) (void)targets_.AppendTarget(folder_ / name);

  Run(RunMode::kEncrypt);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"old.PSW", "x.txt.psw"}));
  EXPECT_THAT(context_.Only("name"), ElementsAre("x.txt"));
  EXPECT_THAT(context_.Only("count"), ElementsAre("2"));

  context_.calls.clear();
  Run(RunMode::kDecrypt);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"old", "x.txt.psw"}));
  EXPECT_EQ(ReadFile(folder_ / "old"), (Bytes{9, 9}));
  EXPECT_THAT(context_.Only("name"), ElementsAre("old.PSW"));
  EXPECT_EQ(counters_.processedCount, 1) << "the counters start again at each batch";
}

// Before converting, a batch removes what killed runs left in the folders of its targets, each
// folder listed once, and never a temporary a live writer holds or a folder it does not work in.
TEST_F(BatchRunTest, ABatchRemovesWhatKilledRunsLeftInTheFoldersItWorksIn) {
  fs::create_directories(folder_ / "sub");
  fs::create_directories(folder_ / "elsewhere");
  const char* const kLeftover = ".kestrune-0123456789abcdef.tmp";
  for (const char* where : {"", "sub/", "elsewhere/"}) {
    WriteFile(folder_ / (std::string(where) + kLeftover), {7});
  }
  std::unique_ptr<OutputFile> held;  // another run's, still being written
  ASSERT_TRUE(env_.CreateOutput(folder_ / ".kestrune-00000000000000ff.tmp", 0600, &held).ok());
  targets_.ResetTargetList();
  for (const char* name : {"a", "sub/b", "sub/c"}) {
    WriteFile(folder_ / name, {1, 2, 3});
    (void)targets_.AppendTarget(folder_ / name);
  }
  FaultEnv env(&env_);
  RunBatch(env, targets_, counters_, Settings(RunMode::kEncrypt), context_);
  EXPECT_EQ(counters_.processedCount, 3);
  EXPECT_EQ(env.calls(FaultOperation::kListFolder), 2) << "each folder of the targets once";
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{".kestrune-00000000000000ff.tmp", "a.psw",
                                                       "elsewhere", "sub"}));
  EXPECT_FALSE(fs::exists(folder_ / (std::string("sub/") + kLeftover)));
  EXPECT_TRUE(fs::exists(folder_ / (std::string("elsewhere/") + kLeftover)));
}

TEST_F(BatchRunTest, CountersAndReportsCarryEachOutcome) {
  WriteFile(folder_ / "good.psw",
            testing::OracleEncodeFile({1}, kTestHeaderKey, kBatchPassword, "", kNoDeadline));
  WriteFile(folder_ / "other.psw",
            testing::OracleEncodeFile({2}, kTestHeaderKey, "another", "", kNoDeadline));
  WriteFile(folder_ / "late.psw",
            testing::OracleEncodeFile({3}, kTestHeaderKey, kBatchPassword, "", "20200101"));
  targets_.ResetTargetList();
  for (const char* name : {"good.psw", "other.psw", "late.psw", "gone.psw"}) {
    (void)targets_.AppendTarget(folder_ / name);
  }
  Run(RunMode::kDecrypt);
  EXPECT_EQ(counters_.processedCount, 1);
  EXPECT_EQ(counters_.authFailCount, 1);
  EXPECT_EQ(counters_.expiredCount, 1);
  EXPECT_EQ(counters_.readErrorCount, 1);
  ASSERT_EQ(context_.finished.size(), 4u);
  EXPECT_EQ(context_.finished[3].first, folder_ / "gone.psw");
  EXPECT_EQ(context_.finished[3].second, FileOutcome::kReadError);
}

// The window's summary counts a file with other names as a read error, in both directions.
TEST_F(BatchRunTest, AFileWithOtherNamesCountsAsAReadError) {
  for (const RunMode mode : {RunMode::kEncrypt, RunMode::kDecrypt}) {
    const std::string name = folder_ / (mode == RunMode::kEncrypt ? "pay.txt" : "pay.psw");
    WriteFile(name, testing::OracleEncodeFile({1, 2, 3}, kTestHeaderKey, kBatchPassword, "",
                                              kNoDeadline));
    std::filesystem::create_hard_link(name, name + ".other name");
    targets_.ResetTargetList();
    (void)targets_.AppendTarget(name);
    counters_ = {};
    context_.finished.clear();
    Run(mode);
    EXPECT_EQ(counters_.readErrorCount, 1);
    EXPECT_EQ(counters_.processedCount, 0);
    ASSERT_EQ(context_.finished.size(), 1u);
    EXPECT_EQ(context_.finished[0].second, FileOutcome::kReadError);
  }
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"pay.psw", "pay.psw.other name", "pay.txt",
                                                       "pay.txt.other name"}));
}

// Each file takes the inputs in force when it begins.
TEST_F(BatchRunTest, InputsAreTakenAsEachFileBegins) {
  class ChangingInputs : public BatchInputs {
   public:
    EncryptInputs EncryptInputsNow() override {
      return {SecretText("password " + std::to_string(++calls)), {}, kNoDeadline};
    }
    DecryptInputs DecryptInputsNow() override { return {}; }
    int calls = 0;
  } inputs;
  MakeFiles(2);
  BatchSettings settings = Settings(RunMode::kEncrypt);
  settings.inputs = &inputs;
  RunBatch(env_, targets_, counters_, settings, context_);
  EXPECT_EQ(testing::OracleUnsealHeader(ReadFile(folder_ / "f0.psw"), kTestHeaderKey).password,
            "password 1");
  EXPECT_EQ(testing::OracleUnsealHeader(ReadFile(folder_ / "f1.psw"), kTestHeaderKey).password,
            "password 2");
}

// The program's own file, looked up once for the run, is passed over under any spelling.
TEST_F(BatchRunTest, TheRunningProgramIsPassedOverInABatch) {
  MakeFiles(2);
  BatchSettings settings = Settings(RunMode::kEncrypt);
  settings.program_path = folder_ / "./f1";
  RunBatch(env_, targets_, counters_, settings, context_);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"f0.psw", "f1"}));
  EXPECT_EQ(counters_.processedCount, 1);
}

class BatchWorkerTest : public BatchRunTest {
 protected:
  void WaitUntilIdle(BatchWorker& worker) {
    while (worker.busy()) env_.SleepForMilliseconds(1);
    worker.CloseWorkerThread();
  }
};

// A scan on the worker, then a batch over what it found; the list is gone after the batch and
// the counters stay until the next one.
TEST_F(BatchWorkerTest, ScansThenRunsOnTheWorkerThread) {
  fs::create_directories(folder_ / "tree/sub");
  WriteFile(folder_ / "tree/a", {1});
  WriteFile(folder_ / "tree/sub/b", {2, 2});
  BatchWorker worker(env_);
  worker.target_list().ResetTargetList();
  worker.scanRoot() = folder_ / "tree";
  ASSERT_TRUE(worker.StartWorker(context_, Settings(RunMode::kEncrypt)).ok());
  WaitUntilIdle(worker);
  EXPECT_EQ(worker.target_list().count(), 2);
  EXPECT_EQ(worker.scanRoot(), folder_ / "tree") << "the scan keeps its root";

  worker.scanRoot().clear();
  ASSERT_TRUE(worker.StartWorker(context_, Settings(RunMode::kEncrypt)).ok());
  WaitUntilIdle(worker);
  EXPECT_EQ(worker.counters().processedCount, 2);
  EXPECT_FALSE(worker.target_list().present());
  EXPECT_TRUE(fs::exists(folder_ / "tree/sub/b.psw"));

  worker.target_list().ResetTargetList();
  worker.scanRoot() = folder_ / "tree";
  ASSERT_TRUE(worker.StartWorker(context_, Settings(RunMode::kDecrypt)).ok());
  worker.WaitForWorker();
  EXPECT_EQ(worker.target_list().count(), 2);
  EXPECT_EQ(worker.counters().processedCount, 2) << "a scan leaves the counters alone";
}

TEST_F(BatchWorkerTest, AThreadThatCannotStartDropsTheFlag) {
  FaultEnv env(&env_);
  env.faults().start_thread = FaultSwitch::Nth(1);
  BatchWorker worker(env);
  MakeFiles(1);
  const Status status = worker.StartWorker(context_, Settings(RunMode::kEncrypt));
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(worker.busy());
  EXPECT_TRUE(context_.calls.empty());
  EXPECT_TRUE(fs::exists(folder_ / "f0"));
}

// The flag reads 1 from StartWorker until the worker's last step, even while the worker is
// held inside a display call.
TEST_F(BatchWorkerTest, BusyHoldsUntilTheWorkersLastStep) {
  class GateContext : public RecordingContext {
   public:
    void SetOverallPosition(int position) override {
      RecordingContext::SetOverallPosition(position);
      while (!open.load()) std::this_thread::yield();
    }
    std::atomic<bool> open{false};
  } context;
  BatchWorker worker(env_);
  worker.target_list().ResetTargetList();
  (void)worker.target_list().AppendTarget("/no/such/file");
  ASSERT_TRUE(worker.StartWorker(context, Settings(RunMode::kDecrypt)).ok());
  EXPECT_TRUE(worker.busy());
  env_.SleepForMilliseconds(20);
  EXPECT_TRUE(worker.busy());
  context.open = true;
  WaitUntilIdle(worker);
  EXPECT_EQ(context.Only("overall").back(), "0");
}

// A folder moved away after the scan, and another moved into its place, is not the folder the
// scan listed (its identity differs): its entries are read errors and the folder now there is
// untouched, though its files have the scanned names. On every system, Wine included, which
// cannot make links.
TEST_F(BatchRunTest, AFolderReplacedAfterTheScanIsLeftAlone) {
  fs::create_directories(folder_ / "root/sub");
  fs::create_directory(folder_ / "other");
  WriteFile(folder_ / "root/top", {1});
  WriteFile(folder_ / "root/sub/a", {2});
  WriteFile(folder_ / "other/a", {3});
  ScanFolder(env_, folder_ / "root", targets_, context_);
  ASSERT_EQ(targets_.count(), 2);
  fs::rename(folder_ / "root/sub", folder_ / "stash");
  fs::rename(folder_ / "other", folder_ / "root/sub");

  Run(RunMode::kEncrypt);
  EXPECT_EQ(counters_.processedCount, 1);
  EXPECT_EQ(counters_.readErrorCount, 1);
  EXPECT_EQ(ReadFile(folder_ / "root/sub/a"), Bytes{3});
  EXPECT_FALSE(fs::exists(folder_ / "root/sub/a.psw"));
  EXPECT_EQ(ReadFile(folder_ / "stash/a"), Bytes{2});
}

}  // namespace
}  // namespace kestrune
