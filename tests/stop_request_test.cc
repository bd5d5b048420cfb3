// A run asked to stop: between files no further file begins; inside a file the file is left
// as it was with its temporary output removed; the counters hold what was done so far.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "batch/batch_run.h"
#include "engine/output_writer.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_context.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/support/writer_files.h"

namespace kestrune {
namespace {

using testing::Bytes;

// Asks to stop once the per-file bar has moved `positions` times.
class StoppingContext final : public testing::RecordingContext {
 public:
  explicit StoppingContext(int positions) : positions_left_(positions) {}
  void SetFilePosition(int position) override {
    RecordingContext::SetFilePosition(position);
    --positions_left_;
  }
  bool StopRequested() override { return positions_left_ <= 0; }

 private:
  int positions_left_;
};

struct StopCase {
  const char* name;
  int positions_before_stop;
  int processed;  // files converted before the stop
};

class StopRequestTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopRequestTest, LeavesTheFileInProgressAndLaterFilesAsTheyWere) {
  testing::TempFolder folder;
  // Small, large (100 chunks: its bar moves at every chunk), small.
  const std::vector<std::pair<std::string, Bytes>> files = {
      {folder / "a", testing::RandomBytes(300, 1)},
      {folder / "b", testing::RandomBytes(25'600, 2)},
      {folder / "c", testing::RandomBytes(300, 3)}};
  TargetList targets;
  for (const auto& [path, bytes] : files) {
    testing::WriteFile(path, bytes);
    ASSERT_TRUE(targets.AppendTarget(path));
  }
  FaultEnv env(DefaultEnv());
  FixedBatchInputs inputs(EncryptInputs{SecretText("pw"), {}, kNoDeadline}, DecryptInputs{});
  BatchCounters counters;
  StoppingContext context(GetParam().positions_before_stop);
  RunBatch(env, targets, counters,
           BatchSettings{
               .mode = RunMode::kEncrypt, .inputs = &inputs, .header_key = testing::kTestHeaderKey},
           context);

  EXPECT_EQ(counters.processedCount, GetParam().processed);
  EXPECT_EQ(counters.readErrorCount + counters.writeErrorCount + counters.deleteErrorCount, 0);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool converted = static_cast<int>(i) < GetParam().processed;
    EXPECT_EQ(std::filesystem::exists(files[i].first), !converted) << files[i].first;
    if (!converted) EXPECT_EQ(testing::ReadFile(files[i].first), files[i].second);
  }
  EXPECT_THAT(testing::TemporaryOutputsBelow(folder.path()), ::testing::IsEmpty())
      << "a temporary stayed behind";
  EXPECT_EQ(context.Only("overall").back(), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Moments, StopRequestTest,
    ::testing::Values(
        StopCase{"BeforeTheFirstFile", 0, 0},
        // a moves the bar three times (0, its chunk, 100); b is stopped after two chunks
        StopCase{"InsideTheLargeFile", 6, 1}, StopCase{"BetweenFiles", 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StopRequestTest, StopInsideAFileNamesItAsStopped) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "big", testing::RandomBytes(25'600, 4));
  TargetList targets;
  ASSERT_TRUE(targets.AppendTarget(folder / "big"));
  FaultEnv env(DefaultEnv());
  FixedBatchInputs inputs(EncryptInputs{SecretText("pw"), {}, kNoDeadline}, DecryptInputs{});
  BatchCounters counters;
  StoppingContext context(3);
  RunBatch(env, targets, counters,
           BatchSettings{
               .mode = RunMode::kEncrypt, .inputs = &inputs, .header_key = testing::kTestHeaderKey},
           context);
  ASSERT_EQ(context.finished.size(), 1u);
  EXPECT_EQ(context.finished[0].second, FileOutcome::kStopped);
  EXPECT_EQ(env.calls(FaultOperation::kRename), 0) << "nothing was given a final name";
}

}  // namespace
}  // namespace kestrune
