#include "ui/qt/worker_bridge.h"

#include <QMetaObject>
#include <chrono>

namespace kestrune::ui {

WorkerBridge::WorkerBridge() : window_thread_(std::this_thread::get_id()) {}

void WorkerBridge::Call(const std::function<void()>& call) {
  if (std::this_thread::get_id() == window_thread_) {
    call();
    return;
  }
  QueuedCall queued{&call};
  std::unique_lock lock(mutex_);
  queue_.push_back(&queued);
  changed_.notify_all();
  lock.unlock();
  // Wakes the window's event loop; a wait in WaitWhile is woken by the condition instead.
  // The wake-up carries nothing: what the call needs goes through mutex_ alone.
  QMetaObject::invokeMethod(this, "RunQueuedCalls", Qt::QueuedConnection);
  lock.lock();
  changed_.wait(lock, [&] { return queued.done; });
}

void WorkerBridge::RunQueuedCalls() {
  std::unique_lock lock(mutex_);
  while (!queue_.empty()) {
    QueuedCall* queued = queue_.front();
    queue_.pop_front();
    lock.unlock();
    (*queued->call)();
    lock.lock();
    queued->done = true;
    changed_.notify_all();
  }
}

void WorkerBridge::WaitWhile(const std::function<bool()>& busy, int poll_ms) {
  for (;;) {
    RunQueuedCalls();
    if (!busy()) return;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(poll_ms), [&] { return !queue_.empty(); });
  }
}

}  // namespace kestrune::ui
