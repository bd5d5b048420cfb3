// The offline page's rows of results as its core words them: every outcome a file can end with
// has a row of its own, in the catalogue's words of that outcome in either language, and the
// run's summary counts each outcome where the window does.
#include "web/core/page_run.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "texts/language_choice.h"
#include "texts/run_wording.h"

namespace kestrune {
namespace {

constexpr FileOutcome kEveryOutcome[] = {
    FileOutcome::kProcessed, FileOutcome::kPassedOver,    FileOutcome::kNotProtected,
    FileOutcome::kRefused,   FileOutcome::kNotAuthorised, FileOutcome::kExpired,
    FileOutcome::kReadError, FileOutcome::kWriteError,    FileOutcome::kDeleteError,
    FileOutcome::kPending,   FileOutcome::kStopped};

TEST(PageRunTest, EveryOutcomeHasARowInItsOwnWordsWithItsCause) {
  for (const Language language : {Language::kJapanese, Language::kEnglish}) {
    SetProcessLanguage(language);
    for (const FileOutcome outcome : kEveryOutcome) {
      SCOPED_TRACE(static_cast<int>(outcome));
      const std::string word(TextIn(OutcomeTextId(outcome), language));
      EXPECT_NE(OutcomeTextId(outcome), TextId::kOutcomeFailed);
      if (outcome == FileOutcome::kProcessed) {
        // The name offered, for the script to put in: the line ends with it.
        EXPECT_EQ(PageResultLine({outcome, {}}),
                  word + ": " + std::string(TextIn(TextId::kPageSavedAs, language)));
        EXPECT_NE(PageResultLine({outcome, {}}).find("{name}"), std::string::npos);
        continue;
      }
      // A cause in the language's words, then the system's reason; a failure the reason alone
      // explains (the browser's) is not said twice.
      const Cause cause(FileCause::kCannotDelete, Status::Error(Status::Code::kOther, "reason"));
      EXPECT_EQ(
          PageResultLine({outcome, cause}),
          word + ": " + std::string(TextIn(TextId::kCauseCannotDelete, language)) + ": reason");
      const Cause browsers(FileCause::kReadFailed, Status::Error(Status::Code::kOther, "reason"));
      EXPECT_EQ(PageResultLine({FileOutcome::kReadError, browsers}),
                std::string(TextIn(TextId::kOutcomeReadError, language)) + ": reason");
      EXPECT_EQ(PageResultLine({outcome, {}}), word);
    }
  }
}

// The handles scripts and the browser tests read: read and write errors are both "error" (the
// summary tells them apart); every other outcome has its own, refused and stopped too.
TEST(PageRunTest, EachOutcomeHasItsHandle) {
  std::set<std::string_view> handles;
  for (const FileOutcome outcome : kEveryOutcome) {
    if (outcome != FileOutcome::kWriteError) {
      EXPECT_TRUE(handles.insert(PageOutcomeWord(outcome)).second) << PageOutcomeWord(outcome);
    }
  }
  EXPECT_EQ(PageOutcomeWord(FileOutcome::kReadError), "error");
  EXPECT_EQ(PageOutcomeWord(FileOutcome::kWriteError), "error");
  EXPECT_EQ(PageOutcomeWord(FileOutcome::kRefused), "refused");
  EXPECT_EQ(PageOutcomeWord(FileOutcome::kDeleteError), "delete-error");
  EXPECT_EQ(PageOutcomeWord(FileOutcome::kStopped), "stopped");
}

TEST(PageRunTest, TheSummaryCountsEachResultWhereTheWindowDoes) {
  SetProcessLanguage(Language::kEnglish);
  PageRun run;
  run.Count({FileOutcome::kProcessed, {}});  // of an earlier run
  run.Begin();
  for (const FileOutcome outcome : kEveryOutcome) run.Count({outcome, {}});
  run.Count({FileOutcome::kWriteError, {}});
  EXPECT_EQ(run.Summary(RunMode::kDecrypt),
            "Decryption finished.\nProcessed [  1]\nWrong password [  1]\nExpired [  1]\n"
            "Read errors [  1]\nWrite errors [  2]\nDelete errors [  1]");
}

}  // namespace
}  // namespace kestrune
