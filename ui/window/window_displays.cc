/*
 * Passes the worker's progress to the main window's controls through the host. The lambdas capture
 * their arguments by reference, which holds only because CallOnWindowThread returns after the call
 * has run; a host that queued it and returned early would leave them dangling.
 */
#include "ui/window/window_displays.h"

#include "texts/cause_wording.h"
#include "texts/language_choice.h"

namespace kestrune::ui {

void WindowDisplays::ShowFileCount(std::string_view text) {
  host_.CallOnWindowThread([&] { host_.SetControlText(ControlId::kFileCount, text); });
}

void WindowDisplays::ShowCurrentName(std::string_view text) {
  host_.CallOnWindowThread([&] { host_.SetControlText(ControlId::kPathEdit, text); });
}

void WindowDisplays::SetFilePosition(int position) {
  host_.CallOnWindowThread([&] { host_.SetProgress(ControlId::kFileProgress, position); });
}

void WindowDisplays::SetOverallPosition(int position) {
  host_.CallOnWindowThread([&] { host_.SetProgress(ControlId::kOverallProgress, position); });
}

void WindowDisplays::FileFinished(const std::string&, const FileReport& report) {
  if (diagnostics_ == nullptr) return;
  // Empty lines mean there is nothing to report, so the stream is neither written nor flushed.
  if (const std::string lines = WriterLines(report.cause, ProcessLanguage()); !lines.empty()) {
    *diagnostics_ << lines << std::flush;
  }
}

}  // namespace kestrune::ui
