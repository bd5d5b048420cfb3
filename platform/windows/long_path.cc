#include "platform/windows/long_path.h"

#include <windows.h>

#include <string_view>

#include "platform/path_syntax.h"
#include "platform/windows/wide_text.h"

namespace kestrune {
namespace {

// What the system makes of `path` (relative to the current folder or drive) as a full path.
Status SystemFullPath(const std::wstring& path, std::wstring* full) {
  full->assign(path.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full->size()), full->data(), nullptr);
    if (length == 0) return LastWindowsError();
    const bool fits = length < full->size();
    full->resize(length);
    if (fits) return Status::Ok();
  }
}

// How many UTF-16 units of `wide` (no "\\?\" form) are its root: "C:\", "\\server\share\".
std::size_t WideRootLength(const std::wstring& wide) {
  const std::string utf8 = WideToUtf8(wide);
  std::wstring root;
  (void)Utf8ToWide(std::string_view(utf8).substr(0, PathRootLength(utf8)), &root);
  return root.size();
}

}  // namespace

Status LongPathForm(const std::string& path, std::wstring* long_path) {
  long_path->clear();
  if (path.empty()) return Status::Error(Status::Code::kNotFound, "the path is empty");
  std::wstring wide;
  if (!Utf8ToWide(path, &wide)) {
    return Status::Error(Status::Code::kOther,
                         HoldsLoneSurrogate(path)
                             ? "the name holds a lone UTF-16 surrogate (half of a character), "
                               "which cannot be named exactly; it is left as it is"
                             : "the path is not valid UTF-8");
  }
  // Already in the form: taken as it is (the system does no more parsing of it).
  if (std::wstring_view(wide).starts_with(L"\\\\?\\")) {
    *long_path = std::move(wide);
    return Status::Ok();
  }
  for (wchar_t& unit : wide) {
    if (unit == L'/') unit = L'\\';
  }
  // Only the start the system must resolve (the current folder, the current drive's root, a
  // drive's current folder) goes through GetFullPathNameW; the names after it are taken as
  // they are, "." and ".." aside. The system would drop a name's trailing dots and blanks, and
  // "notes." or "report.docx " would then name another file.
  std::size_t names_start = WideRootLength(wide);
  std::wstring full;
  if (names_start > 0) {
    full = wide.substr(0, names_start);
  } else {
    if (wide[0] == L'\\') {
      names_start = 1;
    } else if (wide.size() >= 2 && wide[1] == L':') {
      names_start = 2;
    }
    const std::wstring start = names_start > 0 ? wide.substr(0, names_start) : L".";
    if (Status status = SystemFullPath(start, &full); !status.ok()) return status;
  }
  const std::size_t root_length = WideRootLength(full);
  std::size_t begin = names_start;
  while (begin <= wide.size()) {
    std::size_t end = wide.find(L'\\', begin);
    if (end == std::wstring::npos) end = wide.size();
    const std::wstring_view name = std::wstring_view(wide).substr(begin, end - begin);
    if (name == L"..") {
      while (full.size() > root_length && full.back() == L'\\') full.pop_back();
      while (full.size() > root_length && full.back() != L'\\') full.pop_back();
    } else if (!name.empty() && name != L".") {
      if (!full.empty() && full.back() != L'\\') full.push_back(L'\\');
      full.append(name);
    }
    begin = end + 1;
  }
  while (full.size() > root_length && full.back() == L'\\') full.pop_back();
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
