// WorkerBridge: the worker's display calls, carried into the window's thread. A call from
// the worker is queued, the window's thread is woken to run it, and the worker blocks until
// it has run. A wait on the window's thread (WaitWhile) keeps running queued calls, so the
// window can wait for the worker without either side stopping the other. A call made on the
// window's thread itself runs at once.
// Thread rule: Call from any thread; WaitWhile and RunQueuedCalls on the window's thread.
// The bridge must outlive every worker that calls it.
#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kestrune::ui {

class WorkerBridge : public QObject {
  Q_OBJECT

 public:
  // Made on the window's thread, which it serves.
  WorkerBridge();

  // Runs `call` on the window's thread and returns when it has run.
  void Call(const std::function<void()>& call);
  // Runs every queued call, then waits (serving calls as they come) while `busy()` holds,
  // looking again at least every `poll_ms` milliseconds.
  void WaitWhile(const std::function<bool()>& busy, int poll_ms);
  // Runs every call queued so far.
  Q_INVOKABLE void RunQueuedCalls();

 private:
  struct QueuedCall {
    const std::function<void()>* call;
    bool done = false;
  };

  std::thread::id window_thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<QueuedCall*> queue_;  // guarded by mutex_
};

}  // namespace kestrune::ui
