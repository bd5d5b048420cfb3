/*
 * Loads the application icon from the program's resources at the system's big and small sizes and
 * gives both to a window with WM_SETICON.
 */
#include "ui/win32/window_icons.h"

#include "ui/win32/resource_ids.h"

namespace kestrune::ui {

void SetApplicationIcons(HWND window) {
  // A null name means the process's executable, so the icon must be linked into that file.
  const HINSTANCE module = ::GetModuleHandleW(nullptr);
  // Shared icons at the system's own sizes: loaded once, never destroyed by us.
  const auto load = [module](int width_metric, int height_metric) {
    return ::LoadImageW(module, MAKEINTRESOURCEW(IDI_APPLICATION_ICON), IMAGE_ICON,
                        ::GetSystemMetrics(width_metric), ::GetSystemMetrics(height_metric),
                        LR_DEFAULTCOLOR | LR_SHARED);
  };
  ::SendMessageW(window, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(load(SM_CXICON, SM_CYICON)));
  ::SendMessageW(window, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(load(SM_CXSMICON, SM_CYSMICON)));
}

}  // namespace kestrune::ui
