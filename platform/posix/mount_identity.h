// MountedIdentity: which file or folder something is and the mount it is reached through, so
// that a walk never leaves the mount it began on and a mount point is told from any other folder
// (posix_env.cc's folders, file_system_root.cc: one rule for both). Besides the device, Linux's
// statx gives the mount's id, which also tells a bind mount of a folder of the same file system
// and a btrfs subvolume; where the kernel does not give it, the device alone decides.
// Safe from any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/env.h"

namespace kestrune {

struct MountedIdentity {
  FileIdentity identity;                  // st_dev and st_ino
  std::optional<std::uint64_t> mount_id;  // none where the kernel does not give it
};

// What `name` names in the folder open as `folder_fd` (AT_FDCWD: a path; an empty name: the
// file open as `folder_fd` itself), following a final symbolic link when `follow_links`.
// Returns 0, or the error number of the failed call.
int StatMountAt(int folder_fd, const char* name, bool follow_links, MountedIdentity* mounted);

// True when `inner` lies on another mount than `outer`: another device, or another mount id
// where both have one.
bool OnAnotherMount(const MountedIdentity& outer, const MountedIdentity& inner);

}  // namespace kestrune
