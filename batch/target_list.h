// TargetList: the files a run works on, in the order they were added, at most 1,000,000.
// Thread rule: no lock; one thread at a time owns it (the window's thread, or the worker
// while workerBusy is 1). The list owns its entries; references into it last until the next
// ClearTargetList or ResetTargetList.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

inline constexpr std::int32_t kTargetListCapacity = 1'000'000;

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

  std::int32_t count() const { return static_cast<std::int32_t>(items_.size()); }
  bool empty() const { return items_.empty(); }
  bool present() const { return present_; }
  bool full() const { return count() >= capacity_; }
  std::int32_t capacity() const { return capacity_; }
  // True when a file was refused because the list was full, since the last reset.
  bool was_cut() const { return was_cut_; }
  // The first entry, or null when the list is absent or empty.
  const std::string* FirstEntry() const { return items_.empty() ? nullptr : &items_.front(); }
  const std::string& operator[](std::int32_t index) const {
    return items_[static_cast<std::size_t>(index)];
  }

 private:
  std::int32_t capacity_;
  std::vector<std::string> items_;
  bool present_ = false;
  bool was_cut_ = false;
};

}  // namespace kestrune
