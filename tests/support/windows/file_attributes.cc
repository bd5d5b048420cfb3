// The file helpers of temp_folder.h that need the system's own calls: the file's times through
// a handle, in 100 ns steps since 1601.
#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "platform/windows/wide_text.h"
#include "tests/support/temp_folder.h"

namespace kestrune::testing {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

HANDLE OpenForTimes(const std::string& path, DWORD access) {
  // Backup semantics are what lets CreateFileW open a folder as well as a file. Sharing
  // everything, deletion included, keeps this handle from blocking others.
  HANDLE handle = ::CreateFileW(std::filesystem::path(path).wstring().c_str(), access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return handle;
}

FileTime FromFileTime(const FILETIME& time) {
  // The 64-bit count comes in two halves. For 116,444,736,010,000,005 ticks the division gives
  // 11,644,473,601 s, so the result is 1 s after 1970 and 5 ticks, or 500 ns. Half a second before
  // 1970 becomes -1 s and 500,000,000 ns: the nanoseconds stay positive.
  const std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return {ticks / kTicksPerSecond - kSecondsFrom1601To1970,
          static_cast<std::int32_t>(ticks % kTicksPerSecond * 100)};
}

FILETIME ToFileTime(FileTime time) {
  // The inverse of FromFileTime, except that nanoseconds below a full tick are dropped: 250 ns is
  // stored as 2 ticks and reads back as 200.
  const auto ticks = static_cast<std::uint64_t>(
      (time.seconds + kSecondsFrom1601To1970) * kTicksPerSecond + time.nanoseconds / 100);
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The access time when `access` is set, else the modification time.
FileTime TimeOf(const std::string& path, bool access) {
  HANDLE handle = OpenForTimes(path, FILE_READ_ATTRIBUTES);
  FILETIME accessed{};
  FILETIME modified{};
  const BOOL ok = ::GetFileTime(handle, nullptr, &accessed, &modified);
  ::CloseHandle(handle);
  if (!ok) throw std::runtime_error("cannot read the times of " + path);
  return FromFileTime(access ? accessed : modified);
}

}  // namespace

void MakeFifo(const std::string& path) {
  throw std::runtime_error("Windows has no FIFO in the file system: " + path);
}

UnreadableSource::UnreadableSource(const std::string& path) {
  // The file must be written before it is held. The share mode of 0 then makes further opens for
  // reading or writing fail with ERROR_SHARING_VIOLATION, the error cause_ is built from, until
  // the destructor closes the handle.
  WriteFile(path, {1, 2, 3});
  HANDLE held = ::CreateFileW(std::filesystem::path(path).wstring().c_str(), GENERIC_READ, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path + " open");
  holder_ = held;
  cause_ = Cause(FileCause::kCannotOpen, WindowsError(ERROR_SHARING_VIOLATION));
}
UnreadableSource::~UnreadableSource() { ::CloseHandle(static_cast<HANDLE>(holder_)); }

// Just the owner's write bit counts: 0755 is kept as 0666, and 0555 as 0444.
std::uint32_t ModeAsKept(std::uint32_t mode) { return (mode & 0200) != 0 ? 0666 : 0444; }
std::uint32_t FolderModeAsKept(std::uint32_t mode) {
  (void)mode;
  return 0777;
}
// Rounds down to whole 100 ns ticks, as a trip through ToFileTime and FromFileTime does: 199
// becomes 100.
FileTime TimeAsKept(FileTime time) { return {time.seconds, time.nanoseconds / 100 * 100}; }

int AddSystemOnlyEntries(const std::string& root, const std::string& sub) {
  (void)root;
  (void)sub;
  // Nothing is added here, so the caller has 0 extra entries to count.
  return 0;
}

FileTime ModifiedTimeOf(const std::string& path) { return TimeOf(path, false); }
FileTime AccessTimeOf(const std::string& path) { return TimeOf(path, true); }

void SetFileTimes(const std::string& path, FileTime time) {
  HANDLE handle = OpenForTimes(path, FILE_WRITE_ATTRIBUTES);
  const FILETIME when = ToFileTime(time);
  // Access and modification time get the same value; the null leaves the creation time alone.
  const BOOL ok = ::SetFileTime(handle, nullptr, &when, &when);
  ::CloseHandle(handle);
  if (!ok) throw std::runtime_error("cannot set the times of " + path);
}

}  // namespace kestrune::testing
