// WindowDisplays: the worker's four displays drawn in the main window's controls: the
// file-count box, the path box and the two bars. Each call is carried into the window's thread
// by the host and returns once it has been drawn.
// Thread rule: called by the worker (or by the window's thread itself); the host must outlive it.
#pragma once

#include <string_view>

#include "batch/worker_context.h"
#include "ui/window/window_host.h"

namespace kestrune::ui {

class WindowDisplays final : public WorkerContext {
 public:
  explicit WindowDisplays(MainWindowHost& host) : host_(host) {}

  void ShowFileCount(std::string_view text) override;
  void ShowCurrentName(std::string_view text) override;
  void SetFilePosition(int position) override;
  void SetOverallPosition(int position) override;

 private:
  MainWindowHost& host_;
};

}  // namespace kestrune::ui
