// The single-instance guard: one running window per user session. Each system keeps its own
// rule: on POSIX a lock on a file in a folder only the user can write to (never a shared
// folder such as /tmp, where another user could take the name first); on Windows the named
// mutex "Kestrune" (no namespace prefix, so it holds per logon session), owned by the caller
// from creation. Call from the start-up thread before any window exists.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/env.h"

namespace kestrune {

// Held while it lives. On Windows the mutex stays owned until the process ends, whatever
// becomes of the object.
class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
};

// The guard for this process, or null when another instance holds it or it cannot be had;
// start-up then ends silently. POSIX: in place of the runtime folder, ~/.cache/kestrune is
// made (0700) when missing and must be a folder of the user's own that no one else may write
// to.
[[nodiscard]] std::unique_ptr<SingleInstance> AcquireSingleInstance(Env& env);

#if !defined(_WIN32)
inline constexpr char kRuntimeFolderVariable[] = "XDG_RUNTIME_DIR";

// $XDG_RUNTIME_DIR/Kestrune.lock when that variable holds an absolute path naming a folder (not
// a link) of the user's own that no one else may write to, otherwise
// $HOME/.cache/kestrune/Kestrune.lock (a runtime folder that others could write to would let
// them take the lock's or the socket's name first); none when neither will do. The open
// hand-off's socket sits beside it, so both ends of the hand-off follow the same rule.
std::optional<std::string> SingleInstanceLockPath(Env& env);
#endif

}  // namespace kestrune
