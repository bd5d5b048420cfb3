#include "platform/windows/long_path.h"

#include <windows.h>

#include <string_view>

#include "platform/windows/wide_text.h"

namespace kestrune {

Status LongPathForm(const std::string& path, std::wstring* long_path) {
  long_path->clear();
  if (path.empty()) return Status::Error(Status::Code::kNotFound, "the path is empty");
  std::wstring wide;
  if (!Utf8ToWide(path, &wide)) {
    return Status::Error(Status::Code::kOther, "the path is not valid UTF-8");
  }
  // Already in the form: taken as it is (the system does no more parsing of it).
  if (std::wstring_view(wide).starts_with(L"\\\\?\\")) {
    *long_path = std::move(wide);
    return Status::Ok();
  }
  for (wchar_t& unit : wide) {
    if (unit == L'/') unit = L'\\';
  }
  std::wstring full(wide.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return LastWindowsError();
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  const std::wstring_view full_view = full;
  if (full_view.starts_with(L"\\\\.\\")) {
    *long_path = std::move(full);  // a device path: no "\\?\" form
  } else if (full_view.starts_with(L"\\\\")) {
    *long_path = L"\\\\?\\UNC\\" + std::wstring(full_view.substr(2));
  } else {
    *long_path = L"\\\\?\\" + full;
  }
  return Status::Ok();
}

}  // namespace kestrune
