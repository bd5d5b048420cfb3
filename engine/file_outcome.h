// The outcome of converting one file, and the six BatchCounters a run adds outcomes to.
// Counters belong to one run and are written by one thread at a time (the one converting).
#pragma once

#include <cstdint>
#include <string>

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

struct FileReport {
  FileOutcome outcome = FileOutcome::kProcessed;
  // Why the file was not processed, with the system's reason where there is one.
  std::string cause;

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
