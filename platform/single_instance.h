// The single-instance guard: one running window per user session, held as a lock on a file in a
// folder only the user can write to (never a shared folder such as /tmp, where another user
// could take the name first). The lock lives as long as the returned object; call from the
// start-up thread before any window exists. POSIX only (Windows has a named mutex instead).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/env.h"

namespace kestrune {

inline constexpr char kRuntimeFolderVariable[] = "XDG_RUNTIME_DIR";

// $XDG_RUNTIME_DIR/Kestrune.lock when that variable holds an absolute path, otherwise
// $HOME/.cache/kestrune/Kestrune.lock; none when neither variable holds one.
std::optional<std::string> SingleInstanceLockPath(Env& env);

// The guard for this process, or null when another instance holds it or it cannot be had;
// start-up then ends silently. Without a runtime folder, ~/.cache/kestrune is made (0700) when
// missing and must be a folder of the user's own that no one else may write to.
[[nodiscard]] std::unique_ptr<FileLock> AcquireSingleInstanceLock(Env& env);

}  // namespace kestrune
