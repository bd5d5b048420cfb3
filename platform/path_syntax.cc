/*
 * Joins paths and tests them for system names by text alone, without asking the file system.
 * Separators, root lengths and drives come from the per-platform functions, so the logic here has
 * no platform branches. JoinToWorkingFolder asks WorkingFolderDrive first and leaves the ordinary
 * join to JoinPath.
 */
#include "platform/path_syntax.h"

namespace kestrune {
namespace {

char AsciiLower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

}  // namespace

bool MayBeSystemPath(std::string_view path) {
  const std::size_t root = PathRootLength(path);
  if (root == 0) return false;
  const std::string_view rest = path.substr(root);
  for (std::string_view name : SystemTopLevelNames()) {
    // A prefix match: on POSIX "/library" counts through "lib", while "/" alone leaves an empty
    // rest and matches nothing.
    if (StartsWithIgnoringAsciiCase(rest, name)) return true;
  }
  return false;
}

std::string JoinPath(std::string_view base, std::string_view tail) {
  std::string joined(base);
  if (!joined.empty() && !IsPathSeparatorByte(joined.back())) {
    joined.push_back(PreferredPathSeparator());
  }
  joined.append(tail);
  return joined;
}

std::string JoinToWorkingFolder(std::string_view working_folder, std::string_view path) {
  const std::optional<std::string_view> drive = WorkingFolderDrive(path);
  if (!drive) return std::string(path);
  // An empty path has returned above, so front() has a byte to read.
  if (IsPathSeparatorByte(path.front())) {
    // "\x": the working folder's drive or share, then the path as typed.
    std::string_view root = working_folder.substr(0, PathRootLength(working_folder));
    // The path brings its own separator: "C:\" is cut to "C:", so "\x" gives "C:\x" with one.
    if (!root.empty() && IsPathSeparatorByte(root.back())) root.remove_suffix(1);
    return std::string(root) + std::string(path);
  }
  const std::string_view rest = path.substr(drive->size());
  if (rest.empty()) return std::string(working_folder);
  return JoinPath(working_folder, rest);
}

}  // namespace kestrune
