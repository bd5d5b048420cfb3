// The process-wide settings tests change for a while (environment variables, the file creation
// mask, the locale's text encoding), set through the system's own calls. Used by ScopedEnvironment;
// one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrune::testing {

std::optional<std::string> ProcessVariable(const std::string& name);
// Sets the variable, or removes it when `value` is none.
void SetProcessVariable(const std::string& name, const std::optional<std::string>& value);
// Sets the file creation mask and returns the one it replaces.
std::uint32_t ReplaceFileCreationMask(std::uint32_t mask);
// Makes text typed to the program read as UTF-8, as the product's main arranges it: the C
// locale's character type on POSIX (false when the system has no UTF-8 locale); nothing to set
// on Windows, where typed text comes from the wide API as UTF-8 whatever the C locale says.
bool UseUtf8TypedText();

}  // namespace kestrune::testing
