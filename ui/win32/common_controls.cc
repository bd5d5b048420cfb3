/*
 * Calls comctl32 through pointers looked up by name, so the program does not link against it. Each
 * wrapper does its lookup on its first call and keeps the result, even a null one, for the life of
 * the process.
 */
#include "ui/win32/common_controls.h"

#include "platform/windows/system_library.h"

namespace kestrune::ui {
namespace {

// Function is a plain function type, as decltype gives it; decltype evaluates nothing, so naming
// the API there creates no import.
template <typename Function>
Function* CommonControlsFunction(const char* name) {
  return SystemFunction<Function>(L"comctl32.dll", name);
}

}  // namespace

bool InitWindowControls() {
  static const auto init =
      CommonControlsFunction<decltype(::InitCommonControlsEx)>("InitCommonControlsEx");
  INITCOMMONCONTROLSEX controls{};
  // The call checks this size, so it must be set first.
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_DATE_CLASSES | ICC_PROGRESS_CLASS;
  return init != nullptr && init(&controls);
}

bool SubclassWindow(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
  static const auto subclass =
      CommonControlsFunction<decltype(::SetWindowSubclass)>("SetWindowSubclass");
  return subclass != nullptr && subclass(window, procedure, id, data);
}

// The procedure and id together identify a subclass, so both must match those given to
// SubclassWindow.
void RemoveSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
  static const auto remove =
      CommonControlsFunction<decltype(::RemoveWindowSubclass)>("RemoveWindowSubclass");
  if (remove != nullptr) remove(window, procedure, id);
}

// Only a subclassed window calls it, and subclassing needed comctl32 to be there.
LRESULT DefaultSubclassProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  static const auto call_next =
      CommonControlsFunction<decltype(::DefSubclassProc)>("DefSubclassProc");
  return call_next(window, message, wparam, lparam);
}

}  // namespace kestrune::ui
