#include "tests/support/process_settings.h"

#include <windows.h>

#include <io.h>
#include <stdlib.h>

#include <stdexcept>

namespace kestrune::testing {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                       static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) throw std::invalid_argument("not UTF-8: " + text);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), size);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}

}  // namespace

// The C runtime's copy and the process's own block are changed together (_wputenv_s does
// both), so code reading either sees the same value.
std::optional<std::string> ProcessVariable(const std::string& name) {
  const wchar_t* value = ::_wgetenv(Wide(name).c_str());
  return value ? std::optional<std::string>(Narrow(value)) : std::nullopt;
}

void SetProcessVariable(const std::string& name, const std::optional<std::string>& value) {
  // An empty value removes a variable on Windows; the process block is told directly so an
  // empty value stays distinct from none.
  ::_wputenv_s(Wide(name).c_str(), value ? Wide(*value).c_str() : L"");
  SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
}

std::uint32_t ReplaceFileCreationMask(std::uint32_t mask) {
  return static_cast<std::uint32_t>(::_umask(static_cast<int>(mask)));
}

bool UseUtf8TypedText() { return true; }

}  // namespace kestrune::testing
