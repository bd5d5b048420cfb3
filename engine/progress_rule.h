// ProgressRule: how a 0-100 bar follows `count` steps (the chunks of a file, the entries of
// a batch). Up to 100 steps, the bar rises by 100 / count (integer division) after each step;
// beyond, by 1 after every interval-th step, interval = ceil(count / 100), counting from
// step 0. So a bar may end short of 100 (99 for 3 steps, 51 for 101). Pure; one per walk.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrune {

class ProgressRule {
 public:
  explicit ProgressRule(std::int64_t count) {
    if (count > 100) {
      step_ = 1;
      interval_ = (count + 99) / 100;
    } else if (count > 0) {
      step_ = static_cast<int>(100 / count);
    }
  }

  // The bar's new position after step `index` (from 0), or nothing when the bar stays.
  std::optional<int> After(std::int64_t index) {
    if (index % interval_ != 0) return std::nullopt;
    position_ += step_;
    return position_;
  }

 private:
  int step_ = 0;
  std::int64_t interval_ = 1;
  int position_ = 0;
};

}  // namespace kestrune
