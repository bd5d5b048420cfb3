/*
 * Thin wrappers over the C library's process-wide state, which every thread shares.
 */
#include "tests/support/process_settings.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <clocale>

namespace kestrune::testing {

std::optional<std::string> ProcessVariable(const std::string& name) {
  const char* value = ::getenv(name.c_str());
  // A variable set to the empty string gives an empty string, not none.
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void SetProcessVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

std::uint32_t ReplaceFileCreationMask(std::uint32_t mask) {
  return static_cast<std::uint32_t>(::umask(static_cast<mode_t>(mask)));
}

// Changes only the character type category, so number and date formats stay as they were.
bool UseUtf8TypedText() { return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr; }

}  // namespace kestrune::testing
