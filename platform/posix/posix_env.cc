// The POSIX Env: open/read/write/fsync/rename/unlink and friends, errno mapped once here
// (PosixError); every failure names its call and path (Status::On).
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <system_error>
#include <thread>

#include "platform/env.h"
#include "platform/path_syntax.h"
#include "platform/posix/mount_identity.h"
#include "platform/secure_wipe.h"
#include "platform/standard_thread.h"

namespace kestrune {
namespace {

using Code = Status::Code;
constexpr SystemErrorCode kErrnoCodes[] = {
    {ENOENT, Code::kNotFound},     {ENOTDIR, Code::kNotFound},    {EEXIST, Code::kExists},
    {ENOSPC, Code::kNoSpace},      {EDQUOT, Code::kNoSpace},      {EFBIG, Code::kNoSpace},
    {EACCES, Code::kAccessDenied}, {EPERM, Code::kAccessDenied},  {EROFS, Code::kAccessDenied},
    {EISDIR, Code::kIsFolder},     {ENAMETOOLONG, Code::kTooLong}};

// The system's answer alone; the caller names the call and the path (Status::On).
Status PosixError(int error_number) {
  return Status::Error(CodeOfSystemError(static_cast<unsigned long>(error_number), kErrnoCodes),
                       std::strerror(error_number));
}

FileInfo ToFileInfo(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = FileInfo::Kind::kRegular;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileInfo::Kind::kFolder;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = FileInfo::Kind::kLink;
  }
  info.size = st.st_size;
  info.modified = {static_cast<std::int64_t>(st.st_mtim.tv_sec),
                   static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
  info.permissions = st.st_mode & 07777;
  info.device = st.st_dev;
  info.inode = st.st_ino;
  info.link_count = static_cast<std::uint64_t>(st.st_nlink);
  return info;
}

// The attribute that holds a file's POSIX access list (what getfacl shows beyond the mode).
constexpr char kAccessListAttribute[] = "system.posix_acl_access";

// True for the answers that mean "the file has no access list": none set, or a file system
// without them.
bool IsNoAccessList(int error_number) {
  return error_number == ENODATA || error_number == EOPNOTSUPP || error_number == ENOTSUP;
}

// The open file's mode bits, group and access list.
Status ReadAccessOf(int fd, FileAccess* access) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return PosixError(errno);
  access->permissions = st.st_mode & 07777;
  access->group = static_cast<std::uint32_t>(st.st_gid);
  access->access_list.clear();
  // The size is asked first; a list changed in between (ERANGE) is asked for again.
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, kAccessListAttribute, nullptr, 0);
    if (size < 0) return IsNoAccessList(errno) ? Status::Ok() : PosixError(errno);
    access->access_list.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(fd, kAccessListAttribute, access->access_list.data(),
                                    access->access_list.size());
    if (got >= 0) {
      access->access_list.resize(static_cast<std::size_t>(got));
      return Status::Ok();
    }
    if (errno != ERANGE) {
      access->access_list.clear();
      return IsNoAccessList(errno) ? Status::Ok() : PosixError(errno);
    }
  }
}

// The kind of a listed entry; asks the file system only when the listing does not say.
FileInfo::Kind EntryKind(int folder_fd, const struct dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return FileInfo::Kind::kRegular;
    case DT_DIR:
      return FileInfo::Kind::kFolder;
    case DT_LNK:
      return FileInfo::Kind::kLink;
    case DT_UNKNOWN:
      break;
    default:
      return FileInfo::Kind::kOther;
  }
  struct stat st;
  if (::fstatat(folder_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return FileInfo::Kind::kOther;
  }
  return ToFileInfo(st).kind;
}

class PosixSourceFile final : public SourceFile {
 public:
  // `opened` is what the descriptor referred to when it was opened: the first Stat answers
  // with it rather than asking the system again in the same instant.
  PosixSourceFile(int fd, const struct stat& opened, std::string path)
      : fd_(fd), opened_(opened), path_(std::move(path)) {}
  ~PosixSourceFile() override { ::close(fd_); }

  Status Read(std::uint8_t* buffer, std::size_t size, std::size_t* bytes_read) override {
    ssize_t got;
    do {
      got = ::read(fd_, buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      *bytes_read = 0;
      return PosixError(errno).On("read", path_);
    }
    *bytes_read = static_cast<std::size_t>(got);
    read_so_far_ += static_cast<std::uint64_t>(got);
    DropWhatWasRead();
    return Status::Ok();
  }

  Status Stat(FileInfo* info) override {
    if (opened_) {
      *info = ToFileInfo(*opened_);
      opened_.reset();
      return Status::Ok();
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) return PosixError(errno).On("stat", path_);
    *info = ToFileInfo(st);
    return Status::Ok();
  }

  Status ReadAccess(FileAccess* access) override {
    return ReadAccessOf(fd_, access).On("read the access of", path_);
  }

 private:
  // Every source is read once from start to end, and a converted source is deleted: its
  // pages are given back to the page cache in steps as they are read, so a large source
  // neither fills the cache with bytes nobody reads again nor leaves its deletion a whole
  // file's pages to free.
  void DropWhatWasRead() {
#if defined(__linux__)
    constexpr std::uint64_t kDropStep = 8 << 20;
    if (read_so_far_ - dropped_until_ < kDropStep) return;
    const std::uint64_t drop_end = read_so_far_ - read_so_far_ % kDropStep;
    (void)::posix_fadvise(fd_, static_cast<off_t>(dropped_until_),
                          static_cast<off_t>(drop_end - dropped_until_), POSIX_FADV_DONTNEED);
    dropped_until_ = drop_end;
#endif
  }

  int fd_;
  std::optional<struct stat> opened_;
  std::string path_;  // for messages
  std::uint64_t read_so_far_ = 0;
  std::uint64_t dropped_until_ = 0;
};

// Takes the descriptor's exclusive lock without waiting: 0, or the error number (EWOULDBLOCK
// when another holds it).
int LockWithoutWaiting(int fd) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return locked == 0 ? 0 : errno;
}

class PosixOutputFile final : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status Stat(FileInfo* info) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return PosixError(errno).On("stat", path_);
    *info = ToFileInfo(st);
    return Status::Ok();
  }

  Status Append(const std::uint8_t* bytes, std::size_t size) override {
    while (size > 0) {
      ssize_t written = ::write(fd_, bytes, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        return PosixError(errno).On("write", path_);
      }
      if (written == 0) return PosixError(ENOSPC).On("write", path_);
      bytes += written;
      size -= static_cast<std::size_t>(written);
    }
    return Status::Ok();
  }

  Status Sync() override {
    if (::fsync(fd_) != 0) return PosixError(errno).On("sync", path_);
    return Status::Ok();
  }

  void StartWriteBack(std::uint64_t offset, std::uint64_t length) override {
    // Linux only; elsewhere the later fsync does all the work.
#if defined(__linux__)
    // The range before this one has had a step's time to reach the disk: wait for it and let
    // the page cache give its pages back, so a large output reuses the same warm pages instead
    // of filling the cache (and first touching fresh memory) with bytes already on disk.
    if (previous_length_ > 0) {
      (void)::sync_file_range(
          fd_, previous_offset_, previous_length_,
          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
      (void)::posix_fadvise(fd_, previous_offset_, previous_length_, POSIX_FADV_DONTNEED);
    }
    (void)::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length),
                            SYNC_FILE_RANGE_WRITE);
    previous_offset_ = static_cast<off_t>(offset);
    previous_length_ = static_cast<off_t>(length);
#else
    (void)offset;
    (void)length;
#endif
  }

  Status SetTimes(FileTime time) override {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(time.seconds);
    times[0].tv_nsec = time.nanoseconds;
    times[1] = times[0];
    if (::futimens(fd_, times) != 0) return PosixError(errno).On("set the times of", path_);
    return Status::Ok();
  }

  Status SetPermissions(std::uint32_t permissions) override {
    const mode_t mode = static_cast<mode_t>(permissions & 07777 & ~withheld_permissions_);
    if (::fchmod(fd_, mode) != 0) return PosixError(errno).On("set the permissions of", path_);
    return Status::Ok();
  }

  // The group before the mode (a change of group may clear set-id bits), and the mode after
  // the access list: the list sets the mode's bits from its own entries (its mask becomes the
  // group bits), so the mode's narrowing of the source's bits comes last.
  Status SetAccess(const FileAccess& access) override {
    return GiveAccess(access).On("set the access of", path_);
  }

  Status Close() override {
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return PosixError(errno).On("close", path_);
    return Status::Ok();
  }

 private:
  Status GiveAccess(const FileAccess& access) {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return PosixError(errno);
    if (access.group && *access.group != st.st_gid &&
        ::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(*access.group)) != 0) {
      // The user is not in the source's group: the file's own group (the user's) must not get
      // what the source gave its group, nor, through the mask, what its list gave others.
      if (errno != EPERM) return PosixError(errno);
      withheld_permissions_ = S_IRWXG;
    }
    if (!access.access_list.empty()) {
      if (::fsetxattr(fd_, kAccessListAttribute, access.access_list.data(),
                      access.access_list.size(), 0) != 0) {
        return PosixError(errno);
      }
    } else if (::fremovexattr(fd_, kAccessListAttribute) != 0 && !IsNoAccessList(errno)) {
      // The list the folder's default gave it would stay: wider than the source.
      return PosixError(errno);
    }
    return SetPermissions(access.permissions);
  }

  int fd_;
  std::string path_;  // for messages
  // Bits SetPermissions never gives: the group class's once the source's group was refused.
  mode_t withheld_permissions_ = 0;
  // The range the last StartWriteBack began on, waited for and dropped by the next.
  off_t previous_offset_ = 0;
  off_t previous_length_ = 0;
};

// Holds the descriptor whose open file carries the flock; closing it releases the lock.
class PosixFileLock final : public FileLock {
 public:
  explicit PosixFileLock(int fd) : fd_(fd) {}
  ~PosixFileLock() override { ::close(fd_); }

 private:
  int fd_;
};

class PosixFileSystemHandle final : public FileSystemHandle {
 public:
  PosixFileSystemHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFileSystemHandle() override { ::close(fd_); }

  // syncfs reports the write-back errors of the file system since this descriptor was opened.
  Status Sync() override {
    if (::syncfs(fd_) != 0) return PosixError(errno).On("sync the file system of", path_);
    return Status::Ok();
  }

 private:
  int fd_;
  std::string path_;  // the folder it was opened by, for messages
};

// Standard input, output and error of a started program, all on /dev/null.
class NullStandardStreams {
 public:
  NullStandardStreams() {
    ok_ = ::posix_spawn_file_actions_init(&actions_) == 0;
    for (int fd = 0; ok_ && fd <= 2; ++fd) {
      ok_ = ::posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null",
                                               fd == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
    }
  }
  ~NullStandardStreams() { ::posix_spawn_file_actions_destroy(&actions_); }
  bool ok() const { return ok_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

// Opens `path` read-only (with `extra_flags`), flushes through the descriptor, closes it.
Status SyncThrough(const std::string& path, int extra_flags, int (*flush)(int)) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extra_flags);
  if (fd < 0) return PosixError(errno);
  Status status;
  if (flush(fd) != 0) status = PosixError(errno);
  ::close(fd);
  return status;
}

// The *at forms below take the folder descriptor names are resolved in: a PosixFolder's own,
// or AT_FDCWD for the Env's path calls.

// `path` is the name's full path, for messages and the file's own.
Status OpenSourceAt(int folder_fd, const char* name, const std::string& path,
                    std::unique_ptr<SourceFile>* file) {
  int fd = ::openat(folder_fd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return errno == ELOOP
               ? Status::OnPath(Status::Code::kIsLink, "open", path, "is a symbolic link")
               : PosixError(errno).On("open", path);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    Status status = PosixError(errno).On("stat", path);
    ::close(fd);
    return status;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::OnPath(Status::Code::kNotRegularFile, "open", path, "not a regular file");
  }
  // Regular files never block; reads go back to the ordinary blocking mode. The open set no
  // other status flag, so clearing them all clears O_NONBLOCK alone.
  ::fcntl(fd, F_SETFL, 0);
  *file = std::make_unique<PosixSourceFile>(fd, st, path);
  return Status::Ok();
}

// `path` is the name's full path, for messages and the file's own.
Status CreateOutputAt(int folder_fd, const char* name, const std::string& path,
                      std::uint32_t permissions, std::unique_ptr<OutputFile>* file) {
  int fd = ::openat(folder_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    static_cast<mode_t>(permissions & 0777));
  if (fd < 0) return PosixError(errno).On("create", path);
  auto output = std::make_unique<PosixOutputFile>(fd, path);
  // Only a cleanup that found the new name within that instant can hold it: it removes the
  // name, so the caller tries another. A file system without locks leaves the file unlocked;
  // nothing can take its lock to remove it either.
  if (LockWithoutWaiting(fd) == EWOULDBLOCK) {
    return Status::OnPath(Status::Code::kExists, "create", path, "taken by another");
  }
  *file = std::move(output);
  return Status::Ok();
}

Status StatAt(int folder_fd, const char* name, int flags, FileInfo* info) {
  struct stat st;
  if (::fstatat(folder_fd, name, &st, flags) != 0) return PosixError(errno);
  *info = ToFileInfo(st);
  return Status::Ok();
}

Status AddOwnerReadWriteAt(int folder_fd, const char* name) {
  const Status link = Status::Error(Status::Code::kIsLink, "is a symbolic link");
  struct stat st;
  if (::fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return PosixError(errno);
  if (S_ISLNK(st.st_mode)) return link;
  // Never through a link put in the name's place since: glibc changes the file it opened
  // without following a link (O_PATH), and refuses a link, which Linux gives no mode
  // (EOPNOTSUPP; also its answer where /proc is missing).
  const mode_t mode = (st.st_mode & 07777) | S_IRUSR | S_IWUSR;
  if (::fchmodat(folder_fd, name, mode, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == EOPNOTSUPP ? link : PosixError(errno);
  }
  return Status::Ok();
}

// The lock on the file open as `fd` (which `held` owns) into *lock, when the file is a regular
// file (and, with `owner_only`, the user's own). `path` is the name's full path, for messages.
Status LockOpenFile(int fd, std::unique_ptr<PosixFileLock> held, const std::string& path,
                    bool owner_only, std::unique_ptr<FileLock>* lock) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return PosixError(errno).On("lock", path);
  if (!S_ISREG(st.st_mode)) {
    return Status::OnPath(Status::Code::kNotRegularFile, "lock", path, "not a regular file");
  }
  if (owner_only && st.st_uid != ::geteuid()) {
    return Status::OnPath(Status::Code::kAccessDenied, "lock", path, "owned by another user");
  }
  if (int error_number = LockWithoutWaiting(fd); error_number != 0) {
    return error_number == EWOULDBLOCK
               ? Status::OnPath(Status::Code::kHeld, "lock", path, "held by another")
               : PosixError(error_number).On("lock", path);
  }
  *lock = std::move(held);
  return Status::Ok();
}

// A failed open of a name to lock: a final symbolic link is refused as such.
Status LockOpenError(int error_number, const std::string& path) {
  return error_number == ELOOP
             ? Status::OnPath(Status::Code::kIsLink, "lock", path, "is a symbolic link")
             : PosixError(error_number).On("lock", path);
}

// `path` is the name's full path, for messages.
Status TryLockExistingFileAt(int folder_fd, const char* name, const std::string& path,
                             std::unique_ptr<FileLock>* lock) {
  lock->reset();
  int fd = ::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return LockOpenError(errno, path);
  return LockOpenFile(fd, std::make_unique<PosixFileLock>(fd), path, /*owner_only=*/false, lock);
}

Status RemoveUnlockedFileAt(int folder_fd, const char* name,
                            const std::function<bool(const FileInfo&)>& may_remove, bool* removed) {
  *removed = false;
  int fd = ::openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ELOOP ? Status::Ok() : PosixError(errno);
  PosixFileLock lock(fd);
  struct stat held;
  if (::fstat(fd, &held) != 0) return PosixError(errno);
  if (!S_ISREG(held.st_mode)) return Status::Ok();
  if (int error_number = LockWithoutWaiting(fd); error_number != 0) {
    return error_number == EWOULDBLOCK ? Status::Ok() : PosixError(error_number);
  }
  // Asked again under the lock: the holder may have changed the file before it let go.
  if (::fstat(fd, &held) != 0) return PosixError(errno);
  if (!may_remove(ToFileInfo(held))) return Status::Ok();
  struct stat named;
  if (::fstatat(folder_fd, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return PosixError(errno);
  if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) return Status::Ok();
  if (::unlinkat(folder_fd, name, 0) != 0) return PosixError(errno);
  *removed = true;
  return Status::Ok();
}

// Lists the folder open as `folder_fd` (which stays open and keeps its position): a fresh
// descriptor of the same folder is read, so a listing always starts at the first entry.
Status ListAt(int folder_fd, const char* name, std::vector<FolderEntry>* entries) {
  entries->clear();
  int fd = ::openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return PosixError(errno);
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    Status status = PosixError(errno);
    ::close(fd);
    return status;
  }
  Status status;
  for (;;) {
    errno = 0;
    const struct dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      if (errno != 0) status = PosixError(errno);
      break;
    }
    const std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    FolderEntry listed{std::string(entry_name), EntryKind(::dirfd(folder), *entry)};
    entries->push_back(std::move(listed));
  }
  ::closedir(folder);
  return status;
}

// A fresh descriptor of the folder, so the handle sees the write-back errors from its own open on.
// `path` is the folder's full path, for messages.
Status OpenFileSystemAt(int folder_fd, const char* name, const std::string& path,
                        std::unique_ptr<FileSystemHandle>* handle) {
  int fd = ::openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return PosixError(errno).On("open the file system of", path);
  *handle = std::make_unique<PosixFileSystemHandle>(fd, path);
  return Status::Ok();
}

class PosixFolder final : public Folder {
 public:
  PosixFolder(int fd, std::string path, const MountedIdentity& mounted)
      : fd_(fd), path_(std::move(path)), mounted_(mounted) {}
  ~PosixFolder() override { ::close(fd_); }

  // Opens `name` in the folder `folder_fd` (AT_FDCWD: a path) as a folder. With
  // `follow_links` false, a symbolic link is refused as kNotFolder, as is anything else. With a
  // `parent`, a folder on another mount than the parent's is refused as kMountPoint.
  static Status Open(int folder_fd, const std::string& name, std::string path, bool follow_links,
                     const MountedIdentity* parent, std::unique_ptr<Folder>* folder) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
    int fd = ::openat(folder_fd, name.empty() ? "." : name.c_str(), flags);
    if (fd < 0) {
      if (errno != ENOTDIR && (errno != ELOOP || follow_links)) {
        return PosixError(errno).On("open the folder", path);
      }
      // With O_DIRECTORY, Linux answers ENOTDIR for a final link too: ask what the name is.
      struct stat named;
      const bool link = !follow_links &&
                        ::fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(named.st_mode);
      return Status::OnPath(Status::Code::kNotFolder, "open the folder", path,
                            link ? "is a symbolic link" : "not a folder");
    }
    // What was opened decides, not what the name named before.
    MountedIdentity mounted;
    if (int error_number = StatMountAt(fd, "", /*follow_links=*/false, &mounted);
        error_number != 0) {
      ::close(fd);
      return PosixError(error_number).On("stat", path);
    }
    if (parent != nullptr && OnAnotherMount(*parent, mounted)) {
      ::close(fd);
      return Status::OnPath(Status::Code::kMountPoint, "enter the folder", path,
                            "a mount point (another file system, or a bind mount)");
    }
    *folder = std::make_unique<PosixFolder>(fd, std::move(path), mounted);
    return Status::Ok();
  }

  const std::string& path() const override { return path_; }
  const FileIdentity& identity() const override { return mounted_.identity; }

  Status List(std::vector<FolderEntry>* entries) override {
    return ListAt(fd_, ".", entries).On("list", path_);
  }

  Status StatEntry(const std::string& name, FileInfo* info) override {
    return StatAt(fd_, name.c_str(), AT_SYMLINK_NOFOLLOW, info).On("stat", Full(name));
  }

  Status OpenSource(const std::string& name, std::unique_ptr<SourceFile>* file) override {
    return OpenSourceAt(fd_, name.c_str(), Full(name), file);
  }

  Status CreateOutput(const std::string& name, std::uint32_t permissions,
                      std::unique_ptr<OutputFile>* file) override {
    return CreateOutputAt(fd_, name.c_str(), Full(name), permissions, file);
  }

  Status Rename(const std::string& from, const std::string& to) override {
    if (::renameat(fd_, from.c_str(), fd_, to.c_str()) != 0) {
      return PosixError(errno).On("rename", Full(from), Full(to));
    }
    return Status::Ok();
  }

  Status Link(const std::string& existing, const std::string& new_name) override {
    if (::linkat(fd_, existing.c_str(), fd_, new_name.c_str(), 0) != 0) {
      return PosixError(errno).On("link", Full(existing), Full(new_name));
    }
    return Status::Ok();
  }

  Status Remove(const std::string& name) override {
    if (::unlinkat(fd_, name.c_str(), 0) != 0) return PosixError(errno).On("remove", Full(name));
    return Status::Ok();
  }

  Status AddOwnerReadWrite(const std::string& name) override {
    return AddOwnerReadWriteAt(fd_, name.c_str()).On("change the permissions of", Full(name));
  }

  Status Sync() override {
    if (::fsync(fd_) != 0) return PosixError(errno).On("sync the folder", path_);
    return Status::Ok();
  }

  Status TryLockExistingFile(const std::string& name, std::unique_ptr<FileLock>* lock) override {
    return TryLockExistingFileAt(fd_, name.c_str(), Full(name), lock);
  }

  Status RemoveUnlockedFile(const std::string& name,
                            const std::function<bool(const FileInfo&)>& may_remove,
                            bool* removed) override {
    return RemoveUnlockedFileAt(fd_, name.c_str(), may_remove, removed).On("remove", Full(name));
  }

  Status OpenFileSystem(std::unique_ptr<FileSystemHandle>* handle) override {
    return OpenFileSystemAt(fd_, ".", path_, handle);
  }

  Status OpenSubfolder(const std::string& name, std::unique_ptr<Folder>* folder) override {
    return Open(fd_, name, JoinPath(path_, name), /*follow_links=*/false, &mounted_, folder);
  }

 private:
  // The full path of a name in this folder, for messages.
  std::string Full(const std::string& name) const { return JoinPath(path_, name); }

  int fd_;
  std::string path_;
  MountedIdentity mounted_;
};

class PosixEnv final : public Env {
 public:
  Status OpenSource(const std::string& path, std::unique_ptr<SourceFile>* file) override {
    return OpenSourceAt(AT_FDCWD, path.c_str(), path, file);
  }

  Status CreateOutput(const std::string& path, std::uint32_t permissions,
                      std::unique_ptr<OutputFile>* file) override {
    return CreateOutputAt(AT_FDCWD, path.c_str(), path, permissions, file);
  }

  Status StatPath(const std::string& path, FileInfo* info) override {
    return StatAt(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, info).On("stat", path);
  }

  Status StatTarget(const std::string& path, FileInfo* info) override {
    return StatAt(AT_FDCWD, path.c_str(), 0, info).On("stat", path);
  }

  Status ListFolder(const std::string& path, std::vector<FolderEntry>* entries) override {
    return ListAt(AT_FDCWD, path.c_str(), entries).On("list", path);
  }

  bool PathExists(const std::string& path) override {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }

  Status RenameFile(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return PosixError(errno).On("rename", from, to);
    return Status::Ok();
  }

  Status LinkFile(const std::string& existing, const std::string& new_name) override {
    if (::link(existing.c_str(), new_name.c_str()) != 0) {
      return PosixError(errno).On("link", existing, new_name);
    }
    return Status::Ok();
  }

  Status RemoveFile(const std::string& path) override {
    if (::unlink(path.c_str()) != 0) return PosixError(errno).On("remove", path);
    return Status::Ok();
  }

  Status AddOwnerReadWrite(const std::string& path) override {
    return AddOwnerReadWriteAt(AT_FDCWD, path.c_str()).On("change the permissions of", path);
  }

  Status OpenFolder(const std::string& path, std::unique_ptr<Folder>* folder) override {
    return PosixFolder::Open(AT_FDCWD, path, path, /*follow_links=*/true, nullptr, folder);
  }

  Status CreateFolder(const std::string& path, std::uint32_t permissions) override {
    if (::mkdir(path.c_str(), static_cast<mode_t>(permissions & 0777)) != 0) {
      return PosixError(errno).On("create the folder", path);
    }
    return Status::Ok();
  }

  Status SyncFolder(const std::string& path) override {
    return SyncThrough(path, O_DIRECTORY, ::fsync).On("sync the folder", path);
  }

  Status OpenFileSystem(const std::string& path,
                        std::unique_ptr<FileSystemHandle>* handle) override {
    return OpenFileSystemAt(AT_FDCWD, path.c_str(), path, handle);
  }

  std::size_t OpenFileBudget() override {
    static const std::size_t kBudget = [] {
      struct rlimit limit;
      if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return std::size_t{256};
      if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
      }
      constexpr rlim_t kLargest = 1 << 20;
      return static_cast<std::size_t>(
          limit.rlim_cur == RLIM_INFINITY ? kLargest : std::min(limit.rlim_cur, kLargest));
    }();
    return kBudget;
  }

  std::optional<std::string> GetEnvironment(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  std::optional<std::string> MachineDataFolder() override { return std::nullopt; }

  std::string ProgramPath() override {
    std::string path(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
  }

  Status WorkingFolder(std::string_view drive, std::string* folder) override {
    if (!drive.empty()) {
      return Status::OnPath(Code::kNotFound, "read the working folder of", drive,
                            "this system has no drives");
    }
    // Sized by getcwd itself, so a folder deeper than PATH_MAX is read whole or not at all.
    char* const path = ::getcwd(nullptr, 0);
    if (path == nullptr) return PosixError(errno).On("read", "the working folder");
    std::string read(path);
    std::free(path);
    // Older C libraries answer "(unreachable)/..." for a folder outside the process's root.
    if (!IsAbsolutePath(read)) {
      return Status::OnPath(Code::kNotFound, "read", "the working folder", "not reachable");
    }
    *folder = std::move(read);
    return Status::Ok();
  }

  LocalDate Today() override { return Now().date; }

  LocalDateTime Now() override {
    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return {{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
            local.tm_hour,
            local.tm_min,
            local.tm_sec};
  }

  std::int64_t MonotonicMilliseconds() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  std::uint64_t UniqueNumber() override {
    static thread_local std::mt19937_64 generator{std::random_device{}() ^
                                                  static_cast<std::uint64_t>(::getpid())};
    return generator();
  }

  Status RandomBytes(std::uint8_t* bytes, std::size_t size) override {
    std::size_t filled = 0;
    while (filled < size) {
      const ssize_t got = ::getrandom(bytes + filled, size - filled, 0);
      if (got < 0) {
        if (errno == EINTR) continue;
        return PosixError(errno);
      }
      filled += static_cast<std::size_t>(got);  // a large request may come back short
    }
    return Status::Ok();
  }

  Status ConvertText(std::string_view from_encoding, std::string_view to_encoding,
                     std::string_view text, std::string* converted) override {
    iconv_t cd = ::iconv_open(std::string(to_encoding).c_str(), std::string(from_encoding).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return PosixError(errno);
    std::string out(text.size() * 4 + 16, '\0');
    char* in_ptr = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    std::size_t result = ::iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    int error_number = errno;
    if (result != static_cast<std::size_t>(-1)) {
      result = ::iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
      error_number = errno;
    }
    ::iconv_close(cd);
    if (result == static_cast<std::size_t>(-1)) {
      SecureWipe(out);
      if (error_number == EILSEQ || error_number == EINVAL) {
        return Status::Error(Status::Code::kOther,
                             "a character has no form in " + std::string(to_encoding));
      }
      return PosixError(error_number);
    }
    out.resize(out.size() - out_left);
    *converted = std::move(out);
    return Status::Ok();
  }

  std::string LocaleEncoding() override {
    // The user's locale decides how typed text is encoded; set once by the front end.
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset != nullptr && *codeset != '\0' ? codeset : "UTF-8";
  }

  Status TryLockFile(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    lock->reset();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                    S_IRUSR | S_IWUSR);
    if (fd < 0) return LockOpenError(errno, path);
    return LockOpenFile(fd, std::make_unique<PosixFileLock>(fd), path, /*owner_only=*/true, lock);
  }

  Status TryLockExistingFile(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    return TryLockExistingFileAt(AT_FDCWD, path.c_str(), path, lock);
  }

  Status RemoveUnlockedFile(const std::string& path,
                            const std::function<bool(const FileInfo&)>& may_remove,
                            bool* removed) override {
    return RemoveUnlockedFileAt(AT_FDCWD, path.c_str(), may_remove, removed).On("remove", path);
  }

  std::string UserIdText() override { return std::to_string(::geteuid()); }

  Status RunProgram(const std::vector<std::string>& argv) override {
    if (argv.empty() || argv[0].empty()) {
      return Status::Error(Status::Code::kNotFound, "no program named");
    }
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
      arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    NullStandardStreams streams;
    if (!streams.ok()) return Status::Error(Status::Code::kOther, "cannot prepare " + argv[0]);
    pid_t child = 0;
    int error_number =
        ::posix_spawnp(&child, arguments[0], streams.actions(), nullptr, arguments.data(), environ);
    if (error_number != 0) {
      Status status = PosixError(error_number);
      return Status::Error(status.code(), argv[0] + ": " + status.message());
    }
    int wait_status = 0;
    pid_t waited;
    do {
      waited = ::waitpid(child, &wait_status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
      return Status::Error(Status::Code::kOther, argv[0] + ": " + std::strerror(errno));
    }
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) return Status::Ok();
    if (WIFEXITED(wait_status)) {
      return Status::Error(Status::Code::kOther, argv[0] + " exited with status " +
                                                     std::to_string(WEXITSTATUS(wait_status)));
    }
    return Status::Error(Status::Code::kOther, argv[0] + " ended abnormally");
  }

  Status StartThread(std::function<void()> body, std::unique_ptr<Thread>* thread) override {
    return StartStandardThread(std::move(body), thread);
  }

  void SleepForMilliseconds(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

}  // namespace

bool SamePathText(std::string_view a, std::string_view b) { return a == b; }

Env* DefaultEnv() {
  static PosixEnv* env = new PosixEnv();
  return env;
}

}  // namespace kestrune
