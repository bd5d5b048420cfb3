/*
 * Converts between UTF-8 and UTF-16 to read and set window texts; the UTF-8 reader and setter wipe
 * their wide copies.
 */
#include "ui/win32/window_text.h"

#include "platform/secure_wipe.h"
#include "platform/windows/wide_text.h"

namespace kestrune::ui {

std::wstring WideForDisplay(std::string_view utf8) {
  // MultiByteToWideChar treats a zero length as an error, so empty text returns early.
  if (utf8.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::wstring WindowTextWide(HWND window) {
  // The extra place takes the terminating null; the resize then cuts to the count really copied,
  // as the reported length may be too large.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The texts may be passwords: the wide copies are wiped once used.
std::string WindowTextUtf8(HWND window) {
  std::wstring wide = WindowTextWide(window);
  std::string utf8 = WideToUtf8(wide);
  SecureWipe(wide);
  return utf8;
}

void SetWindowTextUtf8(HWND window, std::string_view utf8) {
  std::wstring wide = WideForDisplay(utf8);
  ::SetWindowTextW(window, wide.c_str());
  SecureWipe(wide);
}

}  // namespace kestrune::ui
