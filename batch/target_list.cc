#include "batch/target_list.h"

namespace kestrune {

void TargetList::ClearTargetList() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::string>().swap(items_);
  present_ = false;
  was_cut_ = false;
}

void TargetList::ResetTargetList() {
  ClearTargetList();
  present_ = true;
}

bool TargetList::AppendTarget(std::string_view path) {
  present_ = true;
  if (full()) {
    was_cut_ = true;
    return false;
  }
  items_.emplace_back(path);
  return true;
}

}  // namespace kestrune
