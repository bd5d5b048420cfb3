#include "platform/path_syntax.h"

namespace kestrune {

bool IsPathSeparatorByte(char byte) { return byte == '/'; }

char PreferredPathSeparator() { return '/'; }

std::size_t PathRootLength(std::string_view path) { return path.starts_with('/') ? 1 : 0; }

}  // namespace kestrune
