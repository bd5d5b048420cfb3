// Ctrl-C, Ctrl-Break and the console's close recorded by a console control handler (which the
// system runs on a thread of its own) in a lock-free atomic, under the numbers POSIX gives the
// same requests, so the command line's exit statuses stay the same.
#include "platform/stop_signals.h"

#include <windows.h>

#include <atomic>

namespace kestrune {
namespace {

constexpr int kInterruptNumber = 2;   // SIGINT
constexpr int kTerminateNumber = 15;  // SIGTERM
constexpr DWORD kCloseGraceMilliseconds = 4500;

std::atomic<int> received_request{0};
static_assert(std::atomic<int>::is_always_lock_free, "the control handler needs a lock-free flag");

BOOL WINAPI RecordStopRequest(DWORD event) {
  int number = 0;
  switch (event) {
    case CTRL_C_EVENT:
      number = kInterruptNumber;
      break;
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      number = kTerminateNumber;
      break;
    default:
      return FALSE;  // logoff and shutdown: the system's default
  }
  int none = 0;
  received_request.compare_exchange_strong(none, number, std::memory_order_relaxed);
  // The system ends a closed console's process as soon as this returns (and after about five
  // seconds at most): the run gets that time to stop and clean up. The process's own exit
  // ends this wait.
  if (event == CTRL_CLOSE_EVENT) ::Sleep(kCloseGraceMilliseconds);
  // Handled: the process goes on and the run stops itself.
  return TRUE;
}

class WindowsStopSignals final : public StopSignals {
 public:
  void Listen() override { (void)::SetConsoleCtrlHandler(RecordStopRequest, TRUE); }
  int Received() override { return received_request.load(std::memory_order_relaxed); }
};

}  // namespace

StopSignals* ProcessStopSignals() {
  static WindowsStopSignals signals;
  return &signals;
}

}  // namespace kestrune
