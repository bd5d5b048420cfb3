// The single-instance guard: one running window per user session, held as a lock on a file in
// the user's runtime folder. The lock lives as long as the returned object; call from the
// start-up thread before any window exists.
#pragma once

#include <memory>
#include <string>

#include "platform/env.h"

namespace kestrune {

inline constexpr char kRuntimeFolderVariable[] = "XDG_RUNTIME_DIR";

// $XDG_RUNTIME_DIR/Kestrune.lock when that variable holds an absolute path, otherwise
// /tmp/Kestrune-<effective uid>.lock.
std::string SingleInstanceLockPath(Env& env);

// The guard for this process, or null when another instance holds it or it cannot be had;
// start-up then ends silently.
[[nodiscard]] std::unique_ptr<FileLock> AcquireSingleInstanceLock(Env& env);

}  // namespace kestrune
