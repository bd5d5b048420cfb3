// ModalWatch: looks at this thread's top-level windows at a steady interval while it lives,
// also while a modal window of the thread runs, from a thread timer that every modal loop
// dispatches (dialog boxes, message boxes). For the programs that drive the window from inside
// its process and must meet the modal windows it opens: the window tests answer them, the
// screenshot renderer saves and closes them. A look may open or close windows (and run a modal
// loop, in which the watch looks again). What the look uses must outlive the watch. Window's
// thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

namespace kestrune::ui {

class ModalWatch {
 public:
  // Calls `look` with this thread's top-level windows every `interval_ms` milliseconds.
  using Look = std::function<void(const std::vector<HWND>& windows)>;
  ModalWatch(UINT interval_ms, Look look);
  ~ModalWatch();
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD);

  Look look_;
  UINT_PTR timer_ = 0;
};

}  // namespace kestrune::ui
