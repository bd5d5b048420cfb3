// WindowDisplays: the worker's four displays drawn in the main window's controls: the
// file-count box, the path box and the two bars. Each call is carried into the window's thread
// by the host and returns once it has been drawn. The lines the output writer's failures have
// always put on standard error go to `diagnostics` (may be null), from the worker's thread.
// Thread rule: called by the worker (or by the window's thread itself); the host must outlive it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "batch/worker_context.h"
#include "ui/window/window_host.h"

namespace kestrune::ui {

class WindowDisplays final : public WorkerContext {
 public:
  WindowDisplays(MainWindowHost& host, std::ostream* diagnostics)
      : host_(host), diagnostics_(diagnostics) {}

  void ShowFileCount(std::string_view text) override;
  void ShowCurrentName(std::string_view text) override;
  void SetFilePosition(int position) override;
  void SetOverallPosition(int position) override;
  void FileFinished(const std::string& path, const FileReport& report) override;

 private:
  MainWindowHost& host_;
  std::ostream* diagnostics_;
};

}  // namespace kestrune::ui
