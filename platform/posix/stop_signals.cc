// SIGINT and SIGTERM recorded in a lock-free atomic by a handler that does nothing else.
#include "platform/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace kestrune {
namespace {

std::atomic<int> received_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void RecordStopSignal(int signal_number) {
  int none = 0;
  received_signal.compare_exchange_strong(none, signal_number, std::memory_order_relaxed);
}

class PosixStopSignals final : public StopSignals {
 public:
  void Listen() override {
    struct sigaction action {};
    action.sa_handler = RecordStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: a write to the terminal or a file is never cut short by the signal.
    action.sa_flags = SA_RESTART;
    (void)sigaction(SIGINT, &action, nullptr);
    (void)sigaction(SIGTERM, &action, nullptr);
  }
  int Received() override { return received_signal.load(std::memory_order_relaxed); }
};

}  // namespace

StopSignals* ProcessStopSignals() {
  static PosixStopSignals signals;
  return &signals;
}

}  // namespace kestrune
