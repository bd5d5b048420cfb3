/*
 * Gives the POSIX answers to the path rules, with "/" as both separator and root.
 */
#include "platform/path_syntax.h"

#include <array>

namespace kestrune {

bool IsPathSeparatorByte(char byte) { return byte == '/'; }

char PreferredPathSeparator() { return '/'; }

// Further leading slashes are not part of the root: "//x" gives 1, leaving "/x".
std::size_t PathRootLength(std::string_view path) { return path.starts_with('/') ? 1 : 0; }

std::optional<std::string_view> WorkingFolderDrive(std::string_view path) {
  if (path.empty() || IsAbsolutePath(path)) return std::nullopt;
  return std::string_view();
}

std::span<const std::string_view> SystemTopLevelNames() {
  static constexpr std::array<std::string_view, 9> kNames = {"bin",  "boot", "dev", "etc", "lib",
                                                             "proc", "sbin", "sys", "usr"};
  // Static, because the returned span only points at the array.
  return kNames;
}

}  // namespace kestrune
