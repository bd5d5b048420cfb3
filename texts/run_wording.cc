/*
 * Chooses catalogue rows for a run's refusal, for a file's outcome and for the closing summary.
 * RefusalText returns the words themselves, while OutcomeTextId returns the row's id and leaves
 * the language to its caller. FormatRunSummary starts with a title and lets AppendCountLine add
 * each further line, so the line breaks stand between lines.
 */
#include "texts/run_wording.h"

#include <cstddef>
#include <cstdint>

#include "engine/text.h"
#include "texts/text_catalogue.h"

namespace kestrune {
namespace {

constexpr std::size_t kCountWidth = 3;

// "\n" and the count line of `label`, the count right-aligned like printf's %3s.
void AppendCountLine(std::string& text, TextId label, std::int32_t count) {
  std::string digits = FormatThousands(count);
  // Pads on the left: 7 becomes "  7", while 1,234 is already longer and stays whole. The test
  // also keeps the unsigned subtraction from wrapping round.
  if (digits.size() < kCountWidth) digits.insert(0, kCountWidth - digits.size(), ' ');
  text += '\n';
  text += FormatText(TextId::kSummaryCountLine, {{"label", Text(label)}, {"count", digits}});
}

}  // namespace

std::string_view RefusalText(RunCheck check, RunMode mode) {
  // Every mode other than kEncrypt gets the decryption wording.
  const bool encrypting = mode == RunMode::kEncrypt;
  switch (check) {
    case RunCheck::kNoPath:
      return Text(TextId::kNoPathGiven);
    case RunCheck::kPathMissing:
      return Text(TextId::kPathMissing);
    case RunCheck::kNoPassword:
      return Text(encrypting ? TextId::kNoEncryptPassword : TextId::kNoDecryptPassword);
    case RunCheck::kUnusableCharacters:
      return Text(encrypting ? TextId::kEncryptPasswordUnusable : TextId::kDecryptPasswordUnusable);
    case RunCheck::kPasswordTooLong:
      return Text(encrypting ? TextId::kEncryptPasswordTooLong : TextId::kDecryptPasswordTooLong);
    case RunCheck::kPasswordIsMasterKey:
      return Text(TextId::kPasswordIsMasterKey);
    case RunCheck::kDeadlineBeforeToday:
      return Text(TextId::kDeadlineBeforeToday);
    case RunCheck::kNoFiles:
      return Text(encrypting ? TextId::kNoFilesToEncrypt : TextId::kNoFilesToDecrypt);
  }
  // A value without a case gives an empty text, so a new RunCheck needs its case above.
  return {};
}

TextId OutcomeTextId(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::kProcessed:
      return TextId::kOutcomeProcessed;
    case FileOutcome::kPassedOver:
      return TextId::kOutcomePassedOver;
    case FileOutcome::kNotProtected:
      return TextId::kOutcomeNotProtected;
    case FileOutcome::kRefused:
      return TextId::kOutcomeRefused;
    case FileOutcome::kNotAuthorised:
      return TextId::kOutcomeNotAuthorised;
    case FileOutcome::kExpired:
      return TextId::kOutcomeExpired;
    case FileOutcome::kReadError:
      return TextId::kOutcomeReadError;
    case FileOutcome::kWriteError:
      return TextId::kOutcomeWriteError;
    case FileOutcome::kDeleteError:
      return TextId::kOutcomeDeleteError;
    case FileOutcome::kPending:
      return TextId::kOutcomePending;
    case FileOutcome::kStopped:
      return TextId::kOutcomeStopped;
  }
  // The fallback for a value without a case; no enumerator listed above maps to it.
  return TextId::kOutcomeFailed;
}

std::string FormatRunSummary(RunMode mode, const BatchCounters& counters) {
  std::string text(
      Text(mode == RunMode::kEncrypt ? TextId::kEncryptionFinished : TextId::kDecryptionFinished));
  AppendCountLine(text, TextId::kProcessedLabel, counters.processedCount);
  // The order of these rows is the order of the lines in the summary. A new error counter needs a
  // row here, or its files go uncounted in the text.
  const struct {
    TextId label;
    std::int32_t count;
  } error_lines[] = {
      {TextId::kNotAuthorisedLabel, counters.authFailCount},
      {TextId::kExpiredLabel, counters.expiredCount},
      {TextId::kReadErrorLabel, counters.readErrorCount},
      {TextId::kWriteErrorLabel, counters.writeErrorCount},
      {TextId::kDeleteErrorLabel, counters.deleteErrorCount},
  };
  for (const auto& line : error_lines) {
    // With 12 processed and 1 expired, the text has the title and two count lines.
    if (line.count != 0) AppendCountLine(text, line.label, line.count);
  }
  return text;
}

}  // namespace kestrune
