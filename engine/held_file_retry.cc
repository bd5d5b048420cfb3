/*
 * Repeats an operation until it succeeds, fails for some other reason, or uses up its time budget,
 * which also counts the access-denied pause.
 */
#include "engine/held_file_retry.h"

#include <algorithm>

namespace kestrune {
namespace {

constexpr int kFirstHeldPauseMs = 50;
constexpr int kLongestHeldPauseMs = 500;

}  // namespace

Status RetryWhileHeld(Env& env, const std::function<Status()>& operation,
                      const std::function<void()>& before_denied_retry) {
  const std::int64_t start = env.MonotonicMilliseconds();
  int pause = kFirstHeldPauseMs;
  bool denied_retried = false;
  for (;;) {
    Status status = operation();
    if (status.IsAccessDenied() && !denied_retried) {
      denied_retried = true;
      env.SleepForMilliseconds(kAccessDeniedPauseMs);
      if (before_denied_retry) before_denied_retry();
      continue;
    }
    if (!status.IsInUse()) return status;
    const std::int64_t left = kHeldFileBudgetMs - (env.MonotonicMilliseconds() - start);
    if (left <= 0) return status;
    // With instant attempts the pauses are 50, 100, 200, 400, 500, 500 and a last one cut to 250,
    // so a final try comes at 2000 ms.
    env.SleepForMilliseconds(static_cast<int>(std::min<std::int64_t>(pause, left)));
    pause = std::min(pause * 2, kLongestHeldPauseMs);
  }
}

}  // namespace kestrune
