// PathSet: a chained hash set of paths through which the names picked in a file dialog are
// made unique before they enter the TargetList. 1,000 buckets chosen by PathKeyHash; keys
// compare as exact bytes; a pass yields the buckets in ascending order and, within one, the
// newest entry first. Thread rule: used by one thread (the window's); no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

inline constexpr std::size_t kPathSetBuckets = 1000;

// A text of ASCII digits only (the empty text too) hashes to its decimal value, clamped at
// 2,147,483,647; any other text to the number whose bytes, lowest first, are bytes 0, 4, 8
// and 12 of its MD5 digest.
std::uint32_t PathKeyHash(std::string_view text);

class PathSet {
 public:
  // Inserts `path`, replacing an equal entry (the new one becomes its bucket's newest).
  void PathSetAdd(std::string_view path);
  // Removes the entry equal to `path`: 0 when removed, -1 when the set is not initialised or
  // holds no such entry.
  int PathSetRemove(std::string_view path);
  // Removes every entry and marks the set not initialised: 0, or -1 when it was not.
  int PathSetRemoveAll();
  // The next entry of the current pass, or nothing when the pass is over (the next call
  // starts a new pass).
  std::optional<std::string_view> PathSetNext();

  bool initialised() const { return initialised_; }

 private:
  // Each chain holds its oldest entry first; the pass reads it from the back.
  using Chain = std::vector<std::string>;

  std::array<Chain, kPathSetBuckets> buckets_;
  bool initialised_ = false;
  std::size_t cursor_bucket_ = 0;
  std::size_t cursor_position_ = 0;
};

}  // namespace kestrune
