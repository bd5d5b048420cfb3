// FaultEnv: an Env for tests that passes every call to a real Env (an EnvWrapper) and fails the
// ones its switches name, so failure paths run without root, a full disk or a slow machine. It
// also keeps a trace of the calls that change the file system, so tests can check their order.
// Folders it opens are wrapped the same way: a call through a Folder fires the same switch, and
// is traced with the same full path, as the Env's own call on that path. A test may also give
// it a FakeClock and a ChosenRandom in place of the real clock and random source.
// Thread rule: switches are set before the code under test runs; calls are safe from any
// thread. The wrapped Env must outlive the FaultEnv.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "platform/env_wrapper.h"
#include "tests/support/fake_clock.h"
#include "tests/support/unsynced_data.h"

namespace kestrune {

// Fails calls number `first` .. `first + times - 1` of one operation (counted from 1).
// first = 0: never fails. times = -1: fails every call from `first` on.
struct FaultSwitch {
  int first = 0;
  int times = 1;

  static FaultSwitch Nth(int n) { return {n, 1}; }
  static FaultSwitch FromNth(int n) { return {n, -1}; }
  bool Fires(int call_number) const {
    return first > 0 && call_number >= first && (times < 0 || call_number < first + times);
  }
};

// The operations a FaultEnv counts and may fail, one for each switch of Faults (named as its
// field), the ones Faults::before_call hears of, and the ones its trace records.
enum class FaultOperation {
  kOpenSource,
  kStatSource,
  kReadAccess,
  kStatPath,
  kReadError,
  kShortRead,
  kResizeSource,
  kCreateOutput,
  kSetAccess,
  kWrite,
  kWriteBack,
  kSync,
  kClose,
  kRename,
  kRenameInUse,
  kLink,
  kRemove,
  kRemoveInUse,
  kRemoveUnlocked,
  kAddOwnerReadWrite,
  kSyncFolder,
  kSyncFileSystem,
  kOpenFileSystem,
  kCreateFolder,
  kStartThread,
  kListFolder,
  kOpenFolder,
  kMountedFolder,
  kLockFile,
  kRunProgram,
  kRandomBytes,
  kWorkingFolder,
};
inline constexpr std::size_t kFaultOperationCount =
    static_cast<std::size_t>(FaultOperation::kWorkingFolder) + 1;

struct Faults {
  FaultSwitch open_source;    // OpenSource fails (as if access were denied)
  FaultSwitch stat_source;    // SourceFile::Stat fails
  FaultSwitch read_access;    // SourceFile::ReadAccess fails
  FaultSwitch stat_path;      // StatPath fails with an I/O error
  FaultSwitch read_error;     // SourceFile::Read fails with an I/O error
  FaultSwitch short_read;     // SourceFile::Read returns half of what it would
  FaultSwitch resize_source;  // after this Read the source grows (or shrinks) by size_change
  int size_change = 1;
  // Runs after every SourceFile::Read with the source's path: a test's own change to the real
  // file system at that moment (replace, grow or delete a file under the run).
  std::function<void(const std::string& source_path)> after_read;
  FaultSwitch create_output;  // CreateOutput fails (as if access were denied)
  FaultSwitch set_access;     // OutputFile::SetAccess fails (as if the system refused it)
  FaultSwitch write;          // OutputFile::Append fails with "no space"
  // OutputFile::Append succeeds, but writing its bytes back to the disk fails later: the
  // file's next Sync and the next Sync of each file-system handle opened before it say so.
  FaultSwitch write_back;
  FaultSwitch sync;                // OutputFile::Sync fails
  FaultSwitch close;               // OutputFile::Close fails
  FaultSwitch rename;              // RenameFile fails
  FaultSwitch rename_in_use;       // RenameFile fails as if another program held the file
  FaultSwitch link;                // LinkFile fails
  FaultSwitch remove;              // RemoveFile fails (as if access were denied)
  FaultSwitch remove_in_use;       // RemoveFile fails as if another program held the file
  FaultSwitch sync_folder;         // SyncFolder fails
  FaultSwitch sync_file_system;    // FileSystemHandle::Sync fails
  FaultSwitch open_file_system;    // OpenFileSystem fails
  FaultSwitch create_folder;       // CreateFolder fails
  FaultSwitch start_thread;        // StartThread fails
  FaultSwitch list_folder;         // ListFolder fails (as if access were denied)
  FaultSwitch open_folder;         // OpenFolder and Folder::OpenSubfolder fail (access denied)
  FaultSwitch mounted_folder;      // Folder::OpenSubfolder refuses as another mount (kMountPoint)
  FaultSwitch lock_file;           // TryLockFile fails with kHeld (as if held elsewhere)
  FaultSwitch run_program;         // RunProgram fails without starting the program
  FaultSwitch random_bytes;        // RandomBytes fails (as if the system had no random source)
  FaultSwitch working_folder;      // WorkingFolder fails (as if the folder had been removed)
  int open_source_delay_ms = 0;    // OpenSource waits this long first (a slow disk)
  int list_folder_delay_ms = 0;    // ListFolder waits this long first (a slow disk)
  std::optional<LocalDate> today;  // the date Today() and Now() answer
  // Variables GetEnvironment answers in place of the real environment (nullopt: unset).
  std::map<std::string, std::optional<std::string>> environment;
  // When set, what MachineDataFolder() answers in place of the system's own folder (nullopt
  // inside: none, as on a system that names no such folder).
  std::optional<std::optional<std::string>> machine_data_folder;
  // When set, OpenFileBudget() answers this instead of the real budget.
  std::optional<std::size_t> open_file_budget;
  // Runs before each file-system call with its operation (kOpenSource, kCreateOutput, kStatPath,
  // kListFolder, kOpenFolder, kRename, kLink, kRemove, kRemoveUnlocked, kSyncFolder) and the
  // full path it is about (a rename's or link's first): a test's own change to the real file
  // system at that moment, such as a folder swapped for a link.
  std::function<void(FaultOperation operation, const std::string& path)> before_call;
  // When set, hears of every change (and may stop the machine): a power cut's model.
  UnsyncedData* unsynced_data = nullptr;
};

// Bytes a test chooses, given by RandomBytes in place of the system's random source.
using ChosenRandom = std::function<void(std::uint8_t* bytes, std::size_t size)>;

class FaultEnv final : public EnvWrapper {
 public:
  explicit FaultEnv(Env* target) : EnvWrapper(target) {}

  Faults& faults() { return faults_; }
  // From now on MonotonicMilliseconds and SleepForMilliseconds are this clock's (set before the
  // code under test runs). Returns it, for its slept_ms().
  FakeClock& UseFakeClock(std::int64_t step_ms = 0);
  // From now on RandomBytes fills from `source` (set before the code under test runs; a
  // random_bytes switch still fails the calls it names).
  void UseChosenRandom(ChosenRandom source) { chosen_random_ = std::move(source); }
  // "create P", "access P" (SetAccess), "sync P", "close P", "rename A -> B", "link A -> B",
  // "remove P", "remove-unlocked P", "chmod u+rw P", "sync-folder P", "open-fs P", "syncfs P" (P:
  // the folder the handle was opened on), "mkdir P", "run ARGV..." (programs that ran and exited
  // with 0), in call order (successful calls only). Locks are the wrapped Env's own: on POSIX, two
  // opens of one file in this process conflict as two processes would.
  std::vector<std::string> trace() const;
  // How many times an operation was called.
  int calls(FaultOperation operation) const;

  Status OpenSource(const std::string& path, std::unique_ptr<SourceFile>* file) override;
  Status CreateOutput(const std::string& path, std::uint32_t permissions,
                      std::unique_ptr<OutputFile>* file) override;
  Status StatPath(const std::string& path, FileInfo* info) override;
  Status StatTarget(const std::string& path, FileInfo* info) override;
  Status ListFolder(const std::string& path, std::vector<FolderEntry>* entries) override;
  Status RenameFile(const std::string& from, const std::string& to) override;
  Status LinkFile(const std::string& existing, const std::string& new_name) override;
  Status RemoveFile(const std::string& path) override;
  Status AddOwnerReadWrite(const std::string& path) override;
  Status OpenFolder(const std::string& path, std::unique_ptr<Folder>* folder) override;
  Status CreateFolder(const std::string& path, std::uint32_t permissions) override;
  Status SyncFolder(const std::string& path) override;
  Status OpenFileSystem(const std::string& path,
                        std::unique_ptr<FileSystemHandle>* handle) override;
  std::size_t OpenFileBudget() override;
  std::optional<std::string> GetEnvironment(const std::string& name) override;
  std::optional<std::string> MachineDataFolder() override;
  Status WorkingFolder(std::string_view drive, std::string* folder) override;
  LocalDate Today() override;
  LocalDateTime Now() override;
  std::int64_t MonotonicMilliseconds() override;
  Status RandomBytes(std::uint8_t* bytes, std::size_t size) override;
  Status TryLockFile(const std::string& path, std::unique_ptr<FileLock>* lock) override;
  Status RemoveUnlockedFile(const std::string& path,
                            const std::function<bool(const FileInfo&)>& may_remove,
                            bool* removed) override;
  Status RunProgram(const std::vector<std::string>& argv) override;
  Status StartThread(std::function<void()> body, std::unique_ptr<Thread>* thread) override;
  void SleepForMilliseconds(int milliseconds) override;

  // The faults, trace and model of one operation on `path`, around `call` (the wrapped Env's
  // or a wrapped Folder's own call). Used by the Env calls above and the wrapped folders.
  using Call = std::function<Status()>;
  Status Opening(const std::string& path,
                 const std::function<Status(std::unique_ptr<SourceFile>*)>& call,
                 std::unique_ptr<SourceFile>* file);
  Status Creating(const std::string& path,
                  const std::function<Status(std::unique_ptr<OutputFile>*)>& call,
                  std::unique_ptr<OutputFile>* file);
  Status Statting(const std::string& path, const Call& call);
  Status Listing(const std::string& path, std::vector<FolderEntry>* entries,
                 const std::function<Status(std::vector<FolderEntry>*)>& call);
  Status OpeningFolder(const std::string& path,
                       const std::function<Status(std::unique_ptr<Folder>*)>& call,
                       std::unique_ptr<Folder>* folder);
  // OpeningFolder for Folder::OpenSubfolder, which may also be refused as another mount.
  Status OpeningSubfolder(const std::string& path,
                          const std::function<Status(std::unique_ptr<Folder>*)>& call,
                          std::unique_ptr<Folder>* folder);
  Status Renaming(const std::string& from, const std::string& to, const Call& call);
  Status Linking(const std::string& existing, const std::string& new_name, const Call& call);
  Status Removing(const std::string& path, const Call& call);
  Status AddingOwnerReadWrite(const std::string& path, const Call& call);
  Status SyncingFolder(const std::string& path, const Call& call);
  Status RemovingUnlocked(const std::string& path, bool* removed, const Call& call);
  Status OpeningFileSystem(const std::string& path,
                           const std::function<Status(std::unique_ptr<FileSystemHandle>*)>& call,
                           std::unique_ptr<FileSystemHandle>* handle);

  // Used by the wrapped files.
  bool Fires(FaultOperation operation, const FaultSwitch& fault_switch);
  // True when the unsynced-data model has stopped the machine: the change must fail.
  bool MachineStopped();
  // Adds "WORD SUBJECT" to the trace, WORD the operation's own (see trace()).
  void Record(FaultOperation operation, const std::string& subject);
  // Write-back errors so far (Faults::write_back); a handle compares it with its own count.
  std::uint64_t write_back_errors() const { return write_back_errors_.load(); }
  void NoteWriteBackError() { write_back_errors_.fetch_add(1); }

 private:
  void BeforeCall(FaultOperation operation, const std::string& path);

  Faults faults_;
  std::unique_ptr<FakeClock> fake_clock_;
  ChosenRandom chosen_random_;
  mutable std::mutex mutex_;
  std::vector<std::string> trace_;
  std::array<int, kFaultOperationCount> call_counts_{};
  std::atomic<std::uint64_t> write_back_errors_{0};
};

}  // namespace kestrune
