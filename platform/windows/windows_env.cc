// The Windows Env: the wide Win32 API, every path through LongPathForm, errors through
// WindowsError, each failure naming its call and path (Status::On). An open handle's share mode is
// its lock: outputs and locks let others delete or rename the name but never read or write the file
// while they are held. The lock of an existing file is a named object for the file's identity
// instead (see IdentityLock).
#include <windows.h>
// After windows.h, which they need:
#include <bcrypt.h>
#include <knownfolders.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/env.h"
#include "platform/path_syntax.h"
#include "platform/standard_thread.h"
#include "platform/windows/code_page_text.h"
#include "platform/windows/command_line.h"
#include "platform/windows/file_access.h"
#include "platform/windows/long_path.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/process_user.h"
#include "platform/windows/reparse_point.h"
#include "platform/windows/system_library.h"
#include "platform/windows/wide_text.h"

namespace kestrune {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Reads and writes are issued in pieces a DWORD can count.
constexpr std::size_t kLargestTransfer = 1u << 30;

// 100 ns ticks between 1601-01-01 (FILETIME's start) and 1970-01-01 (Unix time's).
constexpr std::int64_t kUnixEpochTicks = 116444736000000000;
constexpr std::int64_t kTicksPerSecond = 10000000;

FileTime FromFileTime(const FILETIME& time) {
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime) -
      kUnixEpochTicks;
  std::int64_t seconds = ticks / kTicksPerSecond;
  std::int64_t rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    --seconds;
    rest += kTicksPerSecond;
  }
  return {seconds, static_cast<std::int32_t>(rest * 100)};
}

FILETIME ToFileTime(FileTime time) {
  const std::uint64_t ticks = static_cast<std::uint64_t>(time.seconds * kTicksPerSecond +
                                                         time.nanoseconds / 100 + kUnixEpochTicks);
  return {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

FileInfo::Kind KindOf(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FileInfo::Kind::kLink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileInfo::Kind::kFolder;
  return FileInfo::Kind::kRegular;
}

// What the open handle refers to. Only a disk file or folder has a kind other than kOther.
Status InfoOfHandle(HANDLE handle, FileInfo* info) {
  BY_HANDLE_FILE_INFORMATION data;
  if (!::GetFileInformationByHandle(handle, &data)) return LastWindowsError();
  *info = FileInfo{};
  info->kind = ::GetFileType(handle) == FILE_TYPE_DISK ? KindOf(data.dwFileAttributes)
                                                       : FileInfo::Kind::kOther;
  info->size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                         data.nFileSizeLow);
  info->modified = FromFileTime(data.ftLastWriteTime);
  if (info->kind == FileInfo::Kind::kFolder) {
    info->permissions = 0777;
  } else {
    info->permissions = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  }
  info->device = data.dwVolumeSerialNumber;
  info->inode = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  info->link_count = data.nNumberOfLinks;
  return Status::Ok();
}

// CreateFileW on the long form of `path`.
Status OpenPath(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                OwnedHandle* handle) {
  std::wstring wide;
  if (Status status = LongPathForm(path, &wide); !status.ok()) return status;
  OwnedHandle opened(
      ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr));
  if (!opened.valid()) return LastWindowsError();
  *handle = std::move(opened);
  return Status::Ok();
}

// Opens only to ask what the path names: no access to the data, so no one's sharing refuses it.
Status StatThroughHandle(const std::string& path, DWORD extra_flags, FileInfo* info) {
  OwnedHandle handle;
  if (Status status = OpenPath(path, 0, kShareAll, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | extra_flags, &handle);
      !status.ok()) {
    return status;
  }
  return InfoOfHandle(handle.get(), info);
}

// The attributes `path` itself has (a final link not followed), or INVALID_FILE_ATTRIBUTES.
DWORD AttributesOf(const std::wstring& long_path) {
  return ::GetFileAttributesW(long_path.c_str());
}

// Runs `action` on a name; when it is refused because the file is read-only, clears that
// attribute and runs it once more, restoring the attribute when it fails again.
template <typename Action>
Status WithReadOnlyRetry(const std::wstring& long_path, Action action) {
  if (action()) return Status::Ok();
  const DWORD error = ::GetLastError();
  const DWORD attributes = AttributesOf(long_path);
  if (error != ERROR_ACCESS_DENIED || attributes == INVALID_FILE_ATTRIBUTES ||
      !(attributes & FILE_ATTRIBUTE_READONLY) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return WindowsError(error);
  }
  const DWORD writable = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (!::SetFileAttributesW(long_path.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL)) {
    return WindowsError(error);
  }
  if (action()) return Status::Ok();
  const DWORD retry_error = ::GetLastError();
  (void)::SetFileAttributesW(long_path.c_str(), attributes);
  return WindowsError(retry_error);
}

// Clears the read-only attribute of the name (never through a reparse point): owner write.
Status ClearReadOnly(const std::string& path) {
  std::wstring wide;
  if (Status status = LongPathForm(path, &wide); !status.ok()) return status;
  const DWORD attributes = AttributesOf(wide);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastWindowsError();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return Status::Error(Status::Code::kIsLink, "is a symbolic link");
  }
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return Status::Ok();
  const DWORD writable = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (!::SetFileAttributesW(wide.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL)) {
    return LastWindowsError();
  }
  return Status::Ok();
}

// Sets or clears FILE_ATTRIBUTE_READONLY through an open handle, keeping the other attributes.
Status SetReadOnlyThroughHandle(HANDLE handle, bool read_only) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    return LastWindowsError();
  }
  DWORD attributes = basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (read_only) attributes |= FILE_ATTRIBUTE_READONLY;
  if (attributes == basic.FileAttributes) return Status::Ok();
  FILE_BASIC_INFO change{};  // zero times: left as they are
  change.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(handle, FileBasicInfo, &change, sizeof change)) {
    return LastWindowsError();
  }
  return Status::Ok();
}

class WindowsSourceFile final : public SourceFile {
 public:
  WindowsSourceFile(OwnedHandle handle, std::string path)
      : handle_(std::move(handle)), path_(std::move(path)) {}

  Status Read(std::uint8_t* buffer, std::size_t size, std::size_t* bytes_read) override {
    DWORD got = 0;
    if (!::ReadFile(handle_.get(), buffer, static_cast<DWORD>(std::min(size, kLargestTransfer)),
                    &got, nullptr)) {
      *bytes_read = 0;
      return LastWindowsError().On("read", path_);
    }
    *bytes_read = got;
    return Status::Ok();
  }

  Status Stat(FileInfo* info) override {
    return InfoOfHandle(handle_.get(), info).On("stat", path_);
  }

  Status ReadAccess(FileAccess* access) override {
    FileInfo info;
    if (Status status = InfoOfHandle(handle_.get(), &info); !status.ok()) {
      return status.On("stat", path_);
    }
    *access = FileAccess{info.permissions, std::nullopt, {}};
    return ReadDaclThroughHandle(handle_.get(), &access->access_list)
        .On("read the access of", path_);
  }

 private:
  OwnedHandle handle_;
  std::string path_;  // for messages
};

class WindowsOutputFile final : public OutputFile {
 public:
  WindowsOutputFile(OwnedHandle handle, std::string path)
      : handle_(std::move(handle)), path_(std::move(path)) {}

  Status Stat(FileInfo* info) override {
    return InfoOfHandle(handle_.get(), info).On("stat", path_);
  }

  Status Append(const std::uint8_t* bytes, std::size_t size) override {
    while (size > 0) {
      DWORD written = 0;
      if (!::WriteFile(handle_.get(), bytes, static_cast<DWORD>(std::min(size, kLargestTransfer)),
                       &written, nullptr)) {
        return LastWindowsError().On("write", path_);
      }
      if (written == 0) return WindowsError(ERROR_DISK_FULL).On("write", path_);
      bytes += written;
      size -= written;
    }
    return Status::Ok();
  }

  Status Sync() override {
    if (!::FlushFileBuffers(handle_.get())) return LastWindowsError().On("sync", path_);
    return Status::Ok();
  }

  Status SetTimes(FileTime time) override {
    const FILETIME file_time = ToFileTime(time);
    if (!::SetFileTime(handle_.get(), nullptr, &file_time, &file_time)) {
      return LastWindowsError().On("set the times of", path_);
    }
    return Status::Ok();
  }

  // Windows keeps one permission bit of its own: read-only, for a file without owner write.
  Status SetPermissions(std::uint32_t permissions) override {
    return SetReadOnlyThroughHandle(handle_.get(), (permissions & 0200) == 0)
        .On("set the permissions of", path_);
  }

  // The read-only bit is left to SetPermissions, once the bytes are written (CreateOutput).
  Status SetAccess(const FileAccess& access) override {
    return SetDaclThroughHandle(handle_.get(), access.access_list).On("set the access of", path_);
  }

  Status Close() override {
    if (!handle_.Close()) return LastWindowsError().On("close", path_);
    return Status::Ok();
  }

 private:
  OwnedHandle handle_;
  std::string path_;  // for messages
};

// A lock held by a handle: on the file itself, sharing nothing but deletion (so the holder's
// own renames and removals of the name still work; every other lock asks for read access),
// or on the named object of an existing file's identity (IdentityLock).
class WindowsFileLock final : public FileLock {
 public:
  explicit WindowsFileLock(OwnedHandle handle) : handle_(std::move(handle)) {}

 private:
  OwnedHandle handle_;
};

constexpr DWORD kLockAccess = GENERIC_READ;
constexpr DWORD kLockShare = FILE_SHARE_DELETE;

// The regular file `path` opened for a lock with `disposition` into *handle, and what it is.
// A handle that shares nothing but deletion is the lock: another holder's refuses the open
// (kHeld).
Status OpenRegularFileForLock(const std::string& path, DWORD access, DWORD disposition,
                              OwnedHandle* handle, FileInfo* info) {
  OwnedHandle opened;
  Status status = OpenPath(path, access, kLockShare, disposition,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, &opened);
  if (status.IsInUse()) status = Status::Error(Status::Code::kHeld, status.reason());
  if (status.ok()) status = InfoOfHandle(opened.get(), info);
  if (!status.ok()) return status.On("lock", path);
  if (info->kind == FileInfo::Kind::kLink) {
    return Status::OnPath(Status::Code::kIsLink, "lock", path, "is a reparse point");
  }
  if (info->kind != FileInfo::Kind::kRegular) {
    return Status::OnPath(Status::Code::kNotRegularFile, "lock", path, "not a regular file");
  }
  *handle = std::move(opened);
  return Status::Ok();
}

// The lock of an existing file, held without a handle on the file: a named object for the
// file's identity (its volume and its index there), the same for every name the file has. A
// handle would not do: while any handle on a file is open, whatever it shares, MoveFileExW
// refuses to replace a name of that file (Wine and NTFS alike), and the kept copy a writer
// locks is the very file its rename replaces. Global, so runs in every session see it. kHeld
// when another holder has the object; the system's error when it cannot be made.
Status IdentityLock(const FileInfo& file, OwnedHandle* lock) {
  wchar_t name[64];
  std::swprintf(name, std::size(name), L"Global\\Kestrune.file.%016llx.%016llx",
                static_cast<unsigned long long>(file.device),
                static_cast<unsigned long long>(file.inode));
  OwnedHandle object(::CreateMutexW(nullptr, FALSE, name));
  if (!object.valid()) return LastWindowsError();
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    return Status::Error(Status::Code::kHeld, "held by another");
  }
  *lock = std::move(object);
  return Status::Ok();
}

// The program `name` on PATH (and only there: never the current folder), as "name.exe" when
// it is given without an extension.
Status FindProgram(const std::wstring& name, std::wstring* program) {
  std::wstring search_path;
  const DWORD path_length = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (path_length > 0) {
    search_path.resize(path_length);
    const DWORD got = ::GetEnvironmentVariableW(L"PATH", search_path.data(), path_length);
    search_path.resize(got < path_length ? got : 0);
  }
  std::wstring found(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::SearchPathW(search_path.empty() ? L"" : search_path.c_str(), name.c_str(), L".exe",
                      static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0) return Status::Error(Status::Code::kNotFound, "not found");
    if (length < found.size()) {
      found.resize(length);
      *program = std::move(found);
      return Status::Ok();
    }
    found.resize(length);
  }
}

// Where a started program's standard streams go.
OwnedHandle OpenNullDevice(DWORD access) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return OwnedHandle(::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                   OPEN_EXISTING, 0, nullptr));
}

// A folder held open without delete sharing, so that while it is held no one can rename it,
// delete it or put anything else in its place: the names below it keep meaning what they
// meant. Windows has no documented call relative to a folder's handle, so the operations go
// by the folder's path and the name, through the Env's own path calls; what makes them safe
// is this held handle and the held handles of the folders above it (a run keeps the chain from
// the root open). A reparse point (junction, symbolic link) below the root is never opened.
// The handle asks for listing and traversal: the system records an open's sharing only when it
// asks for data access (reading, writing, executing or deleting), so a handle with attribute
// access alone would refuse no one a rename. Creating, renaming and removing the names inside
// stay open to everyone.
class WindowsFolder final : public Folder {
 public:
  // Listing and traversal hold the folder; attribute reading tells its kind and reparse tag.
  static constexpr DWORD kFolderHoldAccess =
      FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

  // Opens `path` as a folder; with `follow_links` false a reparse point is refused: a volume
  // mount point, junction or symbolic link as another mount (kMountPoint), any other as
  // kNotFolder.
  static Status Open(Env& env, std::string path, bool follow_links,
                     std::unique_ptr<Folder>* folder) {
    OwnedHandle handle;
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    if (Status status = OpenPath(path.empty() ? "." : path, kFolderHoldAccess,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, flags, &handle);
        !status.ok()) {
      return status.On("open the folder", path);
    }
    FileInfo info;
    if (Status status = InfoOfHandle(handle.get(), &info); !status.ok()) {
      return status.On("stat", path);
    }
    if (info.kind == FileInfo::Kind::kLink) {
      FILE_ATTRIBUTE_TAG_INFO tag;
      if (::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
          IsMountReparseTag(tag.ReparseTag)) {
        return Status::OnPath(Status::Code::kMountPoint, "enter the folder", path,
                              "a volume mount point, junction or symbolic link to a folder");
      }
      return Status::OnPath(Status::Code::kNotFolder, "open the folder", path,
                            "is a reparse point");
    }
    if (info.kind != FileInfo::Kind::kFolder) {
      return Status::OnPath(Status::Code::kNotFolder, "open the folder", path, "not a folder");
    }
    *folder =
        std::make_unique<WindowsFolder>(env, std::move(handle), std::move(path), IdentityOf(info));
    return Status::Ok();
  }

  WindowsFolder(Env& env, OwnedHandle handle, std::string path, const FileIdentity& identity)
      : env_(env), handle_(std::move(handle)), path_(std::move(path)), identity_(identity) {}

  const std::string& path() const override { return path_; }
  const FileIdentity& identity() const override { return identity_; }

  Status List(std::vector<FolderEntry>* entries) override {
    return env_.ListFolder(path_.empty() ? "." : path_, entries);
  }
  Status StatEntry(const std::string& name, FileInfo* info) override {
    return env_.StatPath(Full(name), info);
  }
  Status OpenSource(const std::string& name, std::unique_ptr<SourceFile>* file) override {
    return env_.OpenSource(Full(name), file);
  }
  Status CreateOutput(const std::string& name, std::uint32_t permissions,
                      std::unique_ptr<OutputFile>* file) override {
    return env_.CreateOutput(Full(name), permissions, file);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    return env_.RenameFile(Full(from), Full(to));
  }
  Status Link(const std::string& existing, const std::string& new_name) override {
    return env_.LinkFile(Full(existing), Full(new_name));
  }
  Status Remove(const std::string& name) override { return env_.RemoveFile(Full(name)); }
  Status AddOwnerReadWrite(const std::string& name) override {
    return env_.AddOwnerReadWrite(Full(name));
  }
  Status Sync() override { return env_.SyncFolder(path_); }
  Status TryLockExistingFile(const std::string& name, std::unique_ptr<FileLock>* lock) override {
    return env_.TryLockExistingFile(Full(name), lock);
  }
  Status RemoveUnlockedFile(const std::string& name,
                            const std::function<bool(const FileInfo&)>& may_remove,
                            bool* removed) override {
    return env_.RemoveUnlockedFile(Full(name), may_remove, removed);
  }
  Status OpenFileSystem(std::unique_ptr<FileSystemHandle>* handle) override {
    return env_.OpenFileSystem(path_, handle);
  }
  Status OpenSubfolder(const std::string& name, std::unique_ptr<Folder>* folder) override {
    return Open(env_, Full(name), /*follow_links=*/false, folder);
  }

 private:
  std::string Full(const std::string& name) const { return JoinPath(path_, name); }

  Env& env_;
  OwnedHandle handle_;
  std::string path_;
  FileIdentity identity_;
};

// Env::RemoveUnlockedFile. The file is deleted through the very handle it was checked through,
// so only that file goes, and the handle (sharing nothing) cannot be had while anyone else holds
// it open; the identity's object (TryLockExistingFile's lock) is held too while it goes.
Status RemoveIfUnlocked(const std::string& path,
                        const std::function<bool(const FileInfo&)>& may_remove, bool* removed) {
  *removed = false;
  std::wstring wide;
  if (Status status = LongPathForm(path, &wide); !status.ok()) return status;
  OwnedHandle handle(::CreateFileW(wide.c_str(), kLockAccess | DELETE | FILE_WRITE_ATTRIBUTES, 0,
                                   nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) {
    const DWORD error = ::GetLastError();
    return error == ERROR_SHARING_VIOLATION ? Status::Ok() : WindowsError(error);
  }
  FileInfo held;
  if (Status stat = InfoOfHandle(handle.get(), &held); !stat.ok()) return stat;
  if (held.kind != FileInfo::Kind::kRegular) return Status::Ok();
  OwnedHandle identity_lock;
  if (!IdentityLock(held, &identity_lock).ok() || !may_remove(held)) return Status::Ok();
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!::SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition,
                                    sizeof disposition)) {
    const DWORD error = ::GetLastError();
    // A read-only file refuses deletion until the attribute goes.
    if (error != ERROR_ACCESS_DENIED || held.permissions != 0444 ||
        !SetReadOnlyThroughHandle(handle.get(), false).ok()) {
      return WindowsError(error);
    }
    if (!::SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition,
                                      sizeof disposition)) {
      const DWORD retry_error = ::GetLastError();
      (void)SetReadOnlyThroughHandle(handle.get(), true);
      return WindowsError(retry_error);
    }
  }
  if (!handle.Close()) return LastWindowsError();
  *removed = true;
  return Status::Ok();
}

class WindowsEnv final : public Env {
 public:
  Status OpenSource(const std::string& path, std::unique_ptr<SourceFile>* file) override {
    OwnedHandle handle;
    Status status = OpenPath(path, GENERIC_READ, kShareAll, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, &handle);
    if (!status.ok()) {
      // A folder opened without backup semantics is refused as access denied.
      std::wstring wide;
      if (status.code() == Status::Code::kAccessDenied && LongPathForm(path, &wide).ok()) {
        const DWORD attributes = AttributesOf(wide);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
          return Status::OnPath(Status::Code::kNotRegularFile, "open", path, "not a regular file");
        }
      }
      return status.On("open", path);
    }
    FileInfo info;
    if (Status stat = InfoOfHandle(handle.get(), &info); !stat.ok()) return stat.On("stat", path);
    if (info.kind == FileInfo::Kind::kLink) {
      return Status::OnPath(Status::Code::kIsLink, "open", path, "is a symbolic link");
    }
    if (info.kind != FileInfo::Kind::kRegular) {
      return Status::OnPath(Status::Code::kNotRegularFile, "open", path, "not a regular file");
    }
    *file = std::make_unique<WindowsSourceFile>(std::move(handle), path);
    return Status::Ok();
  }

  Status CreateOutput(const std::string& path, std::uint32_t permissions,
                      std::unique_ptr<OutputFile>* file) override {
    // Permissions are applied by SetPermissions once the bytes are written: a read-only
    // attribute now would refuse nothing to this handle, but would to a retry by name.
    (void)permissions;
    OwnedHandle handle;
    if (Status status =
            OpenPath(path, GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | READ_CONTROL | WRITE_DAC,
                     FILE_SHARE_DELETE, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, &handle);
        !status.ok()) {
      return status.On("create", path);
    }
    *file = std::make_unique<WindowsOutputFile>(std::move(handle), path);
    return Status::Ok();
  }

  Status StatPath(const std::string& path, FileInfo* info) override {
    return StatThroughHandle(path, FILE_FLAG_OPEN_REPARSE_POINT, info).On("stat", path);
  }

  Status StatTarget(const std::string& path, FileInfo* info) override {
    return StatThroughHandle(path, 0, info).On("stat", path);
  }

  bool PathExists(const std::string& path) override {
    std::wstring wide;
    return LongPathForm(path, &wide).ok() && AttributesOf(wide) != INVALID_FILE_ATTRIBUTES;
  }

  Status ListFolder(const std::string& path, std::vector<FolderEntry>* entries) override {
    entries->clear();
    std::wstring folder;
    if (Status status = LongPathForm(path, &folder); !status.ok()) return status.On("list", path);
    std::wstring pattern = folder;
    if (pattern.back() != L'\\') pattern.push_back(L'\\');
    pattern.push_back(L'*');
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      // An empty folder with no "." (a drive's root) gives "not found" for the pattern.
      const DWORD attributes = AttributesOf(folder);
      if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return Status::Ok();
      }
      return WindowsError(error).On("list", path);
    }
    Status status;
    do {
      const std::wstring_view name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      // A lone surrogate stays in the name, so that the file is refused by name later and
      // never taken for one whose name has U+FFFD there.
      entries->push_back(FolderEntry{WideToUtf8(name, LoneSurrogates::kKept),
                                     ListedKind(found.dwFileAttributes, found.dwReserved0)});
    } while (::FindNextFileW(search, &found));
    if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES) {
      status = WindowsError(error).On("list", path);
    }
    ::FindClose(search);
    return status;
  }

  // Replaces a read-only file of the name `to` as a rename does on POSIX.
  Status RenameFile(const std::string& from, const std::string& to) override {
    std::wstring wide_from;
    std::wstring wide_to;
    if (Status status = LongPathForm(from, &wide_from); !status.ok()) {
      return status.On("rename", from, to);
    }
    if (Status status = LongPathForm(to, &wide_to); !status.ok())
      return status.On("rename", from, to);
    return WithReadOnlyRetry(wide_to,
                             [&] {
                               return ::MoveFileExW(
                                          wide_from.c_str(), wide_to.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
                             })
        .On("rename", from, to);
  }

  Status LinkFile(const std::string& existing, const std::string& new_name) override {
    std::wstring wide_existing;
    std::wstring wide_new;
    if (Status status = LongPathForm(existing, &wide_existing); !status.ok()) {
      return status.On("link", existing, new_name);
    }
    if (Status status = LongPathForm(new_name, &wide_new); !status.ok()) {
      return status.On("link", existing, new_name);
    }
    if (!::CreateHardLinkW(wide_new.c_str(), wide_existing.c_str(), nullptr)) {
      return LastWindowsError().On("link", existing, new_name);
    }
    return Status::Ok();
  }

  // A file another program holds open without delete sharing cannot go: kInUse, at once (the
  // conversion decides whether to wait).
  Status RemoveFile(const std::string& path) override {
    std::wstring wide;
    if (Status status = LongPathForm(path, &wide); !status.ok()) return status.On("remove", path);
    return WithReadOnlyRetry(wide, [&] { return ::DeleteFileW(wide.c_str()) != 0; })
        .On("remove", path);
  }

  Status AddOwnerReadWrite(const std::string& path) override {
    return ClearReadOnly(path).On("change the permissions of", path);
  }

  Status OpenFolder(const std::string& path, std::unique_ptr<Folder>* folder) override {
    return WindowsFolder::Open(*this, path, /*follow_links=*/true, folder);
  }

  // The folder takes its rights from its parent; no access entry is ever added.
  Status CreateFolder(const std::string& path, std::uint32_t permissions) override {
    (void)permissions;
    std::wstring wide;
    if (Status status = LongPathForm(path, &wide); !status.ok()) {
      return status.On("create the folder", path);
    }
    if (!::CreateDirectoryW(wide.c_str(), nullptr)) {
      return LastWindowsError().On("create the folder", path);
    }
    return Status::Ok();
  }

  // Nothing to do: every rename here is MOVEFILE_WRITE_THROUGH, which returns once the new
  // name is on the disk, and a folder's handle cannot be flushed without write access to it.
  Status SyncFolder(const std::string& path) override {
    (void)path;
    return Status::Ok();
  }

  // Flushing a whole volume needs administrator rights: each output is flushed on its own.
  Status OpenFileSystem(const std::string& path,
                        std::unique_ptr<FileSystemHandle>* handle) override {
    (void)path;
    (void)handle;
    return Status::Error(Status::Code::kOther, "not available here");
  }

  // Handles are not a scarce resource on Windows; this only bounds how many outputs wait.
  std::size_t OpenFileBudget() override { return 8192; }

  std::optional<std::string> GetEnvironment(const std::string& name) override {
    std::wstring wide_name;
    if (!Utf8ToWide(name, &wide_name) || wide_name.empty()) return std::nullopt;
    std::wstring value(64, L'\0');
    for (;;) {
      ::SetLastError(ERROR_SUCCESS);
      const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
      if (length == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (length < value.size()) {
        value.resize(length);
        return WideToUtf8(value);
      }
      value.resize(length);
    }
  }

  std::string ProgramPath() override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (length == 0) return {};
      if (length < path.size()) {
        path.resize(length);
        return WideToUtf8(path);
      }
      path.resize(path.size() * 2);
    }
  }

  Status WorkingFolder(std::string_view drive, std::string* folder) override {
    std::wstring drive_name;
    if (!drive.empty()) {
      const char letter = drive[0];
      if (drive.size() != 2 || drive[1] != ':' ||
          !((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) {
        return Status::OnPath(Status::Code::kNotFound, "read the working folder of", drive,
                              "not a drive");
      }
      drive_name = {static_cast<wchar_t>(letter), L':'};
    }
    // "C:" alone is that drive's working folder: the system looks it up (the current folder,
    // the variable "=C:", or the root). No typed name goes through it, so none is folded or
    // trimmed: JoinToWorkingFolder adds the name as text.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const auto size = static_cast<DWORD>(path.size());
      const DWORD length = drive_name.empty()
                               ? ::GetCurrentDirectoryW(size, path.data())
                               : ::GetFullPathNameW(drive_name.c_str(), size, path.data(), nullptr);
      if (length == 0) return LastWindowsError().On("read", "the working folder");
      if (length < path.size()) {
        path.resize(length);
        break;
      }
      path.resize(length);
    }
    // A lone surrogate keeps its own bytes: a replacement character would name another folder.
    std::string read = WideToUtf8(path, LoneSurrogates::kKept);
    // A drive's folder may come back ending in a separator (Wine: "C:\work\"): the same folder.
    if (read.size() > PathRootLength(read) && IsPathSeparatorByte(read.back())) read.pop_back();
    *folder = std::move(read);
    return Status::Ok();
  }

  std::optional<std::string> MachineDataFolder() override {
    PWSTR folder = nullptr;
    std::optional<std::string> path;
    if (SUCCEEDED(
            ::SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DEFAULT, nullptr, &folder))) {
      path = WideToUtf8(folder);
    }
    ::CoTaskMemFree(folder);
    return path;
  }

  LocalDate Today() override { return Now().date; }

  LocalDateTime Now() override {
    SYSTEMTIME local;
    ::GetLocalTime(&local);
    return {{local.wYear, local.wMonth, local.wDay}, local.wHour, local.wMinute, local.wSecond};
  }

  std::int64_t MonotonicMilliseconds() override {
    return static_cast<std::int64_t>(::GetTickCount64());
  }

  // A per-process counter mixed (splitmix64) with the start time and the process id.
  std::uint64_t UniqueNumber() override {
    static const std::uint64_t seed = [] {
      LARGE_INTEGER counter;
      ::QueryPerformanceCounter(&counter);
      return (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 32) ^
             static_cast<std::uint64_t>(counter.QuadPart);
    }();
    static std::atomic<std::uint64_t> next{0};
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * (next.fetch_add(1) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  Status RandomBytes(std::uint8_t* bytes, std::size_t size) override {
    static const auto generate_random =
        SystemFunction<decltype(::BCryptGenRandom)>(L"bcrypt.dll", "BCryptGenRandom");
    if (generate_random == nullptr) {
      return Status::Error(Status::Code::kOther,
                           "the system's random source is missing (bcrypt.dll)");
    }
    while (size > 0) {
      const ULONG piece = static_cast<ULONG>(std::min(size, kLargestTransfer));
      const NTSTATUS result =
          generate_random(nullptr, bytes, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
      if (result < 0) {
        return Status::Error(Status::Code::kOther,
                             "the system's random source failed (status " +
                                 std::to_string(static_cast<unsigned long>(result)) + ")");
      }
      bytes += piece;
      size -= piece;
    }
    return Status::Ok();
  }

  Status ConvertText(std::string_view from_encoding, std::string_view to_encoding,
                     std::string_view text, std::string* converted) override {
    return ConvertCodePageText(from_encoding, to_encoding, text, converted);
  }

  // The front ends take text from the wide API and hand it over as UTF-8.
  std::string LocaleEncoding() override { return "UTF-8"; }

  Status TryLockFile(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    lock->reset();
    FileInfo info;
    OwnedHandle handle;
    if (Status status =
            OpenRegularFileForLock(path, kLockAccess | GENERIC_WRITE, OPEN_ALWAYS, &handle, &info);
        !status.ok()) {
      return status;
    }
    *lock = std::make_unique<WindowsFileLock>(std::move(handle));
    return Status::Ok();
  }

  // Opened only to check that no one holds the file (an output being written, a cleanup) and
  // to learn its identity; the lock is the identity's object, so the file's names stay
  // replaceable while it is held.
  Status TryLockExistingFile(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    lock->reset();
    FileInfo info;
    OwnedHandle handle;
    if (Status status = OpenRegularFileForLock(path, kLockAccess, OPEN_EXISTING, &handle, &info);
        !status.ok()) {
      return status;
    }
    OwnedHandle object;
    if (Status status = IdentityLock(info, &object); !status.ok()) return status.On("lock", path);
    *lock = std::make_unique<WindowsFileLock>(std::move(object));
    return Status::Ok();
  }

  Status RemoveUnlockedFile(const std::string& path,
                            const std::function<bool(const FileInfo&)>& may_remove,
                            bool* removed) override {
    return RemoveIfUnlocked(path, may_remove, removed).On("remove", path);
  }

  std::string UserIdText() override { return WideToUtf8(ProcessUserSid(::GetCurrentProcess())); }

  Status RunProgram(const std::vector<std::string>& argv) override {
    if (argv.empty() || argv[0].empty()) {
      return Status::Error(Status::Code::kNotFound, "no program named");
    }
    std::vector<std::wstring> arguments;
    for (const std::string& argument : argv) {
      std::wstring wide;
      if (!Utf8ToWide(argument, &wide)) {
        return Status::Error(Status::Code::kOther, argv[0] + ": an argument is not valid UTF-8");
      }
      arguments.push_back(std::move(wide));
    }
    std::wstring program;
    if (Status status = FindProgram(arguments[0], &program); !status.ok()) {
      return Status::Error(status.code(), argv[0] + ": " + status.message());
    }
    std::wstring command_line = QuotedCommandLine(arguments);

    OwnedHandle null_input = OpenNullDevice(GENERIC_READ);
    OwnedHandle null_output = OpenNullDevice(GENERIC_WRITE);
    if (!null_input.valid() || !null_output.valid()) {
      return Status::Error(Status::Code::kOther, "cannot prepare " + argv[0]);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_input.get();
    startup.hStdOutput = null_output.get();
    startup.hStdError = null_output.get();
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
      Status status = LastWindowsError();
      return Status::Error(status.code(), argv[0] + ": " + status.message());
    }
    OwnedHandle child(process.hProcess);
    OwnedHandle child_thread(process.hThread);
    DWORD exit_code = 0;
    if (::WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(child.get(), &exit_code)) {
      Status status = LastWindowsError();
      return Status::Error(Status::Code::kOther, argv[0] + ": " + status.message());
    }
    if (exit_code == 0) return Status::Ok();
    return Status::Error(Status::Code::kOther,
                         argv[0] + " exited with status " + std::to_string(exit_code));
  }

  Status StartThread(std::function<void()> body, std::unique_ptr<Thread>* thread) override {
    return StartStandardThread(std::move(body), thread);
  }

  void SleepForMilliseconds(int milliseconds) override {
    ::Sleep(static_cast<DWORD>(std::max(milliseconds, 0)));
  }
};

char FoldedPathByte(char byte) {
  if (byte == '/') return '\\';
  if (byte >= 'A' && byte <= 'Z') return static_cast<char>(byte - 'A' + 'a');
  return byte;
}

}  // namespace

// NTFS's own rule folds every letter's case; the core compares only ASCII's, as documented.
bool SamePathText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldedPathByte(x) == FoldedPathByte(y);
         });
}

Env* DefaultEnv() {
  static WindowsEnv* env = new WindowsEnv();
  return env;
}

}  // namespace kestrune
