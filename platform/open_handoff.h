// The open hand-off: a second start of the window program given `--open PATH...` passes its
// paths to the window already running for the same user, which takes them as its selection.
// This unit owns the transport only. POSIX: a local stream socket beside the single-instance
// lock, mode 0600, made by the process holding the lock; a peer of another user is refused by
// its credentials, and the sender checks the listener's the same way. Windows: a named pipe
// named after the user's SID and session, whose security admits the user alone, and only from a
// program at the window's integrity level or above; the sender checks that the pipe's server
// runs as the same user before it sends.
// A message is the paths in UTF-8, each ended by a NUL; the end of the stream ends it. Only
// paths ever cross, never a password, and only absolute ones: the sender joins a relative path
// to its own working folder first (AbsoluteOpenPaths), and the window drops any other.
// Thread rule: a listener lives on one thread (the window's); sending blocks its caller.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace kestrune {

// The most bytes one message may hold; a longer one is dropped whole.
inline constexpr std::size_t kMaxOpenHandoffBytes = 1 << 20;

// A message's bytes for `paths` (each must hold no NUL).
std::string EncodeOpenHandoff(const std::vector<std::string>& paths);
// The paths of a whole message; nothing when it does not end with a NUL or is over the cap.
std::optional<std::vector<std::string>> DecodeOpenHandoff(std::string_view message);

class OpenHandoffListener {
 public:
  virtual ~OpenHandoffListener() = default;
  // Never blocks: accepts the senders waiting now, reads what they have sent, and returns the
  // messages completed since the last call, oldest first (an empty list for an empty message).
  virtual std::vector<std::vector<std::string>> TakeArrivedPaths() = 0;
};

// Starts listening; call only while holding the single-instance guard (POSIX: a socket file
// left by a crashed instance is replaced), and before other threads start (POSIX: the process's
// file mask is narrowed for a moment). Null when the hand-off cannot be offered; the window then
// works without it. The socket or pipe goes with the listener.
[[nodiscard]] std::unique_ptr<OpenHandoffListener> ListenForOpenHandoff(Env& env);

// How long a sender looks for a listener: a second start may come before the first window
// listens.
struct OpenHandoffRetry {
  int attempts = 50;
  int interval_ms = 100;
};

// `paths` as a second start hands them over: each relative one joined, as text, to the working
// folder the sender reads it against (JoinToWorkingFolder, path_syntax.h), the others as they
// are. Fails, naming the cause, when such a working folder cannot be read: the caller then
// sends nothing, never a path joined to a guess.
[[nodiscard]] Status AbsoluteOpenPaths(Env& env, const std::vector<std::string>& paths,
                                       std::vector<std::string>* absolute);

// Sends `paths` (made absolute by AbsoluteOpenPaths) to the listening window of this user,
// trying again while there is none. True once the whole message has been handed over.
bool SendOpenHandoff(Env& env, const std::vector<std::string>& paths, OpenHandoffRetry retry = {});

#if defined(_WIN32)
// The pipe's name for this process's user and session; empty when the user cannot be read.
std::wstring OpenHandoffPipeName();
// The pipe's security descriptor as SDDL for the user `user_sid` and the listener's integrity
// level `integrity_sid` (S-1-16-N): owned by the user, a protected DACL allowing the user alone,
// and a mandatory label at that level that refuses writing to a client below it (no write up),
// so a program at a lower level cannot hand the window paths.
std::wstring OpenHandoffPipeSecurity(std::wstring_view user_sid, std::wstring_view integrity_sid);
#else
// The socket's path: beside the single-instance lock. None when there is no lock folder.
std::optional<std::string> OpenHandoffSocketPath(Env& env);
// The listener's check of a connected peer (the seam the tests use): whether the process at the
// other end of `socket` runs as this process's effective user.
bool PeerIsOwnUser(int socket);
#endif

}  // namespace kestrune
