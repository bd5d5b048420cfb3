// WindowWorkerContext: the worker's four displays drawn in the main window's controls: the
// file-count box, the path box and the two bars. Each call is carried into the window's
// thread by the WorkerBridge and returns once it has been drawn.
// Thread rule: called by the worker (or by the window's thread itself); the controls and the
// bridge must outlive it.
#pragma once

#include <iosfwd>
#include <string>

#include "batch/worker_context.h"
#include "ui/worker_bridge.h"

class QLineEdit;
class QProgressBar;

namespace kestrune::ui {

class WindowWorkerContext final : public WorkerContext {
 public:
  WindowWorkerContext(WorkerBridge& bridge, QLineEdit& file_count_box, QLineEdit& path_edit,
                      QProgressBar& file_progress, QProgressBar& overall_progress)
      : bridge_(bridge),
        fileCountBox_(file_count_box),
        pathEdit_(path_edit),
        fileProgress_(file_progress),
        overallProgress_(overall_progress) {}

  void ShowFileCount(std::string_view text) override;
  void ShowCurrentName(std::string_view text) override;
  void SetFilePosition(int position) override;
  void SetOverallPosition(int position) override;

 private:
  WorkerBridge& bridge_;
  QLineEdit& fileCountBox_;
  QLineEdit& pathEdit_;
  QProgressBar& fileProgress_;
  QProgressBar& overallProgress_;
};

}  // namespace kestrune::ui
