// A folder is a file system's root when its parent ("..", as the kernel resolves it after any
// link) lies on another mount (MountedIdentity's rule, the one a walk stops at), or is the
// folder itself ("/").
#include "platform/file_system_root.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/mount_identity.h"

namespace kestrune {

bool IsFileSystemRoot(const std::string& path) {
  struct stat named {};
  if (path.empty() || ::stat(path.c_str(), &named) != 0 || !S_ISDIR(named.st_mode)) return false;
  const std::string parent_path = path + (path.back() == '/' ? ".." : "/..");
  MountedIdentity folder;
  MountedIdentity parent;
  if (StatMountAt(AT_FDCWD, path.c_str(), /*follow_links=*/true, &folder) != 0 ||
      StatMountAt(AT_FDCWD, parent_path.c_str(), /*follow_links=*/true, &parent) != 0) {
    return false;
  }
  return OnAnotherMount(parent, folder) || folder.identity == parent.identity;
}

}  // namespace kestrune
