// Names that differ only in case, where the file system ignores case (Windows): a.psw and A.PSW
// are two spellings of one file. Typed in both, the file is converted once; the second spelling
// then names nothing and is reported, and no byte is lost. Where such names are two files:
// case_sensitive_names_test.cc.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/batch_run_test_fixture.h"
#include "tests/cli_test_fixture.h"
#include "tests/support/cipher_oracle.h"
#include "texts/text_catalogue.h"

namespace kestrune {
namespace {

using testing::Bytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::kTestHeaderKey;
using testing::OracleEncodeFile;
using testing::RandomBytes;
using testing::ReadFile;
using testing::WriteFile;

TEST_F(CliTest, OneFileTypedInTwoSpellingsIsRestoredOnce) {
  const Bytes plain = RandomBytes(300, 1);
  WriteFile(folder_ / "a.psw", OracleEncodeFile(plain, kTestHeaderKey, "pw", "", "99991231"));
  Result result =
      Run({"decrypt", "--password-stdin", folder_ / "a.psw", folder_ / "A.PSW"}, "pw\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, std::string(kDecryptedTitle) + "\n処理件数[  1]件\n読込異常[  1]件\n");
  EXPECT_THAT(result.err, HasSubstr("kestrune-cli: " + folder_ / "A.PSW" + ": " +
                                    std::string(JapaneseText(TextId::kOutcomeReadError)) + ": "));
  EXPECT_THAT(folder_.Names(), ElementsAre("a"));
  EXPECT_EQ(ReadFile(folder_ / "a"), plain);
}

// A large file (made durable on its own, outside any group) listed in two spellings.
TEST_F(BatchRunTest, ALargeFileListedInTwoSpellingsIsRestoredOnce) {
  const Bytes plain = RandomBytes((4 << 20) + 300, 1);
  WriteFile(folder_ / "a.psw",
            OracleEncodeFile(plain, kTestHeaderKey, kBatchPassword, "", kNoDeadline));
  targets_.ResetTargetList();
  for (const char* name : {"a.psw", "A.PSW"}) (void)targets_.AppendTarget(folder_ / name);
  Run(RunMode::kDecrypt);
  EXPECT_THAT(context_.finished,
              ElementsAre(std::pair{folder_ / "a.psw", FileOutcome::kProcessed},
                          std::pair{folder_ / "A.PSW", FileOutcome::kReadError}));
  EXPECT_EQ(counters_.processedCount, 1);
  EXPECT_EQ(counters_.readErrorCount, 1);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(ReadFile(folder_ / "a"), plain);
}

}  // namespace
}  // namespace kestrune
