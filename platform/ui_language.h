// The language the system's user interface is set to, where the system has one apart from the
// environment's locale variables. Safe from any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrune {

// The user's UI language id (a Windows LANGID); none on systems whose language is read from
// the locale variables (POSIX).
std::optional<std::uint16_t> UserUiLanguageId();

}  // namespace kestrune
