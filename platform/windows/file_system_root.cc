// The folder a path leads to (junctions and links followed) is asked of the system by its open
// handle: a root when its path within its volume is empty ("\\?\Volume{...}\", which also finds
// a volume mounted in a folder), or, where the volume has no such name (a share, or Wine), when
// its normalized path is nothing but a root ("\\?\C:\", "\\?\UNC\server\share\").
#include "platform/file_system_root.h"

#include <windows.h>

#include <string_view>

#include "platform/path_syntax.h"
#include "platform/windows/long_path.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/wide_text.h"

namespace kestrune {
namespace {

// True when `path` is a root and nothing more, a final separator or none.
bool IsOnlyARoot(std::string_view path) {
  const std::size_t root = PathRootLength(path);
  if (root == 0) return false;
  return path.size() == root || (path.size() == root + 1 && IsPathSeparatorByte(path.back()));
}

// The handle's path by GetFinalPathNameByHandleW in the form `volume_form`; empty on failure.
std::wstring FinalPath(HANDLE handle, DWORD volume_form) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED | volume_form);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);  // too small: `length` is the size it needs
  }
  return {};
}

}  // namespace

bool IsFileSystemRoot(const std::string& path) {
  std::wstring wide;
  if (path.empty() || !LongPathForm(path, &wide).ok()) return false;
  if (IsOnlyARoot(WideToUtf8(wide))) return true;
  OwnedHandle folder(::CreateFileW(wide.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.valid()) return false;
  BY_HANDLE_FILE_INFORMATION data;
  if (!::GetFileInformationByHandle(folder.get(), &data) ||
      !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  constexpr std::wstring_view kVolumePrefix = L"\\\\?\\Volume{";
  if (const std::wstring by_volume = FinalPath(folder.get(), VOLUME_NAME_GUID);
      std::wstring_view(by_volume).starts_with(kVolumePrefix)) {
    const std::size_t volume_end = by_volume.find(L"}\\");
    return volume_end != std::wstring::npos && volume_end + 2 == by_volume.size();
  }
  return IsOnlyARoot(WideToUtf8(FinalPath(folder.get(), VOLUME_NAME_DOS)));
}

}  // namespace kestrune
