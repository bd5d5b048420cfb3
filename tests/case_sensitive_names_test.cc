// Names that differ only in case, which a case-sensitive file system holds as two files side by
// side: both restore to one name, and the second never replaces what the first became. Where
// names ignore case (Windows) the two spellings are one file: case_insensitive_names_test.cc.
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

// Two files that restore to one name: the first is restored, the second left as it is and
// named, since restoring it would replace what this run has just restored.
TEST_F(CliTest, TwoFilesRestoredToOneNameKeepTheSecondAsItIs) {
  const Bytes lower_plain = RandomBytes(300, 1);
  const Bytes upper = OracleEncodeFile(RandomBytes(700, 2), kTestHeaderKey, "pw", "", "99991231");
  WriteFile(folder_ / "a.psw", OracleEncodeFile(lower_plain, kTestHeaderKey, "pw", "", "99991231"));
  WriteFile(folder_ / "a.PSW", upper);
  Result result =
      Run({"decrypt", "--password-stdin", folder_ / "a.psw", folder_ / "a.PSW"}, "pw\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, std::string(kDecryptedTitle) + "\n処理件数[  1]件\n書込異常[  1]件\n");
  EXPECT_THAT(result.err, HasSubstr("kestrune-cli: " + folder_ / "a.PSW" + ": " +
                                    std::string(JapaneseText(TextId::kOutcomeWriteError)) +
                                    ": この実行の別のファイルがすでに " + folder_ / "a" +
                                    " に変換されています。このファイルはそのままです\n"));
  EXPECT_THAT(folder_.Names(), ElementsAre("a", "a.PSW"));
  EXPECT_EQ(ReadFile(folder_ / "a"), lower_plain);
  EXPECT_EQ(ReadFile(folder_ / "a.PSW"), upper);
}

// Two large files (each made durable on its own, outside any group) restore to one name: the
// second is left as it is rather than replace what the first became.
TEST_F(BatchRunTest, ALargeFileNeverReplacesAnOutputOfTheSameRun) {
  const Bytes first_plain = RandomBytes((4 << 20) + 300, 1);
  const Bytes second = OracleEncodeFile(RandomBytes((4 << 20) + 500, 2), kTestHeaderKey,
                                        kBatchPassword, "", kNoDeadline);
  WriteFile(folder_ / "a.psw",
            OracleEncodeFile(first_plain, kTestHeaderKey, kBatchPassword, "", kNoDeadline));
  WriteFile(folder_ / "a.PSW", second);
  targets_.ResetTargetList();
  for (const char* name : {"a.psw", "a.PSW"}) (void)targets_.AppendTarget(folder_ / name);
  Run(RunMode::kDecrypt);
  EXPECT_THAT(context_.finished,
              ElementsAre(std::pair{folder_ / "a.psw", FileOutcome::kProcessed},
                          std::pair{folder_ / "a.PSW", FileOutcome::kWriteError}));
  EXPECT_EQ(counters_.processedCount, 1);
  EXPECT_EQ(counters_.writeErrorCount, 1);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"a", "a.PSW"}));
  EXPECT_EQ(ReadFile(folder_ / "a"), first_plain);
  EXPECT_EQ(ReadFile(folder_ / "a.PSW"), second);
}

}  // namespace
}  // namespace kestrune
