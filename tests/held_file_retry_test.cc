// A conversion's last steps waiting out another program's brief hold on a file: the source's
// delete and the output's final rename are tried again while the file is in use, within
// kHeldFileBudgetMs; "access denied" gets one more try; nothing else is retried. Run through
// the fault double with its fake sleep, so no test waits for real and the time slept is exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/file_conversion.h"
#include "engine/held_file_retry.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/support/writer_files.h"

namespace kestrune {
namespace {

using testing::Bytes;

constexpr char kPassword[] = "correct horse";

struct HeldCase {
  const char* name;
  FaultSwitch Faults::*fault;
  FaultSwitch when;
  FileOutcome expected;
  std::int64_t slept_ms;  // what the conversion slept in all
  int calls;  // of the faulty operation in the whole conversion (a revert removes the output)
};

class HeldFileRetryTest : public ::testing::Test {
 protected:
  // Encrypts doc.txt under the case's fault and checks what is left: the source whole and
  // no output when the file failed, only the output when it was converted; never a temporary.
  void Check(const HeldCase& c) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    const std::string source = folder / "doc.txt";
    const Bytes plain = testing::RandomBytes(3 * 256 + 20, 7);
    testing::WriteFile(source, plain);

    FaultEnv env(DefaultEnv());
    const FakeClock& clock = env.UseFakeClock();
    env.faults().*c.fault = c.when;
    BatchCounters counters;
    ConversionContext context{env, testing::kTestHeaderKey, counters, nullptr, {}, 4096};
    const FileReport report = EncryptFile(
        source, EncryptInputs{SecretText(kPassword), SecretText(""), kNoDeadline}, context);

    EXPECT_EQ(report.outcome, c.expected) << report.cause;
    EXPECT_EQ(clock.slept_ms(), c.slept_ms);
    const FaultOperation operation = c.fault == &Faults::rename_in_use
                                         ? FaultOperation::kRenameInUse
                                     : c.fault == &Faults::remove ? FaultOperation::kRemove
                                     : c.fault == &Faults::rename ? FaultOperation::kRename
                                                                  : FaultOperation::kRemoveInUse;
    EXPECT_EQ(env.calls(operation), c.calls);
    EXPECT_TRUE(testing::WriterFileNames(folder).empty()) << "no temporary is left";
    if (c.expected == FileOutcome::kProcessed) {
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.txt.psw"});
      EXPECT_EQ(
          testing::OracleDecodeFile(testing::ReadFile(source + ".psw"), testing::kTestHeaderKey),
          plain);
    } else {
      EXPECT_FALSE(report.cause.ok());
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.txt"});
      EXPECT_EQ(testing::ReadFile(source), plain);
    }
  }
};

TEST_F(HeldFileRetryTest, AMomentsHoldIsWaitedOutAndALongerOneLosesNothing) {
  using O = FileOutcome;
  // The pauses grow 50, 100, 200, 400, 500, 500 ms, and the last one is cut to what is left
  // of the budget: 2,000 ms in all, over 8 attempts. A fault on the first 8 removals holds the
  // source through them all (a ninth attempt would succeed); the output's removal follows.
  const HeldCase cases[] = {
      {"source held for three attempts",
       &Faults::remove_in_use,
       {1, 3},
       O::kProcessed,
       50 + 100 + 200,
       4},
      {"source held past the budget",
       &Faults::remove_in_use,
       {1, 8},
       O::kDeleteError,
       kHeldFileBudgetMs,
       9},
      {"output name held for two attempts",
       &Faults::rename_in_use,
       {1, 2},
       O::kProcessed,
       50 + 100,
       3},
      {"output name held past the budget", &Faults::rename_in_use, FaultSwitch::FromNth(1),
       O::kWriteError, kHeldFileBudgetMs, 8},
      // Access denied has permanent causes: one more try after a short pause, no more.
      {"delete denied once", &Faults::remove, FaultSwitch::Nth(1), O::kProcessed,
       kAccessDeniedPauseMs, 2},
      {"delete denied for good", &Faults::remove, {1, 2}, O::kDeleteError, kAccessDeniedPauseMs, 3},
      // Any other failure is final at once.
      {"rename fails otherwise", &Faults::rename, FaultSwitch::FromNth(1), O::kWriteError, 0, 1},
  };
  for (const HeldCase& c : cases) Check(c);
}

// The budget is time on the Env's clock, whatever the pauses: a clock that also moves by
// itself (other work, a slow system) ends the waiting sooner.
TEST_F(HeldFileRetryTest, TheBudgetIsTheClocksNotTheCountOfPauses) {
  FaultEnv env(DefaultEnv());
  // Every reading of the clock moves it 300 ms more.
  const FakeClock& clock = env.UseFakeClock(/*step_ms=*/300);
  int attempts = 0;
  const Status status = RetryWhileHeld(env, [&] {
    ++attempts;
    return Status::Error(Status::Code::kInUse, "held");
  });
  EXPECT_TRUE(status.IsInUse());
  EXPECT_LT(clock.slept_ms(), kHeldFileBudgetMs);
  EXPECT_GT(attempts, 1);
  EXPECT_LT(attempts, 8);
}

}  // namespace
}  // namespace kestrune
