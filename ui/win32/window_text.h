// UTF-8 texts (the window logic's) on Win32 windows and controls, whose texts are UTF-16.
// Window's thread only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kestrune::ui {

// `utf8` as UTF-16 for the system; bytes that are not UTF-8 show as U+FFFD.
std::wstring WideForDisplay(std::string_view utf8);
std::string WindowTextUtf8(HWND window);
void SetWindowTextUtf8(HWND window, std::string_view utf8);
// The text as it stands, UTF-16; for comparisons that must not lose a character.
std::wstring WindowTextWide(HWND window);

}  // namespace kestrune::ui
