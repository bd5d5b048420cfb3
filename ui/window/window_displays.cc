#include "ui/window/window_displays.h"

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

}  // namespace kestrune::ui
