// The clipboard: text put on it as CF_UNICODETEXT (the system makes the other text formats
// from it). Window's thread only.
#pragma once

#include <windows.h>

#include <string_view>

namespace kestrune::ui {

// Replaces the clipboard's content with the UTF-8 `text`, opened with `owner` as the owner.
// A clipboard another program holds open, or no memory, skips the copy without a word.
void CopyTextToClipboard(HWND owner, std::string_view text);

}  // namespace kestrune::ui
