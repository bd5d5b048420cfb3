// The application icon (resource 128) on a window's title bar and task bar entry.
// Window's thread only.
#pragma once

#include <windows.h>

namespace kestrune::ui {

// Sets the window's big and small icons from the application icon, each at the system's size.
void SetApplicationIcons(HWND window);

}  // namespace kestrune::ui
