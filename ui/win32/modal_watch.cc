#include "ui/win32/modal_watch.h"

#include <map>
#include <utility>

namespace kestrune::ui {
namespace {

// The watches of this thread by their timers (a thread timer's callback is told only its id).
thread_local std::map<UINT_PTR, ModalWatch*> watches;

BOOL CALLBACK Collect(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

}  // namespace

ModalWatch::ModalWatch(UINT interval_ms, Look look) : look_(std::move(look)) {
  timer_ = ::SetTimer(nullptr, 0, interval_ms, &ModalWatch::Tick);
  if (timer_ != 0) watches[timer_] = this;
}

ModalWatch::~ModalWatch() {
  if (timer_ == 0) return;
  ::KillTimer(nullptr, timer_);
  watches.erase(timer_);
}

void CALLBACK ModalWatch::Tick(HWND, UINT, UINT_PTR timer, DWORD) {
  const auto it = watches.find(timer);
  if (it == watches.end()) return;
  std::vector<HWND> windows;
  ::EnumThreadWindows(::GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&windows));
  it->second->look_(windows);
}

}  // namespace kestrune::ui
