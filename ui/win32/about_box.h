// The About box, dialog 100: the icon, the maker's line and the contact line, black with
// coloured texts, centred over its owner. Window's thread only.
#pragma once

#include <windows.h>

namespace kestrune::ui {

// Runs the About box modally over `owner` until its OK button or Esc closes it.
void RunAboutBox(HWND owner);

}  // namespace kestrune::ui
