/*
 * Cleans a typed path in a fixed order, outer blanks, then quotes, then separator, so a separator
 * just inside the quotes goes too.
 */
#include "ui/window/selection_rules.h"

#include "platform/path_syntax.h"

namespace kestrune::ui {

std::string CleanTypedPath(std::string_view typed) {
  std::size_t begin = 0;
  while (begin < typed.size() && typed[begin] == ' ') ++begin;
  std::size_t end = typed.size();
  while (end > begin &&
         (typed[end - 1] == ' ' || typed[end - 1] == '\r' || typed[end - 1] == '\n')) {
    --end;
  }
  std::string path(typed.substr(begin, end - begin));
  if (!path.empty() && path.front() == '"' && path.back() == '"') {
    // A lone quote is both front and back, and becomes an empty path.
    path = path.size() == 1 ? std::string() : path.substr(1, path.size() - 2);
  }
  // An empty path fails the size test first, so back() is not reached.
  if (path.size() > PathRootLength(path) && IsPathSeparatorByte(path.back())) path.pop_back();
  return path;
}

}  // namespace kestrune::ui
