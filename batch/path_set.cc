#include "batch/path_set.h"

#include <algorithm>
#include <limits>

#include "batch/md5.h"

namespace kestrune {
namespace {

std::size_t BucketOf(std::string_view path) { return PathKeyHash(path) % kPathSetBuckets; }

}  // namespace

std::uint32_t PathKeyHash(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (char digit : text) value = std::min(value * 10 + (digit - '0'), kLargest);
    return static_cast<std::uint32_t>(value);
  }
  const auto digest = Md5Digest(text);
  return static_cast<std::uint32_t>(digest[0]) | static_cast<std::uint32_t>(digest[4]) << 8 |
         static_cast<std::uint32_t>(digest[8]) << 16 | static_cast<std::uint32_t>(digest[12]) << 24;
}

void PathSet::PathSetAdd(std::string_view path) {
  initialised_ = true;
  Chain& chain = buckets_[BucketOf(path)];
  std::erase(chain, path);
  chain.emplace_back(path);
}

int PathSet::PathSetRemove(std::string_view path) {
  if (!initialised_) return -1;
  return std::erase(buckets_[BucketOf(path)], path) > 0 ? 0 : -1;
}

int PathSet::PathSetRemoveAll() {
  if (!initialised_) return -1;
  for (Chain& chain : buckets_) Chain().swap(chain);
  initialised_ = false;
  cursor_bucket_ = 0;
  cursor_position_ = 0;
  return 0;
}

std::optional<std::string_view> PathSet::PathSetNext() {
  while (cursor_bucket_ < kPathSetBuckets) {
    const Chain& chain = buckets_[cursor_bucket_];
    if (cursor_position_ < chain.size()) {
      return chain[chain.size() - 1 - cursor_position_++];
    }
    ++cursor_bucket_;
    cursor_position_ = 0;
  }
  cursor_bucket_ = 0;
  cursor_position_ = 0;
  return std::nullopt;
}

}  // namespace kestrune
