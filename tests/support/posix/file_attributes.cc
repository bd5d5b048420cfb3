// The file helpers of temp_folder.h that need the system's own calls: stat and utimensat.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "tests/support/temp_folder.h"

namespace kestrune::testing {
namespace {

// Follows a final symbolic link, unlike ModeOf, so a link reports its target's times and a
// dangling one throws.
struct stat StatOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
  return st;
}

}  // namespace

void MakeFifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make the FIFO " + path);
}

// The cause is fixed in advance as the one for a FIFO. The destructor leaves the FIFO on disk, so
// its removal falls to whoever owns the folder.
UnreadableSource::UnreadableSource(const std::string& path) : cause_(FileCause::kNotRegularFile) {
  MakeFifo(path);
}
UnreadableSource::~UnreadableSource() = default;

std::uint32_t ModeAsKept(std::uint32_t mode) { return mode; }
std::uint32_t FolderModeAsKept(std::uint32_t mode) { return mode; }
FileTime TimeAsKept(FileTime time) { return time; }

int AddSystemOnlyEntries(const std::string& root, const std::string& sub) {
  // POSIX names are plain bytes in which only '/' and NUL are barred, so a newline, invalid UTF-8
  // and a backslash are all allowed.
  const char* const names[] = {"new\nline", "\xff\xfe not utf-8", "日本語のファイル.txt",
                               "ソ\\ends in a backslash byte"};
  for (const char* name : names) WriteFile(root + "/" + name, {1, 2, 3});
  // `sub` must exist already. The links need no existing target, so a.txt may be missing when
  // link.txt is made.
  std::filesystem::create_directory_symlink(root, sub + "/loop");
  std::filesystem::create_symlink(root + "/a.txt", root + "/link.txt");
  std::filesystem::create_directory_symlink(sub, root + "/link-to-sub");
  MakeFifo(root + "/fifo");
  // Counts just the names array, 4; the three links and the FIFO are not regular files.
  return static_cast<int>(std::size(names));
}

FileTime ModifiedTimeOf(const std::string& path) {
  const struct stat st = StatOf(path);
  return {st.st_mtim.tv_sec, static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
}

FileTime AccessTimeOf(const std::string& path) {
  const struct stat st = StatOf(path);
  return {st.st_atim.tv_sec, static_cast<std::int32_t>(st.st_atim.tv_nsec)};
}

void SetFileTimes(const std::string& path, FileTime time) {
  // utimensat takes the access time first and the modification time second; both get the same
  // value here.
  struct timespec times[2] = {{time.seconds, time.nanoseconds}, {time.seconds, time.nanoseconds}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
    throw std::runtime_error("cannot set the times of " + path);
  }
}

}  // namespace kestrune::testing
