#include "platform/path_syntax.h"

#include <array>

namespace kestrune {
namespace {

bool IsDriveLetter(char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// Where the name that begins at `start` ends: at the next separator or the text's end.
std::size_t NameEnd(std::string_view path, std::size_t start) {
  while (start < path.size() && !IsPathSeparatorByte(path[start])) ++start;
  return start;
}

// "server\share\" at `start`: its length through the separator after the share (or to the
// end when there is none), or 0 when the server or the share is missing.
std::size_t ShareLength(std::string_view path, std::size_t start) {
  const std::size_t server_end = NameEnd(path, start);
  if (server_end == start || server_end >= path.size()) return 0;
  const std::size_t share_end = NameEnd(path, server_end + 1);
  if (share_end == server_end + 1) return 0;
  return (share_end < path.size() ? share_end + 1 : share_end) - start;
}

}  // namespace

bool IsPathSeparatorByte(char byte) { return byte == '\\' || byte == '/'; }

char PreferredPathSeparator() { return '\\'; }

std::size_t PathRootLength(std::string_view path) {
  // The long-path forms: \\?\C:\ and \\?\UNC\server\share\.
  if (path.starts_with("\\\\?\\")) {
    const std::string_view rest = path.substr(4);
    if (rest.size() >= 3 && IsDriveLetter(rest[0]) && rest[1] == ':' &&
        IsPathSeparatorByte(rest[2])) {
      return 7;
    }
    if (rest.size() > 4 && (rest.starts_with("UNC\\") || rest.starts_with("unc\\"))) {
      const std::size_t share = ShareLength(path, 8);
      return share == 0 ? 0 : 8 + share;
    }
    return 0;
  }
  if (path.size() >= 2 && IsPathSeparatorByte(path[0]) && IsPathSeparatorByte(path[1])) {
    const std::size_t share = ShareLength(path, 2);
    return share == 0 ? 0 : 2 + share;
  }
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' &&
      IsPathSeparatorByte(path[2])) {
    return 3;
  }
  return 0;
}

std::optional<std::string_view> WorkingFolderDrive(std::string_view path) {
  if (path.empty() || IsAbsolutePath(path)) return std::nullopt;
  if (path.size() >= 2 && IsPathSeparatorByte(path[0]) && IsPathSeparatorByte(path[1])) {
    return std::nullopt;
  }
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') return path.substr(0, 2);
  return std::string_view();
}

std::span<const std::string_view> SystemTopLevelNames() {
  static constexpr std::array<std::string_view, 3> kNames = {"Boot", "Windows", "bootmgr"};
  return kNames;
}

}  // namespace kestrune
