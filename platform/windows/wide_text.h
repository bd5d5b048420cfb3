// UTF-8 (the core's text) to and from UTF-16 (the Win32 wide API's), and the system's error
// numbers turned into a Status. Used only at the edge of the Windows platform layer.
// Pure functions; safe from any thread.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/status.h"

namespace kestrune {

// False (and *wide left empty) when `utf8` is not valid UTF-8: no character is ever replaced.
[[nodiscard]] bool Utf8ToWide(std::string_view utf8, std::wstring* wide);
// A lone surrogate (which some file names hold) becomes U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

// The Status for a Win32 error number, with the system's own message as UTF-8.
Status WindowsError(DWORD error);
inline Status LastWindowsError() { return WindowsError(::GetLastError()); }

}  // namespace kestrune
