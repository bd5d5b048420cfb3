// The program's message box: caption "Kestrune", the text, an OK button and no icon, owned by a
// window of the program. Modal; window's thread only.
#pragma once

#include <windows.h>

#include <string_view>

namespace kestrune::ui {

void ShowMessageBoxOk(HWND owner, std::string_view text);

}  // namespace kestrune::ui
