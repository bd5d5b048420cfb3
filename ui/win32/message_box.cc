/*
 * Shows UTF-8 text in a modal OK box, converting it to UTF-16 first.
 */
#include "ui/win32/message_box.h"

#include "ui/win32/window_text.h"

namespace kestrune::ui {

void ShowMessageBoxOk(HWND owner, std::string_view text) {
  ::MessageBoxW(owner, WideForDisplay(text).c_str(), L"Kestrune", MB_OK);
}

}  // namespace kestrune::ui
