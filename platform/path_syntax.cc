#include "platform/path_syntax.h"

namespace kestrune {

std::string JoinPath(std::string_view base, std::string_view tail) {
  std::string joined(base);
  if (!joined.empty() && !IsPathSeparatorByte(joined.back())) {
    joined.push_back(PreferredPathSeparator());
  }
  joined.append(tail);
  return joined;
}

}  // namespace kestrune
