// A folder is a file system's root when its parent ("..", as the kernel resolves it after any
// link) lies on another device, or is the folder itself ("/").
#include "platform/file_system_root.h"

#include <sys/stat.h>

namespace kestrune {

bool IsFileSystemRoot(const std::string& path) {
  struct stat folder {};
  if (path.empty() || ::stat(path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    return false;
  }
  const std::string parent_path = path + (path.back() == '/' ? ".." : "/..");
  struct stat parent {};
  if (::stat(parent_path.c_str(), &parent) != 0) return false;
  return folder.st_dev != parent.st_dev || folder.st_ino == parent.st_ino;
}

}  // namespace kestrune
