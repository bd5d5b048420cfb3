// Which reparse points a folder walk takes for another mount, from a name's attributes and
// reparse tag: a volume mount point or a name surrogate (a junction, a symbolic link: a name for
// another place) is a folder the walk names and does not enter; any other reparse point (a cloud
// file's placeholder, a deduplicated file) is no folder to enter and no target, as before.
// Stateless; safe from any thread.
#pragma once

#include <cstdint>

#include "platform/env.h"

namespace kestrune {

// True for IO_REPARSE_TAG_MOUNT_POINT (junctions and volume mount points) and every tag with the
// name surrogate bit (IsReparseTagNameSurrogate: symbolic links among them).
bool IsMountReparseTag(std::uint32_t reparse_tag);

// The kind a folder listing gives a name with these FILE_ATTRIBUTE_* bits and, when
// FILE_ATTRIBUTE_REPARSE_POINT is among them, this reparse tag (WIN32_FIND_DATAW's
// dwReserved0): a folder that is another mount is kFolder, which Folder::OpenSubfolder refuses
// as kMountPoint; any other reparse point is kLink.
FileInfo::Kind ListedKind(std::uint32_t attributes, std::uint32_t reparse_tag);

}  // namespace kestrune
