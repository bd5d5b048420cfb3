#include "batch/batch_worker.h"

#include <utility>

#include "batch/folder_expansion.h"

namespace kestrune {

Status BatchWorker::StartWorker(WorkerContext& context, BatchSettings settings) {
  CloseWorkerThread();
  settings_ = std::move(settings);
  workerBusy.store(1, std::memory_order_release);
  Status status = env_.StartThread([this, &context] { WorkerMain(context); }, &workerThread);
  if (!status.ok()) {
    workerThread.reset();
    workerBusy.store(0, std::memory_order_release);
  }
  return status;
}

void BatchWorker::WorkerMain(WorkerContext& context) {
  if (!scanRoot_.empty()) {
    ScanFolder(env_, scanRoot_, target_list_, context);
  } else {
    RunBatch(env_, target_list_, counters_, settings_, context);
    target_list_.ClearTargetList();
  }
  workerBusy.store(0, std::memory_order_release);
}

void BatchWorker::CloseWorkerThread() {
  if (!workerThread) return;
  workerThread->Join();
  workerThread.reset();
}

void BatchWorker::WaitForWorker() { CloseWorkerThread(); }

}  // namespace kestrune
