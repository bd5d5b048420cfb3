/*
 * Models a disk as numbered contents plus two maps from path to number, one live and one durable.
 * Changes touch the live side, syncs copy live to durable, and AfterCrash builds the surviving
 * files from the durable contents. A number is an index into files_, which never shrinks, so
 * numbers stay valid after a rename or removal. BeginChange only counts and permits; the caller
 * must ask it first and then report the change itself.
 */
#include "tests/support/unsynced_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/path_syntax.h"

namespace kestrune {

UnsyncedData::UnsyncedData(const std::string& root) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    files_.push_back({bytes, bytes});
    const int file = static_cast<int>(files_.size()) - 1;
    live_names_[Normal(entry.path().string())] = file;
    durable_names_[Normal(entry.path().string())] = file;
  }
}

// Gives different spellings of a path one map key: "/tmp/a/./b/" becomes "/tmp/a/b". The loop
// stops at the root, so "/" stays "/". Symbolic links are not resolved.
std::string UnsyncedData::Normal(const std::string& path) {
  std::string normal = std::filesystem::absolute(path).lexically_normal().string();
  while (normal.size() > std::max<std::size_t>(PathRootLength(normal), 1) &&
         IsPathSeparatorByte(normal.back())) {
    normal.pop_back();
  }
  return normal;
}

std::string UnsyncedData::FolderOf(const std::string& normal_path) {
  return std::filesystem::path(normal_path).parent_path().string();
}

void UnsyncedData::StopAfter(int changes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counted from now: with 5 changes made, StopAfter(2) stores 7, so two more pass and the next is
  // refused.
  stop_after_ = changes_ + changes;
}

bool UnsyncedData::BeginChange() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stop_after_ >= 0 && changes_ >= stop_after_) return false;
  ++changes_;
  return true;
}

int UnsyncedData::changes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return changes_;
}

int UnsyncedData::Created(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.push_back({});
  const int file = static_cast<int>(files_.size()) - 1;
  // Creating over an existing path takes a new number, so the durable name still leads to the old
  // contents until its folder is synced.
  live_names_[Normal(path)] = file;
  return file;
}

void UnsyncedData::Appended(int file, const std::uint8_t* bytes, std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[file].live.insert(files_[file].live.end(), bytes, bytes + size);
}

void UnsyncedData::Synced(int file) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[file].durable = files_[file].live;
}

void UnsyncedData::Renamed(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = live_names_.find(Normal(from));
  if (it == live_names_.end()) return;  // outside the root
  const int file = it->second;
  live_names_.erase(it);
  // Replaces any live file at `to`; the durable names keep the old picture until a sync.
  live_names_[Normal(to)] = file;
}

void UnsyncedData::Linked(const std::string& existing, const std::string& new_name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = live_names_.find(Normal(existing)); it != live_names_.end()) {
    // Both names share one number, so appends and syncs of the file count for both.
    live_names_[Normal(new_name)] = it->second;
  }
}

void UnsyncedData::Removed(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  live_names_.erase(Normal(path));
}

void UnsyncedData::FolderSynced(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string normal = Normal(folder);
  // Dropping the folder's old names first makes removals and renames away durable too. Only direct
  // children count: after moving a/x to b/x, syncing b alone leaves both names durable.
  std::erase_if(durable_names_, [&](const auto& entry) { return FolderOf(entry.first) == normal; });
  for (const auto& [path, file] : live_names_) {
    if (FolderOf(path) == normal) durable_names_[path] = file;
  }
}

void UnsyncedData::FileSystemSynced() {
  std::lock_guard<std::mutex> lock(mutex_);
  durable_names_ = live_names_;
  for (Contents& contents : files_) contents.durable = contents.live;
}

std::map<std::string, UnsyncedData::Bytes> UnsyncedData::AfterCrash(Crash crash) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<std::string, Bytes> image;
  const auto& names = crash == Crash::kNamesKept ? live_names_ : durable_names_;
  // Contents are the durable ones in either mode, so a file whose name survived but which was
  // never synced comes back empty.
  for (const auto& [path, file] : names) image[path] = files_[file].durable;
  return image;
}

}  // namespace kestrune
