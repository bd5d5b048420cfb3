// The outcome of converting one file, why (a cause code, worded by texts/ in the user's
// language), and the six BatchCounters a run adds outcomes to. Counters belong to one run and
// are written by one thread at a time (the one converting); reports are values.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "platform/status.h"

namespace kestrune {

enum class FileOutcome {
  kProcessed,      // converted; the source is gone
  kPassedOver,     // left alone by the rules (empty file, skip list): counted nowhere
  kNotProtected,   // a .psw name whose header is unusable: refused, counted nowhere
  kRefused,        // refused before anything was touched (e.g. a password too long)
  kNotAuthorised,  // neither the password nor the master key matched
  kExpired,        // the password matched after the deadline
  kReadError,
  kWriteError,
  kDeleteError,
  kPending,  // written and waiting in a DurableGroup, which reports the outcome later
  kStopped,  // the run was stopped before the file was done: left as it was, counted nowhere
};

// Why a file was not processed (or what a report about it found). Each code is worded by
// texts/cause_wording.h in both languages and has a frozen English value for JSON
// (texts/frozen_causes.h); add a code there too. Codes whose words name a file or folder take
// it from Cause::subject, those with a number from Cause::count.
enum class FileCause {
  kNone,
  // Passed over.
  kEmptyFile,
  kProgramsOwnFile,
  kTemporaryOutput,
  kKeptCopy,
  kRunningProgram,
  // Refused, not a .psw file, not authorised, expired.
  kPasswordDoesNotFit,
  kShorterThanHeader,
  kNotSealedHere,
  kNoTextMatches,
  kDeadlinePassed,
  // Read errors.
  kPathTooLong,
  kCannotOpenFolder,
  kCannotReadSize,
  kNotRegularFile,
  kCannotOpen,
  kReadFailed,  // the system's reason alone says why: its words are the outcome's
  kCannotReadAccess,
  kOtherNamesEncrypting,  // count: the file's names
  kOtherNamesDecrypting,  // count: the file's names
  kShorterThanItsHeader,  // count: the file's size; subject: the size its header implies
  kBecameShorter,
  kChangedSize,
  kTailMissing,
  kTailDamaged,
  kReplacedOrChanged,
  kLinkedWhileConverted,
  kSizeNotItsHeaders,  // inspection: the file is not the size its header implies
  kCannotReadFolder,   // a folder of a walk could not be listed
  kFolderNotEntered,   // a folder of a walk is another mount
  // A folder on the way to a target (subject: the folder).
  kFolderNoLongerFolder,
  kFolderIsOtherMount,
  kCannotOpenFolderNamed,
  kFolderReplaced,
  // Write errors: the output's writer and the group that makes outputs durable.
  kWriteFailed,  // the system's reason alone says why (the page's output the browser did not keep)
  // The output could not be opened (subject: the output's path).
  kCannotCreateOutput,
  kOutputNameIsFolder,
  kCannotGiveAccess,
  kNoWriteBuffer,
  kCannotWrite,
  kCannotSetAttributes,
  kCannotFlushFile,
  kNotWritable,  // subject: the output
  kOutputNotComplete,
  kCannotReadOutputIdentity,
  kConvertedByThisRun,  // subject: the output
  kCannotKeepExisting,  // subject: the output
  kCannotClose,         // subject: the output
  kCannotRename,        // subject: the output
  kCannotFlushFolder,   // subject: the output's folder
  kCannotFlushDisk,     // subject: the output's folder
  kBytesAfterLastChunk,
  // Delete errors.
  kCannotDelete,
  // Stopped.
  kStopped,
  kUnknownFault,
};

// A cause code and what its words need: the platform's Status where a failure of the system
// caused it (its reason is shown after the worded cause), a file or folder it names, a number.
struct [[nodiscard]] Cause {
  FileCause code = FileCause::kNone;
  Status status;
  std::string subject;
  std::uint64_t count = 0;

  Cause() = default;
  Cause(FileCause code_in, Status status_in = Status::Ok(), std::string subject_in = {},
        std::uint64_t count_in = 0)
      : code(code_in),
        status(std::move(status_in)),
        subject(std::move(subject_in)),
        count(count_in) {}

  bool ok() const { return code == FileCause::kNone; }
};

// The code's number, its subject and count, and the Status's message: for traces and test
// failures, never for users (texts/cause_wording.h words causes).
inline std::ostream& operator<<(std::ostream& out, const Cause& cause) {
  return out << "cause " << static_cast<int>(cause.code) << " [" << cause.subject << ' '
             << cause.count << "] " << cause.status.message();
}

struct FileReport {
  FileOutcome outcome = FileOutcome::kProcessed;
  // Why the file was not processed; kNone when it was (or is pending).
  Cause cause;

  // True for outcomes that leave a target unconverted against the user's intent.
  bool IsFailure() const {
    return outcome != FileOutcome::kProcessed && outcome != FileOutcome::kPassedOver &&
           outcome != FileOutcome::kPending && outcome != FileOutcome::kStopped;
  }
};

struct BatchCounters {
  std::int32_t processedCount = 0;
  std::int32_t authFailCount = 0;
  std::int32_t expiredCount = 0;
  std::int32_t readErrorCount = 0;
  std::int32_t writeErrorCount = 0;
  std::int32_t deleteErrorCount = 0;

  // Adds one file's outcome to its counter (outcomes without a counter change nothing).
  void Count(FileOutcome outcome);
};

}  // namespace kestrune
