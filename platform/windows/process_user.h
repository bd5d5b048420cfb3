// The user a Windows process runs as, read from its token: the one place that turns a token
// into the user's SID text, for the Env's user id and the open hand-off's checks.
#pragma once

#include <windows.h>

#include <string>

namespace kestrune {

// The SID text ("S-1-5-21-...") of the user `process` runs as; empty when it cannot be read.
std::wstring ProcessUserSid(HANDLE process);

}  // namespace kestrune
