/*
 * Keeps items_ and folder_of_ the same length, so one index serves both. AddScannedFolder must
 * come before the appends that use its number.
 */
#include "batch/target_list.h"

namespace kestrune {

void TargetList::ClearTargetList() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::string>().swap(items_);
  std::vector<std::int32_t>().swap(folder_of_);
  std::vector<ScannedFolder>().swap(scanned_folders_);
  present_ = false;
  was_cut_ = false;
  folders_not_walked_ = 0;
}

void TargetList::ResetTargetList() {
  ClearTargetList();
  present_ = true;
}

bool TargetList::AppendTarget(std::string_view path) {
  return AppendScannedTarget(path, kNotScanned);
}

std::int32_t TargetList::AddScannedFolder(const ScannedFolder& folder) {
  scanned_folders_.push_back(folder);
  return static_cast<std::int32_t>(scanned_folders_.size() - 1);
}

// The list becomes present even when the entry is refused. At capacity 2, a third call sets
// was_cut_, returns false and leaves both vectors at 2 entries.
bool TargetList::AppendScannedTarget(std::string_view path, std::int32_t scanned_folder) {
  present_ = true;
  if (full()) {
    was_cut_ = true;
    return false;
  }
  items_.emplace_back(path);
  folder_of_.push_back(scanned_folder);
  return true;
}

}  // namespace kestrune
