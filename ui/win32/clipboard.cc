#include "ui/win32/clipboard.h"

#include <cstring>
#include <string>

#include "platform/secure_wipe.h"
#include "ui/win32/window_text.h"

namespace kestrune::ui {

void CopyTextToClipboard(HWND owner, std::string_view text) {
  std::wstring wide = WideForDisplay(text);
  if (::OpenClipboard(owner)) {
    ::EmptyClipboard();
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (memory != nullptr) {
      void* target = ::GlobalLock(memory);
      bool handed_over = false;
      if (target != nullptr) {
        std::memcpy(target, wide.c_str(), bytes);
        ::GlobalUnlock(memory);
        // Once the clipboard has taken it, the memory is the clipboard's.
        handed_over = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      }
      if (!handed_over) ::GlobalFree(memory);
    }
    ::CloseClipboard();
  }
  SecureWipe(wide);
}

}  // namespace kestrune::ui
