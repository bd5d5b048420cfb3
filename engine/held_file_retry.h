// RetryWhileHeld: the last steps of a conversion (its output's final rename, its source's
// delete) waiting out a moment's hold on the file by another program: a virus scanner, the
// search indexer or a sync client opens a new or changed file briefly. Waits through the
// Env's sleep and clock, so a test's fake clock runs it without real time.
// Thread rule: safe from any thread; the operation runs on the calling thread.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/env.h"

namespace kestrune {

// How long a file held by another program is waited for, in all.
inline constexpr std::int64_t kHeldFileBudgetMs = 2000;
// The pause before the one more try an "access denied" answer gets.
inline constexpr int kAccessDeniedPauseMs = 100;

// Runs `operation` and returns its last outcome. Refused because another program holds the
// file (Status::IsInUse), it is tried again after pauses that grow, until kHeldFileBudgetMs
// has passed; refused as access denied, it is tried once more after kAccessDeniedPauseMs
// (that answer has permanent causes too), with `before_denied_retry` run first when given.
// Any other failure is returned at once.
[[nodiscard]] Status RetryWhileHeld(Env& env, const std::function<Status()>& operation,
                                    const std::function<void()>& before_denied_retry = {});

}  // namespace kestrune
