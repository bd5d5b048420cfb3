#include "ui/window/selection_rules.h"

#include "engine/psw_format.h"
#include "platform/path_syntax.h"

namespace kestrune::ui {

SelectionCounts CountSelection(const TargetList& targets) {
  SelectionCounts counts;
  for (std::int32_t i = 0; i < targets.count(); ++i) {
    const std::string& entry = targets[i];
    if (IsProtectedPath(entry)) {
      ++counts.protected_count;
    } else {
      ++counts.plain_count;
      if (!counts.system_file && MayBeSystemPath(entry)) counts.system_file = true;
    }
  }
  return counts;
}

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
    path = path.size() == 1 ? std::string() : path.substr(1, path.size() - 2);
  }
  if (path.size() > PathRootLength(path) && IsPathSeparatorByte(path.back())) path.pop_back();
  return path;
}

}  // namespace kestrune::ui
