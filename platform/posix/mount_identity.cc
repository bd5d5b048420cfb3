/*
 * Takes the device and inode from fstatat, whose failure fails the call, and the mount id from
 * statx, whose failure is tolerated.
 */
#include "platform/posix/mount_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace kestrune {

int StatMountAt(int folder_fd, const char* name, bool follow_links, MountedIdentity* mounted) {
  // Without AT_EMPTY_PATH an empty name would fail with ENOENT.
  const int flags = (follow_links ? 0 : AT_SYMLINK_NOFOLLOW) | (*name == '\0' ? AT_EMPTY_PATH : 0);
  struct stat st;
  if (::fstatat(folder_fd, name, &st, flags) != 0) return errno;
  mounted->identity = {st.st_dev, st.st_ino};
  // Cleared first, so a reused object keeps no earlier id when statx gives none.
  mounted->mount_id.reset();
#ifdef STATX_MNT_ID
  // A kernel before 5.8 leaves STATX_MNT_ID out of the mask; one without statx fails the call.
  struct statx extended;
  if (::statx(folder_fd, name, flags, STATX_MNT_ID, &extended) == 0 &&
      (extended.stx_mask & STATX_MNT_ID) != 0) {
    mounted->mount_id = extended.stx_mnt_id;
  }
#endif
  return 0;
}

bool OnAnotherMount(const MountedIdentity& outer, const MountedIdentity& inner) {
  if (outer.identity.device != inner.identity.device) return true;
  return outer.mount_id && inner.mount_id && *outer.mount_id != *inner.mount_id;
}

}  // namespace kestrune
