#include "ui/win32/window_calls.h"

#include <algorithm>

namespace kestrune::ui {

void WindowCalls::Call(HWND window, const std::function<void()>& call) {
  Pending pending{&call};
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(&pending);
  }
  ::SendMessageW(window, kRunQueuedCallsMessage, 0, 0);
  std::unique_lock lock(mutex_);
  if (!pending.started) {
    // The window is gone, and nothing ran it: it must not stay queued once this frame goes.
    queue_.erase(std::find(queue_.begin(), queue_.end(), &pending));
    return;
  }
  // Another answer of the message may have taken it (one sent by someone else, served first),
  // and a wait inside that call may have answered this one: it is done only once it has run.
  finished_.wait(lock, [&pending] { return pending.finished; });
}

void WindowCalls::RunQueued() {
  for (;;) {
    Pending* next = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      next = queue_.front();
      queue_.pop_front();
      next->started = true;
    }
    (*next->call)();
    {
      std::lock_guard lock(mutex_);
      next->finished = true;  // its caller may return, and `next` go, from here on
    }
    finished_.notify_all();
  }
}

}  // namespace kestrune::ui
