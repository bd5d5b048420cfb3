// IsFileSystemRoot: whether a path names the root of a whole file system, which no run takes as
// a folder to convert: "/" and every mount point on POSIX; a drive's root ("C:\"), a share's
// root ("\\server\share\") or a volume mounted in a folder on Windows. Links and junctions are
// followed, so a link to a root counts as the root. One definition per system (posix/,
// windows/); it asks the real file system. Safe from any thread.
#pragma once

#include <string>

namespace kestrune {

// False for an empty path, a path that names nothing, and anything but a folder.
bool IsFileSystemRoot(const std::string& path);

}  // namespace kestrune
