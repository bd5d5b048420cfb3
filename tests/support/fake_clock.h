// FakeClock: a monotonic clock that moves only when it is read (by a step the test picks) or
// slept on (sleeps return at once and move it by the time asked), so code that waits or
// throttles on time runs in no time and the same way on every machine.
// Thread rule: calls are safe from any thread.
#pragma once

#include <cstdint>
#include <mutex>

namespace kestrune {

class FakeClock {
 public:
  // Every reading first moves the clock `step_ms` (0: only sleeps move it).
  explicit FakeClock(std::int64_t step_ms = 0) : step_ms_(step_ms) {}

  std::int64_t ReadMilliseconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ms_ += step_ms_;
    return now_ms_;
  }
  void Sleep(int milliseconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    now_ms_ += milliseconds;
    slept_ms_ += milliseconds;
  }
  // The time asked of Sleep in all.
  std::int64_t slept_ms() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slept_ms_;
  }

 private:
  const std::int64_t step_ms_;
  mutable std::mutex mutex_;
  std::int64_t now_ms_ = 0;
  std::int64_t slept_ms_ = 0;
};

}  // namespace kestrune
