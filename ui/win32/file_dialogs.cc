#include "ui/win32/file_dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include "platform/windows/system_library.h"
#include "platform/windows/wide_text.h"
#include "ui/win32/window_text.h"

namespace kestrune::ui {

namespace {

// The name buffer of the Open dialog, in characters: room for many thousands of names.
constexpr std::size_t kPickedNamesCapacity = 511 * 1024;
// The longest path the folder browser can hand back.
constexpr std::size_t kLongestPath = 32768;

// The dialog's answer: a folder, then each name, each ended by a zero, and an empty one last;
// one file alone comes as its full path.
std::vector<std::string> SplitPickedNames(const wchar_t* names) {
  std::vector<std::wstring> parts;
  for (const wchar_t* part = names; *part != L'\0'; part += parts.back().size() + 1) {
    parts.emplace_back(part);
  }
  std::vector<std::string> paths;
  if (parts.size() == 1) {
    paths.push_back(WideToUtf8(parts.front()));
    return paths;
  }
  std::wstring folder = parts.front();
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  for (std::size_t i = 1; i < parts.size(); ++i) paths.push_back(WideToUtf8(folder + parts[i]));
  return paths;
}

}  // namespace

std::optional<std::vector<std::string>> PickFilesWithDialog(HWND owner) {
  std::wstring names(kPickedNamesCapacity, L'\0');
  static constexpr wchar_t kFilter[] = L"*(*.*)\0*.*\0";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = names.data();
  dialog.nMaxFile = static_cast<DWORD>(names.size());
  dialog.Flags =
      OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_CREATEPROMPT | OFN_EXPLORER | OFN_ENABLESIZING;
  // comdlg32 itself comes from System32, but it imports comctl32, which Wine then takes from
  // the program's folder when it is loaded at the program's start: loaded here, from System32.
  static const auto open_dialog =
      SystemFunction<decltype(::GetOpenFileNameW)>(L"comdlg32.dll", "GetOpenFileNameW");
  // Cancelled, or failed (a pick too long for the buffer): nothing picked.
  if (open_dialog == nullptr || !open_dialog(&dialog)) return std::nullopt;
  return SplitPickedNames(names.c_str());
}

std::string PickFolderWithBrowser(std::string_view title) {
  const std::wstring wide_title = WideForDisplay(title);
  std::wstring display_name(MAX_PATH, L'\0');
  BROWSEINFOW browse{};
  browse.hwndOwner = nullptr;
  browse.pidlRoot = nullptr;
  browse.pszDisplayName = display_name.data();
  browse.lpszTitle = wide_title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE picked = ::SHBrowseForFolderW(&browse);
  if (picked == nullptr) return {};
  std::wstring path(kLongestPath, L'\0');
  const bool has_path =
      ::SHGetPathFromIDListEx(picked, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  ::CoTaskMemFree(picked);
  if (!has_path) return {};
  path.resize(std::wcslen(path.c_str()));
  return WideToUtf8(path);
}

}  // namespace kestrune::ui
