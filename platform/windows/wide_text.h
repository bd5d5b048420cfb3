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
// What WideToUtf8 makes of a lone UTF-16 surrogate (some file names hold one): U+FFFD for a
// text that is only shown, or its own three bytes (the generalised UTF-8 form, ED A0 80 to
// ED BF BF) for a name that must not become another file's: Utf8ToWide refuses those bytes,
// and HoldsLoneSurrogate tells them apart from other invalid UTF-8.
enum class LoneSurrogates { kReplaced, kKept };
std::string WideToUtf8(std::wstring_view wide, LoneSurrogates lone = LoneSurrogates::kReplaced);
bool HoldsLoneSurrogate(std::string_view utf8);

// The Status for a Win32 error number, with the system's own message as UTF-8.
Status WindowsError(DWORD error);
inline Status LastWindowsError() { return WindowsError(::GetLastError()); }

}  // namespace kestrune
