/*
 * Sorts a listed name into folder, link or regular file by its attribute bits, consulting the tag
 * only for reparse points.
 */
#include "platform/windows/reparse_point.h"

#include <windows.h>

namespace kestrune {

bool IsMountReparseTag(std::uint32_t reparse_tag) {
  return reparse_tag == static_cast<std::uint32_t>(IO_REPARSE_TAG_MOUNT_POINT) ||
         IsReparseTagNameSurrogate(reparse_tag);
}

FileInfo::Kind ListedKind(std::uint32_t attributes, std::uint32_t reparse_tag) {
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // A symbolic link to a file has a surrogate tag but no directory bit, so it is kLink.
    return folder && IsMountReparseTag(reparse_tag) ? FileInfo::Kind::kFolder
                                                    : FileInfo::Kind::kLink;
  }
  return folder ? FileInfo::Kind::kFolder : FileInfo::Kind::kRegular;
}

}  // namespace kestrune
