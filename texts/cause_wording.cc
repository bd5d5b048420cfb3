/*
 * Words a cause in two steps: its code picks a catalogue row, then the row's pattern is filled
 * with the cause's own subject, folder and count. WordCause chains the two steps for one language,
 * while WordOutcome puts the outcome's label in front and compares row ids to avoid repeating it.
 * FillCause takes any pattern, so the frozen English texts are filled by the same rules.
 * WriterLines goes its own way, from the code straight to whole lines.
 */
#include "texts/cause_wording.h"

#include "engine/text.h"
#include "platform/path_syntax.h"
#include "texts/language_choice.h"
#include "texts/run_wording.h"

namespace kestrune {

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// new cause that has no row yet.
TextId CauseTextId(FileCause cause) {
  switch (cause) {
    case FileCause::kNone:
      return TextId::kOutcomeFailed;
    // This and the next case share a row with an outcome label. WordOutcome compares ids, not
    // words, so a separate row with the same words would be printed twice.
    case FileCause::kReadFailed:
      return TextId::kOutcomeReadError;
    case FileCause::kWriteFailed:
      return TextId::kOutcomeWriteError;
    case FileCause::kEmptyFile:
      return TextId::kCauseEmptyFile;
    case FileCause::kProgramsOwnFile:
      return TextId::kCauseProgramsOwnFile;
    case FileCause::kTemporaryOutput:
      return TextId::kCauseTemporaryOutput;
    case FileCause::kKeptCopy:
      return TextId::kCauseKeptCopy;
    case FileCause::kRunningProgram:
      return TextId::kCauseRunningProgram;
    case FileCause::kPasswordDoesNotFit:
      return TextId::kCausePasswordDoesNotFit;
    case FileCause::kShorterThanHeader:
      return TextId::kCauseShorterThanHeader;
    case FileCause::kNotSealedHere:
      return TextId::kCauseNotSealedHere;
    case FileCause::kNoTextMatches:
      return TextId::kCauseNoTextMatches;
    case FileCause::kDeadlinePassed:
      return TextId::kCauseDeadlinePassed;
    case FileCause::kPathTooLong:
      return TextId::kCausePathTooLong;
    case FileCause::kCannotOpenFolder:
      return TextId::kCauseCannotOpenFolder;
    case FileCause::kCannotReadSize:
      return TextId::kCauseCannotReadSize;
    case FileCause::kNotRegularFile:
      return TextId::kCauseNotRegularFile;
    case FileCause::kCannotOpen:
      return TextId::kCauseCannotOpen;
    case FileCause::kCannotReadAccess:
      return TextId::kCauseCannotReadAccess;
    case FileCause::kOtherNamesEncrypting:
      return TextId::kCauseOtherNamesEncrypting;
    case FileCause::kOtherNamesDecrypting:
      return TextId::kCauseOtherNamesDecrypting;
    case FileCause::kShorterThanItsHeader:
      return TextId::kCauseShorterThanItsHeader;
    case FileCause::kBecameShorter:
      return TextId::kCauseBecameShorter;
    case FileCause::kChangedSize:
      return TextId::kCauseChangedSize;
    case FileCause::kTailMissing:
      return TextId::kCauseTailMissing;
    case FileCause::kTailDamaged:
      return TextId::kCauseTailDamaged;
    case FileCause::kReplacedOrChanged:
      return TextId::kCauseReplacedOrChanged;
    case FileCause::kLinkedWhileConverted:
      return TextId::kCauseLinkedWhileConverted;
    case FileCause::kSizeNotItsHeaders:
      return TextId::kCauseSizeNotItsHeaders;
    case FileCause::kCannotReadFolder:
      return TextId::kCauseCannotReadFolder;
    case FileCause::kFolderNotEntered:
      return TextId::kCauseFolderNotEntered;
    case FileCause::kFolderNoLongerFolder:
      return TextId::kCauseFolderNoLongerFolder;
    case FileCause::kFolderIsOtherMount:
      return TextId::kCauseFolderIsOtherMount;
    case FileCause::kCannotOpenFolderNamed:
      return TextId::kCauseCannotOpenFolderNamed;
    case FileCause::kFolderReplaced:
      return TextId::kCauseFolderReplaced;
    case FileCause::kCannotCreateOutput:
      return TextId::kCauseCannotCreateOutput;
    case FileCause::kOutputNameIsFolder:
      return TextId::kCauseOutputNameIsFolder;
    case FileCause::kCannotGiveAccess:
      return TextId::kCauseCannotGiveAccess;
    case FileCause::kNoWriteBuffer:
      return TextId::kCauseNoWriteBuffer;
    case FileCause::kCannotWrite:
      return TextId::kCauseCannotWrite;
    case FileCause::kCannotSetAttributes:
      return TextId::kCauseCannotSetAttributes;
    case FileCause::kCannotFlushFile:
      return TextId::kCauseCannotFlushFile;
    case FileCause::kNotWritable:
      return TextId::kCauseNotWritable;
    case FileCause::kOutputNotComplete:
      return TextId::kCauseOutputNotComplete;
    case FileCause::kCannotReadOutputIdentity:
      return TextId::kCauseCannotReadOutputIdentity;
    case FileCause::kConvertedByThisRun:
      return TextId::kCauseConvertedByThisRun;
    case FileCause::kCannotKeepExisting:
      return TextId::kCauseCannotKeepExisting;
    case FileCause::kCannotClose:
      return TextId::kCauseCannotClose;
    case FileCause::kCannotRename:
      return TextId::kCauseCannotRename;
    case FileCause::kCannotFlushFolder:
      return TextId::kCauseCannotFlushFolder;
    case FileCause::kCannotFlushDisk:
      return TextId::kCauseCannotFlushDisk;
    case FileCause::kBytesAfterLastChunk:
      return TextId::kCauseBytesAfterLastChunk;
    case FileCause::kCannotDelete:
      return TextId::kCauseCannotDelete;
    case FileCause::kStopped:
      return TextId::kCauseStopped;
    case FileCause::kUnknownFault:
      return TextId::kCauseUnknownFault;
  }
  // Reached only by a value outside the listed codes, such as a cast integer; without it control
  // would run off the end of the function.
  return TextId::kCauseUnknownFault;
}

// With the pattern "cannot rename onto {subject}", the subject "a.psw" and a status whose reason
// is "Access denied", the result is "cannot rename onto a.psw: Access denied".
std::string FillCause(std::string_view pattern, const Cause& cause) {
  // Only the count is formatted here. A number that travels in the subject, such as an implied
  // file size, is inserted exactly as the cause carries it.
  const std::string count = FormatThousands(static_cast<std::int64_t>(cause.count));
  const std::string folder = PathFolderPart(cause.subject);
  const TextValue values[] = {{"subject", cause.subject}, {"folder", folder}, {"count", count}};
  std::string words = FillPlaceholders(pattern, values);
  // Added after the filling, so braces in the system's reason are never taken for placeholders.
  if (!cause.status.ok()) words += ": " + cause.status.reason();
  return words;
}

std::string WordCause(const Cause& cause, Language language) {
  // Needed because kNone maps to the row for failure: without this return, a cause that is no
  // failure would be worded as one.
  if (cause.ok()) return "";
  return FillCause(TextIn(CauseTextId(cause.code), language), cause);
}

std::string WordCause(const Cause& cause) { return WordCause(cause, ProcessLanguage()); }

std::string WordOutcome(const FileReport& report) {
  const TextId label = OutcomeTextId(report.outcome);
  std::string line(Text(label));
  const Cause& cause = report.cause;
  // The label stands alone here, and the status is not looked at.
  if (cause.ok()) return line;
  if (CauseTextId(cause.code) != label) {
    // The copy carries an OK status because FillCause would otherwise append the reason, and the
    // line below appends it again. That one place serves both paths: "label: cause: reason", or
    // "label: reason" when the label already says the cause.
    line += ": " + FillCause(Text(CauseTextId(cause.code)),
                             Cause(cause.code, Status::Ok(), cause.subject, cause.count));
  }
  if (!cause.status.ok()) line += ": " + cause.status.reason();
  return line;
}

std::string WriterLines(const Cause& cause, Language language) {
  std::string lines;
  switch (cause.code) {
    // Gives two lines: the lack of resources, then through the fallthrough the output that could
    // not be opened. The order of these cases matters.
    case FileCause::kNoWriteBuffer:
      lines.append(TextIn(TextId::kWriterNoResources, language)).append("\n");
      [[fallthrough]];
    case FileCause::kCannotCreateOutput:
    case FileCause::kOutputNameIsFolder:
    case FileCause::kCannotGiveAccess:
      // The subject is printed as the path, so these causes must carry the output's path even
      // where their own words do not mention it.
      lines.append(FormatTextIn(TextId::kWriterCannotOpen, language, {{"path", cause.subject}}))
          .append("\n");
      break;
    case FileCause::kCannotWrite:
      lines.append(TextIn(TextId::kWriterDiskFull, language)).append("\n");
      break;
    // Unlike CauseTextId, this switch has a default: a new opening failure gets no line, and no
    // compiler warning, until it is added above.
    default:
      break;
  }
  return lines;
}

}  // namespace kestrune
