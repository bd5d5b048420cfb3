// Env: every file, folder, time, environment, text-conversion and thread service the core
// uses. The core reaches the operating system only through this interface; posix/ and windows/
// implement it for the product, and an EnvWrapper (env_wrapper.h) passes it on to another Env.
// Where the two systems differ, the comment says so; what it leaves unsaid holds on both.
// Thread rule: an Env is shared by all threads and every call is safe from any thread.
// Files opened through it belong to the caller and are used by one thread at a time.
// Paths are the platform's own bytes (UTF-8 with '/' on POSIX; UTF-8 with '\\' or '/' on Windows,
// where text that is not UTF-8 fails).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace kestrune {

struct FileTime {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

struct FileInfo {
  enum class Kind { kRegular, kFolder, kLink, kOther };
  Kind kind = Kind::kOther;
  std::int64_t size = 0;
  FileTime modified;
  std::uint32_t permissions = 0;  // the 0777 bits (Windows: 0666, or 0444 when read-only)
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t link_count = 0;  // how many names the file has
};

struct LocalDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

struct LocalDateTime {
  LocalDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Who may read and change a file, read from a source's open file and given to its output's
// before any content is written. The platform fills and applies it; the core only carries it
// and may take bits away from `permissions`.
struct FileAccess {
  std::uint32_t permissions = 0;  // the 07777 bits, as FileInfo has them
  // POSIX: the file's group. Windows: none.
  std::optional<std::uint32_t> group;
  // The system's own form of the file's access list, empty when the file has none of its own.
  // Linux: the bytes of the system.posix_acl_access attribute. Windows: a self-relative
  // security descriptor holding the whole DACL, its inherited entries made explicit, protected
  // (empty for a null DACL, or where the file system keeps none).
  std::vector<std::uint8_t> access_list;
};

// One entry of a folder listing ("." and ".." are never listed).
struct FolderEntry {
  std::string name;
  // A symbolic link is kLink, never followed. A folder another file system is mounted on is
  // kFolder, which Folder::OpenSubfolder refuses as another mount (kMountPoint). Windows: the
  // same for a volume mount point, a junction or a symbolic link to a folder (a name surrogate);
  // any other reparse point (a cloud file's placeholder, a deduplicated file) is kLink.
  FileInfo::Kind kind = FileInfo::Kind::kOther;
};

// A source opened for reading. Not shared between threads.
class SourceFile {
 public:
  virtual ~SourceFile() = default;
  // Reads up to `size` bytes into `buffer`; *bytes_read is 0 at the end of the file.
  [[nodiscard]] virtual Status Read(std::uint8_t* buffer, std::size_t size,
                                    std::size_t* bytes_read) = 0;
  // What the open descriptor refers to (not what the path names now).
  [[nodiscard]] virtual Status Stat(FileInfo* info) = 0;
  // Who may read and change the open file (for its output's OutputFile::SetAccess).
  [[nodiscard]] virtual Status ReadAccess(FileAccess* access) = 0;
};

// A new file being written. Not shared between threads. Closed by the destructor when
// Close() was not called. While it is open it holds the file's exclusive lock (where the file
// system has locks), so RemoveUnlockedFile never takes it for abandoned.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // What the open descriptor refers to (its identity stays when the file is renamed).
  [[nodiscard]] virtual Status Stat(FileInfo* info) = 0;
  // Writes all `size` bytes or fails (a short write is an error: no space, quota, ...).
  [[nodiscard]] virtual Status Append(const std::uint8_t* bytes, std::size_t size) = 0;
  // Forces written bytes to the disk.
  [[nodiscard]] virtual Status Sync() = 0;
  // A hint: start sending these written bytes to the disk now, without waiting, so that a
  // later Sync finds little left to do. Durability still takes Sync.
  virtual void StartWriteBack(std::uint64_t offset, std::uint64_t length) {
    (void)offset;
    (void)length;
  }
  // Sets both the access and the modification time.
  [[nodiscard]] virtual Status SetTimes(FileTime time) = 0;
  [[nodiscard]] virtual Status SetPermissions(std::uint32_t permissions) = 0;
  // Gives the file `access` (from SourceFile::ReadAccess) in place of what it got when it was
  // made, an access list inherited from its folder included. POSIX: the group where the user
  // may set it (where not, the group class gets no bits, now or from a later SetPermissions),
  // then the access list or none, then the permission bits. Windows: the DACL, protected, so
  // nothing its folder hands down is added to it, now or later, when `access` has one; without,
  // the file keeps inheriting. Fails rather than leave the file more open than `access` says.
  [[nodiscard]] virtual Status SetAccess(const FileAccess& access) = 0;
  [[nodiscard]] virtual Status Close() = 0;
};

// A thread started through the Env; joined by Join() or by the destructor.
class Thread {
 public:
  virtual ~Thread() = default;
  virtual void Join() = 0;
};

// An exclusive lock held on a file; released when the object goes. Not shared between threads.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// An open handle on one file system. Sync flushes everything written to that file system and
// reports every write-back error that happened there since the handle was opened, even one
// another program's flush has already seen. Not shared between threads.
class FileSystemHandle {
 public:
  virtual ~FileSystemHandle() = default;
  [[nodiscard]] virtual Status Sync() = 0;
};

// Which file or folder something is: the file system it lives on and its number there (POSIX:
// st_dev and st_ino; Windows: the volume serial number and the file index).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
inline FileIdentity IdentityOf(const FileInfo& info) { return {info.device, info.inode}; }

// One open folder, and the operations a walk and a conversion need on the names inside it.
// Every `name` is a single name in this folder (no separator); a final symbolic link is never
// followed. Once open, the folder stays the one that was opened: on POSIX the calls are relative
// to its descriptor, so renaming it or putting a link in its place changes nothing for them; on
// Windows the calls go by its path, which the held handle (sharing no delete) keeps from being
// renamed or replaced, by this process or another (Wine enforces that too), while the names
// inside stay free. The path text it was reached by is kept for messages and traces, and on
// Windows for those calls.
// Thread rule: used by one thread at a time; files and folders opened through it may outlive it.
class Folder {
 public:
  virtual ~Folder() = default;
  // The text the folder was reached by; names joined to it (JoinPath) spell the full paths.
  virtual const std::string& path() const = 0;
  // What was opened (not what the path names now).
  virtual const FileIdentity& identity() const = 0;

  // The entries in the order the file system gives them.
  [[nodiscard]] virtual Status List(std::vector<FolderEntry>* entries) = 0;
  // What the name is, never following a symbolic link.
  [[nodiscard]] virtual Status StatEntry(const std::string& name, FileInfo* info) = 0;
  // As Env::OpenSource, for a name in this folder.
  [[nodiscard]] virtual Status OpenSource(const std::string& name,
                                          std::unique_ptr<SourceFile>* file) = 0;
  // As Env::CreateOutput, for a name in this folder.
  [[nodiscard]] virtual Status CreateOutput(const std::string& name, std::uint32_t permissions,
                                            std::unique_ptr<OutputFile>* file) = 0;
  // Moves `from` onto `to` inside this folder, replacing a file already named `to`.
  [[nodiscard]] virtual Status Rename(const std::string& from, const std::string& to) = 0;
  // Gives the file `existing` the second name `new_name` in this folder.
  [[nodiscard]] virtual Status Link(const std::string& existing, const std::string& new_name) = 0;
  [[nodiscard]] virtual Status Remove(const std::string& name) = 0;
  // As Env::AddOwnerReadWrite (u+rw only), for a name in this folder.
  [[nodiscard]] virtual Status AddOwnerReadWrite(const std::string& name) = 0;
  // As Env::SyncFolder, for this folder.
  [[nodiscard]] virtual Status Sync() = 0;
  // As Env::TryLockExistingFile, for a name in this folder.
  [[nodiscard]] virtual Status TryLockExistingFile(const std::string& name,
                                                   std::unique_ptr<FileLock>* lock) = 0;
  // As Env::RemoveUnlockedFile, for a name in this folder.
  [[nodiscard]] virtual Status RemoveUnlockedFile(
      const std::string& name, const std::function<bool(const FileInfo&)>& may_remove,
      bool* removed) = 0;
  // A handle on the file system holding this folder, as Env::OpenFileSystem.
  [[nodiscard]] virtual Status OpenFileSystem(std::unique_ptr<FileSystemHandle>* handle) = 0;
  // Opens the subfolder `name` without following a link (nor, on Windows, any reparse point),
  // and never leaves this folder's mount. Fails with kNotFolder when the name is a link or
  // anything but a folder, and with kMountPoint when it is another mount: POSIX, a folder whose
  // device, or mount id (statx, where the kernel gives it), differs from this folder's (another
  // file system, a bind mount, a btrfs subvolume); Windows, a volume mount point, a junction or
  // a symbolic link to a folder.
  [[nodiscard]] virtual Status OpenSubfolder(const std::string& name,
                                             std::unique_ptr<Folder>* folder) = 0;
};

class Env {
 public:
  virtual ~Env() = default;

  // Opens an existing regular file for reading. Never follows a final symbolic link and
  // never blocks on a FIFO or device; anything but a regular file is refused.
  [[nodiscard]] virtual Status OpenSource(const std::string& path,
                                          std::unique_ptr<SourceFile>* file) = 0;
  // Creates a new file for writing and takes its exclusive lock, held while it stays open;
  // fails with kExists when the name is taken.
  [[nodiscard]] virtual Status CreateOutput(const std::string& path, std::uint32_t permissions,
                                            std::unique_ptr<OutputFile>* file) = 0;

  // What the path names, without following a final symbolic link.
  [[nodiscard]] virtual Status StatPath(const std::string& path, FileInfo* info) = 0;
  // What the path names, following symbolic links to the end.
  [[nodiscard]] virtual Status StatTarget(const std::string& path, FileInfo* info) = 0;
  // True when a file, folder or link of that name exists.
  virtual bool PathExists(const std::string& path) = 0;
  // The folder's entries in the order the file system gives them.
  [[nodiscard]] virtual Status ListFolder(const std::string& path,
                                          std::vector<FolderEntry>* entries) = 0;

  // Moves `from` onto `to` in one step, replacing a file already named `to`.
  [[nodiscard]] virtual Status RenameFile(const std::string& from, const std::string& to) = 0;
  // Gives the file `existing` the second name `new_name` (which must not exist).
  [[nodiscard]] virtual Status LinkFile(const std::string& existing,
                                        const std::string& new_name) = 0;
  [[nodiscard]] virtual Status RemoveFile(const std::string& path) = 0;
  // Adds read and write for the owner only (u+rw); group and others are never touched.
  [[nodiscard]] virtual Status AddOwnerReadWrite(const std::string& path) = 0;

  // Opens the folder `path` names, following symbolic links (what the user named is taken as
  // it stands; a walk below it opens each subfolder with Folder::OpenSubfolder). An empty path
  // is the current folder, its path text empty. Fails with kNotFolder when it is no folder.
  [[nodiscard]] virtual Status OpenFolder(const std::string& path,
                                          std::unique_ptr<Folder>* folder) = 0;
  // Creates one folder with at most `permissions` (the process's umask may take bits away).
  [[nodiscard]] virtual Status CreateFolder(const std::string& path, std::uint32_t permissions) = 0;
  // Makes the folder's entries (names created, renamed or removed in it) durable. Windows: does
  // nothing and succeeds, even for a missing folder: every rename there returns only once its
  // new name is on the disk, and a folder's handle cannot be flushed there.
  [[nodiscard]] virtual Status SyncFolder(const std::string& path) = 0;
  // A handle on the file system that holds the folder `path`: its Sync makes the data and
  // names of every file on it durable with one flush. Open it before the writes it must vouch
  // for: errors from before it was opened are not reported to it. Windows: unsupported (a
  // volume's flush needs administrator rights); it always fails, and callers sync each file.
  [[nodiscard]] virtual Status OpenFileSystem(const std::string& path,
                                              std::unique_ptr<FileSystemHandle>* handle) = 0;
  // How many files the process may keep open at once (POSIX: the first call raises the limit as
  // far as the system allows; Windows: a fixed number, as handles are no scarce resource).
  virtual std::size_t OpenFileBudget() = 0;

  virtual std::optional<std::string> GetEnvironment(const std::string& name) = 0;
  // The running program's own file, or empty when the system does not say.
  virtual std::string ProgramPath() = 0;
  // The working folder relative paths are read against, absolute and as the system reports it
  // (POSIX: getcwd's answer): for an empty `drive` the process's own; on Windows, for
  // a drive such as "C:" (WorkingFolderDrive, path_syntax.h), that drive's: the process's own
  // when it is the current drive, else the one the system keeps for the drive (the variable
  // "=C:"), else its root. POSIX has no drives: any other `drive` fails. Fails, saying why,
  // when the folder cannot be read (POSIX: it has been removed, say); never answers a guess.
  [[nodiscard]] virtual Status WorkingFolder(std::string_view drive, std::string* folder) = 0;
  // The system's own folder for data shared by every user of the machine, where the system
  // names one (Windows: the known folder ProgramData); none elsewhere.
  virtual std::optional<std::string> MachineDataFolder() = 0;
  virtual LocalDate Today() = 0;
  virtual LocalDateTime Now() = 0;
  // A clock for measuring intervals; never goes back.
  virtual std::int64_t MonotonicMilliseconds() = 0;
  // A number for unique temporary names; not for secrets.
  virtual std::uint64_t UniqueNumber() = 0;
  // Fills `bytes` from the system's cryptographic random source (for secrets). Fails when the
  // source cannot give them; never falls back to a weaker one.
  [[nodiscard]] virtual Status RandomBytes(std::uint8_t* bytes, std::size_t size) = 0;

  // Converts text between two encodings known to the system (e.g. "UTF-8" to "CP932").
  // Fails when a character has no form in the target encoding or the input is malformed.
  [[nodiscard]] virtual Status ConvertText(std::string_view from_encoding,
                                           std::string_view to_encoding, std::string_view text,
                                           std::string* converted) = 0;
  // The encoding of the user's locale, e.g. "UTF-8" (always "UTF-8" on Windows, where paths and
  // text are converted from UTF-16).
  virtual std::string LocaleEncoding() = 0;

  // Takes an exclusive lock on the file without waiting, creating it (owner read and write
  // only) when missing, into *lock (null on failure). A final symbolic link (kIsLink), anything
  // but a regular file (kNotRegularFile) and a file owned by another user (kAccessDenied) are
  // refused; kHeld when another holder has the lock.
  [[nodiscard]] virtual Status TryLockFile(const std::string& path,
                                           std::unique_ptr<FileLock>* lock) = 0;
  // Takes the exclusive lock of an existing regular file without waiting into *lock (null on
  // failure); never creates it and never follows a final symbolic link. Fails as TryLockFile
  // does (kNotFound for a missing file).
  [[nodiscard]] virtual Status TryLockExistingFile(const std::string& path,
                                                   std::unique_ptr<FileLock>* lock) = 0;
  // Removes the regular file `path` when no live holder has it locked and `may_remove` agrees
  // with what it is (asked under the lock); a final symbolic link is never followed, and the
  // name is removed only while it still names the file that was locked. *removed says whether
  // it went; a file left alone for any of those reasons is no failure.
  [[nodiscard]] virtual Status RemoveUnlockedFile(
      const std::string& path, const std::function<bool(const FileInfo&)>& may_remove,
      bool* removed) = 0;
  // The effective user's id as text (decimal on POSIX; the user's SID on Windows).
  virtual std::string UserIdText() = 0;
  // Runs argv[0], looked up on PATH, with these arguments and no shell, and waits for it. Its
  // input and output go nowhere. Fails with kNotFound when there is no such program, and
  // when it cannot start, is killed or exits with a status other than 0.
  [[nodiscard]] virtual Status RunProgram(const std::vector<std::string>& argv) = 0;

  [[nodiscard]] virtual Status StartThread(std::function<void()> body,
                                           std::unique_ptr<Thread>* thread) = 0;
  virtual void SleepForMilliseconds(int milliseconds) = 0;
};

// True when two path texts name the same path by the file system's rule for names: the
// exact bytes on POSIX; on Windows ASCII letters in either case and '/' or '\\' as separator.
bool SamePathText(std::string_view a, std::string_view b);

// The platform's real Env; lives for the whole process.
Env* DefaultEnv();

}  // namespace kestrune
