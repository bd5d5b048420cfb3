/*
 * Keeps the page's selection and counters between calls, and turns modes and reports into the
 * page's words. Select replaces the target list that Check later reads, so Check judges the latest
 * selection. Summary formats whatever has been counted since the counters were last reset.
 */
#include "web/core/page_run.h"

#include <vector>

#include "batch/selection_mode.h"
#include "engine/psw_format.h"
#include "texts/cause_wording.h"
#include "texts/run_wording.h"

namespace kestrune {

std::optional<RunMode> PageRun::Select(std::span<const std::string_view> names) {
  selection_.ResetTargetList();
  SelectionCounts counts;
  for (std::string_view name : names) {
    (void)selection_.AppendTarget(name);
    // Counted whatever AppendTarget returned, so the mode follows the names picked, not the list's
    // contents.
    counts.Add(name);
  }
  return ModeOfSelection(counts);
}

std::optional<RunRefusal> PageRun::Check(const RunPassword& password) const {
  std::vector<GivenPath> paths;
  for (std::int32_t i = 0; i < selection_.count(); ++i)
    paths.push_back({selection_[i], selection_[i]});
  // One empty entry lets CheckPathsGiven judge an empty selection as it would an empty path.
  if (paths.empty()) paths.push_back({"", ""});
  // The order decides which refusal is shown when several apply: paths, then password, then
  // targets.
  if (std::optional<RunRefusal> refusal = CheckPathsGiven(paths)) return refusal;
  if (std::optional<RunRefusal> refusal = CheckRunPassword(password)) return refusal;
  return CheckRunTargets(selection_);
}

std::string PageRun::Summary(RunMode mode) const { return FormatRunSummary(mode, counters_); }

std::string_view PageOutcomeWord(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::kProcessed:
      return "processed";
    case FileOutcome::kPassedOver:
      return "skipped";
    case FileOutcome::kNotProtected:
      return "not-psw";
    case FileOutcome::kRefused:
      return "refused";
    case FileOutcome::kNotAuthorised:
      return "wrong-password";
    case FileOutcome::kExpired:
      return "expired";
    case FileOutcome::kReadError:
    case FileOutcome::kWriteError:
      return "error";
    case FileOutcome::kDeleteError:
      return "delete-error";
    case FileOutcome::kPending:
      return "working";
    case FileOutcome::kStopped:
      return "stopped";
  }
  // Reached only by a value outside the cases above.
  return "error";
}

std::string PageResultLine(const FileReport& report) {
  if (report.outcome != FileOutcome::kProcessed) return WordOutcome(report);
  return std::string(Text(OutcomeTextId(report.outcome))) + ": " +
         std::string(Text(TextId::kPageSavedAs));
}

std::optional<std::string_view> PageSkipReason(RunMode mode, std::string_view name) {
  // A .psw name when encrypting compares true with true, so it gets the note; when decrypting,
  // true differs from false and the file is taken.
  if (IsProtectedPath(name) != (mode == RunMode::kEncrypt)) return std::nullopt;
  return SkipNoteText(mode);
}

}  // namespace kestrune
