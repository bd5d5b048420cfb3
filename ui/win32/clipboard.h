// The clipboard: a password put on it as CF_UNICODETEXT (the system makes the other text
// formats from it), with the formats that keep it out of clipboard monitors, the clipboard
// history and cloud sync. Window's thread only.
#pragma once

#include <windows.h>

#include <string_view>

namespace kestrune::ui {

// The registered formats beside the text that mark it as secret.
inline constexpr wchar_t kExcludeFromMonitorsFormat[] =
    L"ExcludeClipboardContentFromMonitorProcessing";
inline constexpr wchar_t kClipboardHistoryFormat[] = L"CanIncludeInClipboardHistory";
inline constexpr wchar_t kCloudClipboardFormat[] = L"CanUploadToCloudClipboard";

// Replaces the clipboard's content with the UTF-8 `text`, marked as secret (the two "Can..."
// formats hold the DWORD 0), opened with `owner` as the owner. A clipboard another program
// holds open, or no memory, skips the copy without a word.
void CopySecretTextToClipboard(HWND owner, std::string_view text);

}  // namespace kestrune::ui
