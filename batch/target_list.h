// TargetList: the files a run works on, in the order they were added, at most 1,000,000.
// Thread rule: no lock; one thread at a time owns it (the window's thread, or the worker
// while workerBusy is 1). The list owns its entries; references into it last until the next
// ClearTargetList or ResetTargetList.
// Beside each entry the list keeps where a run reaches its folder from: an entry added by a
// folder scan names the folder it was found in (ScannedFolder: the root the scan began at and
// that folder's identity then); any other entry's root is its own folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace kestrune {

inline constexpr std::int32_t kTargetListCapacity = 1'000'000;

// A folder a scan listed: its entries' paths begin with the scan's root (the first root_length
// bytes: the folder the user named, as typed), and the folder was `identity` when it was listed.
struct ScannedFolder {
  std::size_t root_length = 0;
  FileIdentity identity;
};

class TargetList {
 public:
  // `capacity` is kTargetListCapacity in the product; tests may choose a smaller one.
  explicit TargetList(std::int32_t capacity = kTargetListCapacity) : capacity_(capacity) {}

  // Frees every entry; the list is absent until the next ResetTargetList.
  void ClearTargetList();
  // Starts a fresh, present and empty list. Every new selection begins with it.
  void ResetTargetList();
  // Adds a copy of `path` at the end. False when the list is full; the refusal is
  // remembered in was_cut(). An absent list becomes present.
  bool AppendTarget(std::string_view path);
  // Records a folder a scan is listing; the number it returns goes with its entries.
  std::int32_t AddScannedFolder(const ScannedFolder& folder);
  // AppendTarget for a file found in the scanned folder `scanned_folder`.
  bool AppendScannedTarget(std::string_view path, std::int32_t scanned_folder);
  // Records a folder a scan did not walk (it could not be read, or it is another mount): a run
  // over the list counts each as a read error.
  void AddFolderNotWalked() { ++folders_not_walked_; }

  std::int32_t count() const { return static_cast<std::int32_t>(items_.size()); }
  bool empty() const { return items_.empty(); }
  bool present() const { return present_; }
  bool full() const { return count() >= capacity_; }
  std::int32_t capacity() const { return capacity_; }
  // True when a file was refused because the list was full, since the last reset.
  bool was_cut() const { return was_cut_; }
  // The folders scans did not walk since the last reset (AddFolderNotWalked).
  std::int32_t folders_not_walked() const { return folders_not_walked_; }
  // The first entry, or null when the list is absent or empty.
  const std::string* FirstEntry() const { return items_.empty() ? nullptr : &items_.front(); }
  const std::string& operator[](std::int32_t index) const {
    return items_[static_cast<std::size_t>(index)];
  }
  // The folder a scan found the entry in, or null when no scan added it.
  const ScannedFolder* ScannedFolderOf(std::int32_t index) const {
    const std::int32_t folder = folder_of_[static_cast<std::size_t>(index)];
    return folder < 0 ? nullptr : &scanned_folders_[static_cast<std::size_t>(folder)];
  }

 private:
  static constexpr std::int32_t kNotScanned = -1;

  std::int32_t capacity_;
  std::vector<std::string> items_;
  std::vector<std::int32_t> folder_of_;  // per entry: its ScannedFolder's number, or kNotScanned
  std::vector<ScannedFolder> scanned_folders_;
  bool present_ = false;
  bool was_cut_ = false;
  std::int32_t folders_not_walked_ = 0;
};

}  // namespace kestrune
