// The common controls (comctl32): the date picker, the progress bars and window subclassing.
// comctl32 is no Known DLL, so it is loaded from System32 at run time (never imported, never
// taken from the program's folder). MainWindow calls InitWindowControls before it makes its
// dialog.
// Functions of the window's thread.
#pragma once

#include <windows.h>

#include <commctrl.h>

namespace kestrune::ui {

// Registers the date picker's and the progress bar's classes; false when comctl32 is missing.
bool InitWindowControls();

// SetWindowSubclass, RemoveWindowSubclass and DefSubclassProc through the loaded comctl32.
bool SubclassWindow(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
void RemoveSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
LRESULT DefaultSubclassProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace kestrune::ui
