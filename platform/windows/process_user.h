// The user a Windows process runs as and its integrity level, read from its token: the one
// place that turns a token into SID text, for the Env's user id and the open hand-off's checks
// and label.
#pragma once

#include <windows.h>

#include <string>

namespace kestrune {

// The SID text ("S-1-5-21-...") of the user `process` runs as; empty when it cannot be read.
std::wstring ProcessUserSid(HANDLE process);
// The SID text of the mandatory integrity level `process` runs at ("S-1-16-8192" for Medium);
// empty when it cannot be read.
std::wstring ProcessIntegritySid(HANDLE process);

}  // namespace kestrune
