// BatchRunTest: RunBatch over real files in a folder of the test's own, with fixed inputs and
// a context that records what the run shows. Shared by the batch's suites that every system
// runs and those of one system only.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "batch/batch_run.h"
#include "platform/env.h"
#include "tests/support/recording_context.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {

inline constexpr char kBatchPassword[] = "pass word";

class BatchRunTest : public ::testing::Test {
 protected:
  BatchRunTest()
      : inputs_(EncryptInputs{SecretText(kBatchPassword), {}, kNoDeadline},
                DecryptInputs{SecretText(kBatchPassword), "20261216"}) {}

  BatchSettings Settings(RunMode mode) {
    return BatchSettings{.mode = mode,
                         .inputs = &inputs_,
                         .header_key = testing::kTestHeaderKey,
                         .program_path = {}};
  }

  void Run(RunMode mode) { RunBatch(env_, targets_, counters_, Settings(mode), context_); }

  // N files of a few bytes (no whole chunk, so the files move no bar of their own).
  void MakeFiles(int count) {
    targets_.ResetTargetList();
    for (int i = 0; i < count; ++i) {
      const std::string path = folder_ / ("f" + std::to_string(i));
      testing::WriteFile(path, {static_cast<std::uint8_t>(i), 1, 2});
      (void)targets_.AppendTarget(path);
    }
  }

  testing::TempFolder folder_;
  Env& env_ = *DefaultEnv();
  FixedBatchInputs inputs_;
  TargetList targets_;
  BatchCounters counters_;
  testing::RecordingContext context_;
};

}  // namespace kestrune
