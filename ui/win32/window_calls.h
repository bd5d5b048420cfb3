// WindowCalls: the calls other threads of this process (the worker) have the window's thread
// run. A call waits in this queue, inside the process; the message sent to the window
// (kRunQueuedCallsMessage, both parameters 0) only says that calls wait, and carries no pointer,
// so the same message sent by another program runs nothing but what this process queued.
// Call from any thread but the window's; RunQueued on the window's thread only. The object
// must outlive every Call.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace kestrune::ui {

// A private message of the window: run the calls queued in its WindowCalls.
inline constexpr UINT kRunQueuedCallsMessage = WM_APP + 1;

class WindowCalls {
 public:
  // Runs `call` on the thread of `window` (which answers kRunQueuedCallsMessage with
  // RunQueued) and returns once it has run; returns at once, running nothing, when the window
  // is gone.
  void Call(HWND window, const std::function<void()>& call);
  // Runs every queued call, oldest first.
  void RunQueued();

 private:
  // A call waiting, on its caller's stack.
  struct Pending {
    const std::function<void()>* call;
    bool started = false;
    bool finished = false;
  };

  std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<Pending*> queue_;
};

}  // namespace kestrune::ui
