#include "engine/file_outcome.h"

namespace kestrune {

void BatchCounters::Count(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::kProcessed:
      ++processedCount;
      break;
    case FileOutcome::kNotAuthorised:
      ++authFailCount;
      break;
    case FileOutcome::kExpired:
      ++expiredCount;
      break;
    case FileOutcome::kReadError:
      ++readErrorCount;
      break;
    case FileOutcome::kWriteError:
      ++writeErrorCount;
      break;
    case FileOutcome::kDeleteError:
      ++deleteErrorCount;
      break;
    case FileOutcome::kPassedOver:
    case FileOutcome::kNotProtected:
    case FileOutcome::kRefused:
    case FileOutcome::kPending:
    case FileOutcome::kStopped:
      break;
  }
}

}  // namespace kestrune
