/*
 * Pins the exact text that FormatRunSummary builds from a mode and a set of counters: a title for
 * the mode, the processed count, then a line for each error count above zero.
 */
#include "texts/run_wording.h"

#include <string>

#include <gtest/gtest.h>

namespace kestrune {
namespace {

TEST(RunSummaryTest, ShowsProcessedAlwaysAndOnlyNonZeroErrorLines) {
  BatchCounters counters;
  counters.processedCount = 3;
  counters.writeErrorCount = 1;
  EXPECT_EQ(FormatRunSummary(RunMode::kEncrypt, counters),
            "ファイルの暗号化が終了しました。\n処理件数[  3]件\n書込異常[  1]件");
}

TEST(RunSummaryTest, ShowsZeroProcessedUnderTheDecryptTitle) {
  EXPECT_EQ(FormatRunSummary(RunMode::kDecrypt, BatchCounters{}),
            "ファイルの復号化が終了しました。\n処理件数[  0]件");
}

TEST(RunSummaryTest, ListsEveryErrorLineInCounterOrder) {
  // Six different values in field order tie each counter to its line, so a swapped pair would
  // show.
  BatchCounters counters{1, 2, 3, 4, 5, 6};
  EXPECT_EQ(FormatRunSummary(RunMode::kDecrypt, counters),
            "ファイルの復号化が終了しました。\n"
            "処理件数[  1]件\n"
            "認証誤り[  2]件\n"
            "期限切れ[  3]件\n"
            "読込異常[  4]件\n"
            "書込異常[  5]件\n"
            "削除異常[  6]件");
}

TEST(RunSummaryTest, WideCountsKeepTheirSeparatorsAndAreNotCut) {
  BatchCounters counters;
  // Counts are padded to three characters, so 12 gets a leading blank, while 1,234 takes five and
  // widens its brackets.
  counters.processedCount = 1234;
  counters.authFailCount = 999;
  counters.deleteErrorCount = 12;
  EXPECT_EQ(
      FormatRunSummary(RunMode::kEncrypt, counters),
      "ファイルの暗号化が終了しました。\n処理件数[1,234]件\n認証誤り[999]件\n削除異常[ 12]件");
}

}  // namespace
}  // namespace kestrune
