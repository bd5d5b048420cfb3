/*
 * Puts a text on the clipboard as UTF-16 in one pass of open, empty, set and close, with three
 * marker formats going through the same helper ahead of it. The local wide copy is wiped whether
 * or not the clipboard could be opened.
 */
#include "ui/win32/clipboard.h"

#include <cstring>
#include <string>

#include "platform/secure_wipe.h"
#include "ui/win32/window_text.h"

namespace kestrune::ui {
namespace {

// Puts `size` bytes on the open clipboard under `format`; once it has taken them, the memory
// is the clipboard's.
void PutOnClipboard(UINT format, const void* bytes, std::size_t size) {
  // RegisterClipboardFormatW returns 0 when it fails.
  if (format == 0) return;
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (memory == nullptr) return;
  bool handed_over = false;
  if (void* target = ::GlobalLock(memory)) {
    std::memcpy(target, bytes, size);
    ::GlobalUnlock(memory);
    handed_over = ::SetClipboardData(format, memory) != nullptr;
  }
  // Reached with false after a failed lock or a refused hand-over; freeing an accepted block would
  // destroy memory the system now owns.
  if (!handed_over) ::GlobalFree(memory);
}

}  // namespace

void CopySecretTextToClipboard(HWND owner, std::string_view text) {
  std::wstring wide = WideForDisplay(text);
  if (::OpenClipboard(owner)) {
    ::EmptyClipboard();
    const DWORD no = 0;
    PutOnClipboard(::RegisterClipboardFormatW(kExcludeFromMonitorsFormat), &no, sizeof no);
    PutOnClipboard(::RegisterClipboardFormatW(kClipboardHistoryFormat), &no, sizeof no);
    PutOnClipboard(::RegisterClipboardFormatW(kCloudClipboardFormat), &no, sizeof no);
    // The added 1 carries the terminating null that CF_UNICODETEXT requires: 8 UTF-16 units take
    // 18 bytes.
    PutOnClipboard(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    ::CloseClipboard();
  }
  SecureWipe(wide);
}

}  // namespace kestrune::ui
