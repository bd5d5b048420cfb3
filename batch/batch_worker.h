// BatchWorker: the one worker thread and what it hands over: the TargetList, scanRoot and the
// BatchCounters. The worker either scans scanRoot into the list (scanRoot not empty) or runs
// the batch over the list and clears it. Thread rule: the window's thread (or the command
// line's main thread) calls every member; while busy() is true the worker owns the list,
// scanRoot and the counters, and the caller must not touch them. workerBusy is stored with
// release by the worker's last step and read with acquire, so once busy() reads false
// everything the worker wrote is visible. The Env must outlive the BatchWorker.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "batch/batch_run.h"
#include "batch/target_list.h"
#include "batch/worker_context.h"
#include "engine/file_outcome.h"
#include "platform/env.h"

namespace kestrune {

class BatchWorker {
 public:
  // `capacity` of the list: kTargetListCapacity in the product.
  explicit BatchWorker(Env& env, std::int32_t capacity = kTargetListCapacity)
      : env_(env), target_list_(capacity) {}
  BatchWorker(const BatchWorker&) = delete;
  BatchWorker& operator=(const BatchWorker&) = delete;
  // Waits for a running worker.
  ~BatchWorker() { WaitForWorker(); }

  TargetList& target_list() { return target_list_; }
  std::string& scanRoot() { return scanRoot_; }
  const BatchCounters& counters() const { return counters_; }

  // Raises workerBusy, then starts WorkerMain on a new thread and returns at once. The
  // context and what the settings point to must outlive the worker. When no thread can be
  // made, workerBusy drops again and the failure is returned; nothing was touched.
  [[nodiscard]] Status StartWorker(WorkerContext& context, BatchSettings settings);
  // workerBusy: true from StartWorker until the worker's last step.
  bool busy() const { return workerBusy.load(std::memory_order_acquire) == 1; }
  // Once busy() reads false: ends the finished thread and empties its slot.
  void CloseWorkerThread();
  // Blocks until the worker has ended (it must not need the calling thread to get there),
  // then closes its thread. Returns at once when none runs.
  void WaitForWorker();

 private:
  void WorkerMain(WorkerContext& context);

  Env& env_;
  TargetList target_list_;
  std::string scanRoot_;
  BatchCounters counters_;
  BatchSettings settings_;
  std::atomic<int> workerBusy{0};
  std::unique_ptr<Thread> workerThread;
};

}  // namespace kestrune
