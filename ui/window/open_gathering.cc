// The gathering of opened paths: the window's own `--open` paths and those second starts hand
// over become one selection once none has come for a quiet period, as one drop of them all.
// Paths that arrive while a worker runs are let go, as a drop then is; while a modal window
// is up, they wait for it to close. A handed-over path that is not absolute is dropped with a
// line on the diagnostics stream: read against this window's working folder, it would name
// another file than the one meant where the second start was typed.
#include <ostream>

#include "platform/path_syntax.h"
#include "ui/window/main_window_logic.h"

namespace kestrune::ui {
namespace {

// `path` on one line: control characters (a line end among them) shown as '?'.
std::string OnOneLine(std::string_view path) {
  std::string shown(path);
  for (char& byte : shown) {
    if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) byte = '?';
  }
  return shown;
}

}  // namespace

void MainWindowLogic::OnOpenHandoffPoll() {
  if (settings_.open_handoff == nullptr) return;
  for (std::vector<std::string>& paths : settings_.open_handoff->TakeArrivedPaths()) {
    std::erase_if(paths,
                  [this](const std::string& path) {
                    if (IsAbsolutePath(path)) return false;
                    if (settings_.diagnostics != nullptr) {
                      *settings_.diagnostics
                          << "kestrune: a handed-over path that is not absolute was dropped: \""
                          << OnOneLine(path) << "\"" << std::endl;
                    }
                    return true;
                  });
    GatherOpenedPaths(paths);
  }
}

void MainWindowLogic::GatherOpenedPaths(const std::vector<std::string>& paths) {
  if (paths.empty() || worker_.busy()) return;
  gathered_paths_.insert(gathered_paths_.end(), paths.begin(), paths.end());
  host_.StartTimer(WindowTimer::kOpenGathering, kOpenGatheringQuietMs);
}

void MainWindowLogic::OnOpenGatheringQuiet() {
  // Inside a modal window (a run's notice, a message box, a dialog) the selection stays as
  // the event that opened it saw it: the paths wait for the window to be free.
  if (events_running_ > 0) {
    host_.StartTimer(WindowTimer::kOpenGathering, kOpenGatheringQuietMs);
    return;
  }
  host_.StopTimer(WindowTimer::kOpenGathering);
  const std::vector<std::string> paths = std::move(gathered_paths_);
  gathered_paths_.clear();
  if (!paths.empty()) OnDropFiles(paths);
}

}  // namespace kestrune::ui
