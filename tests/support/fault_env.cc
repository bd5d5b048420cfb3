/*
 * Wraps another Env so a test can make chosen calls fail and read back which changes went through.
 * The path calls of FaultEnv and the by-name calls of FaultFolder meet in shared handlers that
 * take the real call as a function, so one fault switch counts both kinds. A change typically runs
 * the test's hook, asks whether the modelled machine has stopped, tries its switches, makes the
 * real call, then notes a success in the trace and the unsynced-data model. Opened files, folders
 * and handles are wrapped too and point back to the FaultEnv, which must outlive them.
 */
#include "tests/support/fault_env.h"

#include <algorithm>
#include <filesystem>

#include "platform/path_syntax.h"

namespace kestrune {
namespace {

// Every failure the double injects is made here.
Status Injected(Status::Code code, const std::string& what) {
  return Status::Error(code, "injected fault: " + what);
}

// An injected failure of the call `operation` on `path` (to `to`, for a rename or a link),
// worded as the real Env words its own: "rename a -> b: injected fault: rename".
Status Injected(Status::Code code, std::string_view operation, std::string_view path,
                const std::string& what, std::string_view to = {}) {
  return Status::OnPaths(code, operation, path, to, "injected fault: " + what);
}

// What a changing call returns once the unsynced-data model lets no further change begin. The real
// Env is not called then, so the disk stays as it was at the stop.
Status Stopped() { return Injected(Status::Code::kOther, "the machine has stopped"); }

// How the trace names an operation that changed something.
const char* TraceWord(FaultOperation operation) {
  // Tests compare trace lines as text, such as "sync " followed by a path, so changing a word here
  // breaks them. An operation that is newly recorded needs a case of its own, or it shows as "?".
  switch (operation) {
    case FaultOperation::kCreateOutput:
      return "create";
    case FaultOperation::kSetAccess:
      return "access";
    case FaultOperation::kSync:
      return "sync";
    case FaultOperation::kClose:
      return "close";
    case FaultOperation::kRename:
      return "rename";
    case FaultOperation::kLink:
      return "link";
    case FaultOperation::kRemove:
      return "remove";
    case FaultOperation::kRemoveUnlocked:
      return "remove-unlocked";
    case FaultOperation::kAddOwnerReadWrite:
      return "chmod u+rw";
    case FaultOperation::kSyncFolder:
      return "sync-folder";
    case FaultOperation::kOpenFileSystem:
      return "open-fs";
    case FaultOperation::kSyncFileSystem:
      return "syncfs";
    case FaultOperation::kCreateFolder:
      return "mkdir";
    case FaultOperation::kRunProgram:
      return "run";
    default:
      return "?";
  }
}

// A source file whose reads can fail, come up short, or find the file resized under them. It owns
// the real file and only borrows the FaultEnv.
class FaultSourceFile final : public SourceFile {
 public:
  FaultSourceFile(FaultEnv* env, std::string path, std::unique_ptr<SourceFile> target)
      : env_(env), path_(std::move(path)), target_(std::move(target)) {}

  Status Read(std::uint8_t* buffer, std::size_t size, std::size_t* bytes_read) override {
    Faults& faults = env_->faults();
    // An injected failure returns before the other switches are asked, so their counts take in
    // only the reads that got past this one. The byte count is zeroed so that the caller cannot
    // use a stale one.
    if (env_->Fires(FaultOperation::kReadError, faults.read_error)) {
      *bytes_read = 0;
      return Injected(Status::Code::kOther, "read", path_, "read error");
    }
    // A short read asks the real file for half: a request for 4096 bytes becomes one for 2048. The
    // rest is not lost, as the next read goes on from there.
    bool short_read = env_->Fires(FaultOperation::kShortRead, faults.short_read);
    Status status = target_->Read(buffer, short_read ? size / 2 : size, bytes_read);
    // The resize comes after the bytes were read, so the caller holds data from the old size and
    // can notice the change only at a later read or stat.
    if (env_->Fires(FaultOperation::kResizeSource, faults.resize_source)) {
      std::error_code ignored;
      auto size = std::filesystem::file_size(path_, ignored);
      std::filesystem::resize_file(path_, size + faults.size_change, ignored);
    }
    // Runs after a failed real read too, but not after an injected read error, which has already
    // returned.
    if (faults.after_read) faults.after_read(path_);
    return status;
  }

  Status Stat(FileInfo* info) override {
    if (env_->Fires(FaultOperation::kStatSource, env_->faults().stat_source)) {
      return Injected(Status::Code::kOther, "stat", path_, "stat");
    }
    return target_->Stat(info);
  }

  Status ReadAccess(FileAccess* access) override {
    if (env_->Fires(FaultOperation::kReadAccess, env_->faults().read_access)) {
      return Injected(Status::Code::kOther, "read the access of", path_, "read access");
    }
    return target_->ReadAccess(access);
  }

 private:
  FaultEnv* env_;
  std::string path_;
  std::unique_ptr<SourceFile> target_;
};

// An output file that can fail as a disk does: at once on a write, or later, when a sync reports a
// write that seemed to succeed. What reached the real file is also told to the unsynced-data
// model, when there is one.
class FaultOutputFile final : public OutputFile {
 public:
  FaultOutputFile(FaultEnv* env, std::string path, std::unique_ptr<OutputFile> target,
                  int model_file)
      : env_(env), path_(std::move(path)), target_(std::move(target)), model_file_(model_file) {}

  Status Append(const std::uint8_t* bytes, std::size_t size) override {
    // Asked before the switch, so a write refused by the stop does not count as a call of kWrite.
    if (env_->MachineStopped()) return Stopped();
    UnsyncedData* model = env_->faults().unsynced_data;
    if (env_->Fires(FaultOperation::kWrite, env_->faults().write)) {
      // Like a full disk: part of the bytes may land before the failure.
      if (target_->Append(bytes, size / 2).ok() && model) {
        // Of 100 bytes, 50 land before the failure. The model hears of them only if the real file
        // took them; otherwise it would differ from the disk.
        model->Appended(model_file_, bytes, size / 2);
      }
      return Injected(Status::Code::kNoSpace, "write", path_, "no space left");
    }
    Status status = target_->Append(bytes, size);
    if (status.ok() && model) model->Appended(model_file_, bytes, size);
    // The caller still sees success here, as with a system that caches writes. The error comes out
    // at this file's next Sync, and at the Sync of file system handles that were open by now.
    if (status.ok() && env_->Fires(FaultOperation::kWriteBack, env_->faults().write_back)) {
      write_back_failed_ = true;
      env_->NoteWriteBackError();
    }
    return status;
  }
  Status Stat(FileInfo* info) override { return target_->Stat(info); }
  Status Sync() override {
    if (env_->MachineStopped()) return Stopped();
    if (env_->Fires(FaultOperation::kSync, env_->faults().sync))
      return Injected(Status::Code::kOther, "sync", path_, "sync");
    // Reported once and then cleared, so a second Sync can succeed although the earlier bytes were
    // reported lost. Code that merely repeats a failed sync would therefore wrongly take the file
    // for durable.
    if (write_back_failed_) {
      write_back_failed_ = false;
      return Injected(Status::Code::kOther, "sync", path_, "write-back error");
    }
    Status status = target_->Sync();
    if (status.ok()) {
      env_->Record(FaultOperation::kSync, path_);
      // The model counts the bytes as flushed only after the real flush worked.
      if (UnsyncedData* model = env_->faults().unsynced_data) model->Synced(model_file_);
    }
    return status;
  }
  // Times and permissions go straight to the real file: they have no switch and leave no trace
  // line.
  Status SetTimes(FileTime time) override { return target_->SetTimes(time); }
  Status SetPermissions(std::uint32_t permissions) override {
    return target_->SetPermissions(permissions);
  }
  Status SetAccess(const FileAccess& access) override {
    if (env_->Fires(FaultOperation::kSetAccess, env_->faults().set_access)) {
      return Injected(Status::Code::kAccessDenied, "set the access of", path_, "set access");
    }
    Status status = target_->SetAccess(access);
    if (status.ok()) env_->Record(FaultOperation::kSetAccess, path_);
    return status;
  }
  Status Close() override {
    // The real file is closed even when a failure is then injected, so the test leaves no open
    // file behind. Such a close does not appear in the trace.
    Status status = target_->Close();
    if (env_->Fires(FaultOperation::kClose, env_->faults().close))
      return Injected(Status::Code::kOther, "close", path_, "close");
    if (status.ok()) env_->Record(FaultOperation::kClose, path_);
    return status;
  }

 private:
  FaultEnv* env_;
  std::string path_;
  std::unique_ptr<OutputFile> target_;
  int model_file_;  // the file's number in the unsynced-data model, when there is one
  // Set by the Append that fires write_back, cleared by the Sync that reports it.
  bool write_back_failed_ = false;
};

// A handle for flushing a whole file system. Besides its own switch, it reports write-back errors
// of output files written through the same FaultEnv, whichever file they struck.
class FaultFileSystemHandle final : public FileSystemHandle {
 public:
  // The count is taken at opening, so errors from before it are not this handle's to report. Each
  // handle keeps its own mark, so two open handles each report the same error.
  FaultFileSystemHandle(FaultEnv* env, std::string path, std::unique_ptr<FileSystemHandle> target)
      : env_(env),
        path_(std::move(path)),
        target_(std::move(target)),
        errors_seen_(env->write_back_errors()) {}

  Status Sync() override {
    if (env_->MachineStopped()) return Stopped();
    if (env_->Fires(FaultOperation::kSyncFileSystem, env_->faults().sync_file_system)) {
      return Injected(Status::Code::kOther, "sync the file system of", path_, "sync file system");
    }
    Status status = target_->Sync();
    // Comparing counts folds several errors into one report: opened at 2, with two more failed
    // write-backs, the count is 4, this Sync fails and moves the mark to 4, and the next one can
    // succeed. The report replaces whatever the real sync returned.
    if (const std::uint64_t errors = env_->write_back_errors(); errors != errors_seen_) {
      errors_seen_ = errors;
      return Injected(Status::Code::kOther, "sync the file system of", path_, "write-back error");
    }
    if (status.ok()) {
      env_->Record(FaultOperation::kSyncFileSystem, path_);
      if (UnsyncedData* model = env_->faults().unsynced_data) model->FileSystemSynced();
    }
    return status;
  }

 private:
  FaultEnv* env_;
  std::string path_;
  std::unique_ptr<FileSystemHandle> target_;
  std::uint64_t errors_seen_;  // write-back errors already reported (or from before the open)
};

// A folder of the wrapped Env: each call goes through the FaultEnv's handling of the same
// operation on the folder's path joined with the name.
class FaultFolder final : public Folder {
 public:
  FaultFolder(FaultEnv* env, std::unique_ptr<Folder> target)
      : env_(env), target_(std::move(target)) {}

  const std::string& path() const override { return target_->path(); }
  const FileIdentity& identity() const override { return target_->identity(); }

  // The lambda captures by reference, here and in the calls below. That holds because the handlers
  // call it before they return and keep no copy.
  Status List(std::vector<FolderEntry>* entries) override {
    return env_->Listing(target_->path(), entries,
                         [&](std::vector<FolderEntry>* listed) { return target_->List(listed); });
  }
  Status StatEntry(const std::string& name, FileInfo* info) override {
    return env_->Statting(Full(name), [&] { return target_->StatEntry(name, info); });
  }
  Status OpenSource(const std::string& name, std::unique_ptr<SourceFile>* file) override {
    return env_->Opening(
        Full(name),
        [&](std::unique_ptr<SourceFile>* opened) { return target_->OpenSource(name, opened); },
        file);
  }
  Status CreateOutput(const std::string& name, std::uint32_t permissions,
                      std::unique_ptr<OutputFile>* file) override {
    return env_->Creating(
        Full(name),
        [&](std::unique_ptr<OutputFile>* created) {
          return target_->CreateOutput(name, permissions, created);
        },
        file);
  }
  Status Rename(const std::string& from, const std::string& to) override {
    // Both names are made full paths, so a rename inside a folder reads the same in the trace as
    // one made by path.
    return env_->Renaming(Full(from), Full(to), [&] { return target_->Rename(from, to); });
  }
  Status Link(const std::string& existing, const std::string& new_name) override {
    return env_->Linking(Full(existing), Full(new_name),
                         [&] { return target_->Link(existing, new_name); });
  }
  Status Remove(const std::string& name) override {
    return env_->Removing(Full(name), [&] { return target_->Remove(name); });
  }
  Status AddOwnerReadWrite(const std::string& name) override {
    return env_->AddingOwnerReadWrite(Full(name), [&] { return target_->AddOwnerReadWrite(name); });
  }
  // Traced as the folder's path with a final separator, as a writer names its folder.
  Status Sync() override {
    return env_->SyncingFolder(JoinPath(target_->path(), ""), [&] { return target_->Sync(); });
  }
  // Goes straight to the real folder: the lock_file switch works on TryLockFile alone, and no hook
  // or trace line is involved.
  Status TryLockExistingFile(const std::string& name, std::unique_ptr<FileLock>* lock) override {
    return target_->TryLockExistingFile(name, lock);
  }
  Status RemoveUnlockedFile(const std::string& name,
                            const std::function<bool(const FileInfo&)>& may_remove,
                            bool* removed) override {
    return env_->RemovingUnlocked(Full(name), removed, [&] {
      return target_->RemoveUnlockedFile(name, may_remove, removed);
    });
  }
  // Traced with the folder's path as a writer names its folder, as DurableGroup opened it.
  Status OpenFileSystem(std::unique_ptr<FileSystemHandle>* handle) override {
    return env_->OpeningFileSystem(
        JoinPath(target_->path(), ""),
        [&](std::unique_ptr<FileSystemHandle>* opened) { return target_->OpenFileSystem(opened); },
        handle);
  }
  Status OpenSubfolder(const std::string& name, std::unique_ptr<Folder>* folder) override {
    // The subfolder comes back wrapped as well, so calls at any depth stay under the fault
    // switches.
    return env_->OpeningSubfolder(
        Full(name),
        [&](std::unique_ptr<Folder>* opened) { return target_->OpenSubfolder(name, opened); },
        folder);
  }

 private:
  std::string Full(const std::string& name) const { return JoinPath(target_->path(), name); }

  FaultEnv* env_;
  std::unique_ptr<Folder> target_;
};

}  // namespace

// Counts the call whether or not the switch is set, starting at 1, so a switch set from the first
// call on hits the very first one. The lock gives calls from several threads different numbers.
bool FaultEnv::Fires(FaultOperation operation, const FaultSwitch& fault_switch) {
  std::lock_guard<std::mutex> lock(mutex_);
  return fault_switch.Fires(++call_counts_[static_cast<std::size_t>(operation)]);
}

// Asking is itself the model's BeginChange, so each call that asks does so once, and before its
// fault switch is counted. Without a model the machine never stops.
bool FaultEnv::MachineStopped() {
  return faults_.unsynced_data != nullptr && !faults_.unsynced_data->BeginChange();
}

// Includes calls that were made to fail, but not those turned away earlier by a stopped machine.
int FaultEnv::calls(FaultOperation operation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return call_counts_[static_cast<std::size_t>(operation)];
}

// Called after the real call has succeeded, so with several threads the trace gives the order of
// completion, not of starting. The text is built before the lock is taken to keep the locked part
// short.
void FaultEnv::Record(FaultOperation operation, const std::string& subject) {
  std::string event = std::string(TraceWord(operation)) + " " + subject;
  std::lock_guard<std::mutex> lock(mutex_);
  trace_.push_back(std::move(event));
}

// Returns a copy, so the caller can go through it while other threads still record.
std::vector<std::string> FaultEnv::trace() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return trace_;
}

// The hook comes before the stop check and the switches, and runs without the mutex, so it may
// itself call this Env. For a rename or a link it is given the source path only.
void FaultEnv::BeforeCall(FaultOperation operation, const std::string& path) {
  if (faults_.before_call) faults_.before_call(operation, path);
}

Status FaultEnv::Opening(const std::string& path,
                         const std::function<Status(std::unique_ptr<SourceFile>*)>& call,
                         std::unique_ptr<SourceFile>* file) {
  BeforeCall(FaultOperation::kOpenSource, path);
  // Sleeps on the wrapped Env, not on the fake clock, so this delay is not shortened when a fake
  // clock is in use.
  if (faults_.open_source_delay_ms > 0)
    target()->SleepForMilliseconds(faults_.open_source_delay_ms);
  if (Fires(FaultOperation::kOpenSource, faults_.open_source)) {
    return Injected(Status::Code::kAccessDenied, "open", path, "open");
  }
  // From here on the local name hides the method target(). The real call fills this pointer and
  // not the caller's, which is left as it was when the call fails.
  std::unique_ptr<SourceFile> target;
  Status status = call(&target);
  if (status.ok()) *file = std::make_unique<FaultSourceFile>(this, path, std::move(target));
  return status;
}

Status FaultEnv::Creating(const std::string& path,
                          const std::function<Status(std::unique_ptr<OutputFile>*)>& call,
                          std::unique_ptr<OutputFile>* file) {
  BeforeCall(FaultOperation::kCreateOutput, path);
  if (MachineStopped()) return Stopped();
  if (Fires(FaultOperation::kCreateOutput, faults_.create_output)) {
    return Injected(Status::Code::kAccessDenied, "create", path, "create");
  }
  std::unique_ptr<OutputFile> target;
  Status status = call(&target);
  if (status.ok()) {
    Record(FaultOperation::kCreateOutput, path);
    // The number ties later appends and syncs to this file in the model. It is -1 when there is no
    // model, so a test must set the model before it creates the files it wants followed.
    const int model_file = faults_.unsynced_data ? faults_.unsynced_data->Created(path) : -1;
    *file = std::make_unique<FaultOutputFile>(this, path, std::move(target), model_file);
  }
  return status;
}

// StatPath, StatTarget and a folder's StatEntry all come here, so the nth call of stat_path is
// counted over the three together.
Status FaultEnv::Statting(const std::string& path, const Call& call) {
  BeforeCall(FaultOperation::kStatPath, path);
  if (Fires(FaultOperation::kStatPath, faults_.stat_path))
    return Injected(Status::Code::kOther, "stat", path, "stat");
  return call();
}

Status FaultEnv::Listing(const std::string& path, std::vector<FolderEntry>* entries,
                         const std::function<Status(std::vector<FolderEntry>*)>& call) {
  BeforeCall(FaultOperation::kListFolder, path);
  if (faults_.list_folder_delay_ms > 0)
    target()->SleepForMilliseconds(faults_.list_folder_delay_ms);
  if (Fires(FaultOperation::kListFolder, faults_.list_folder)) {
    // Emptied so that entries from an earlier listing cannot pass for the result of the failed
    // one.
    entries->clear();
    return Injected(Status::Code::kAccessDenied, "list", path, "list folder");
  }
  return call(entries);
}

Status FaultEnv::OpeningFolder(const std::string& path,
                               const std::function<Status(std::unique_ptr<Folder>*)>& call,
                               std::unique_ptr<Folder>* folder) {
  BeforeCall(FaultOperation::kOpenFolder, path);
  if (Fires(FaultOperation::kOpenFolder, faults_.open_folder)) {
    return Injected(Status::Code::kAccessDenied, "open the folder", path, "open folder");
  }
  std::unique_ptr<Folder> target;
  Status status = call(&target);
  // The wrapper is needed for more than the folder itself: without it, files opened by name would
  // go past the fault switches and the trace.
  if (status.ok()) *folder = std::make_unique<FaultFolder>(this, std::move(target));
  return status;
}

Status FaultEnv::OpeningSubfolder(const std::string& path,
                                  const std::function<Status(std::unique_ptr<Folder>*)>& call,
                                  std::unique_ptr<Folder>* folder) {
  // Fires before the folder is opened, so such a call neither runs the hook nor counts toward
  // open_folder. Other subfolders count there together with folders opened by path.
  if (Fires(FaultOperation::kMountedFolder, faults_.mounted_folder)) {
    return Injected(Status::Code::kMountPoint, "enter the folder", path, "another mount");
  }
  return OpeningFolder(path, call, folder);
}

Status FaultEnv::Renaming(const std::string& from, const std::string& to, const Call& call) {
  BeforeCall(FaultOperation::kRename, from);
  if (MachineStopped()) return Stopped();
  // Two switches for two causes, a plain failure and a file in use. Neither lets the real call
  // happen, so both names stay as they were, and the second counts only renames the first let
  // through.
  if (Fires(FaultOperation::kRename, faults_.rename))
    return Injected(Status::Code::kOther, "rename", from, "rename", to);
  if (Fires(FaultOperation::kRenameInUse, faults_.rename_in_use)) {
    return Injected(Status::Code::kInUse, "rename", from, "rename of a file in use", to);
  }
  Status status = call();
  // The real rename comes first and the notes after it, so a rename that failed by itself reaches
  // neither the trace nor the model.
  if (status.ok()) {
    Record(FaultOperation::kRename, from + " -> " + to);
    if (faults_.unsynced_data) faults_.unsynced_data->Renamed(from, to);
  }
  return status;
}

Status FaultEnv::Linking(const std::string& existing, const std::string& new_name,
                         const Call& call) {
  BeforeCall(FaultOperation::kLink, existing);
  if (MachineStopped()) return Stopped();
  if (Fires(FaultOperation::kLink, faults_.link))
    return Injected(Status::Code::kOther, "link", existing, "link", new_name);
  Status status = call();
  if (status.ok()) {
    Record(FaultOperation::kLink, existing + " -> " + new_name);
    if (faults_.unsynced_data) faults_.unsynced_data->Linked(existing, new_name);
  }
  return status;
}

Status FaultEnv::Removing(const std::string& path, const Call& call) {
  BeforeCall(FaultOperation::kRemove, path);
  if (MachineStopped()) return Stopped();
  if (Fires(FaultOperation::kRemove, faults_.remove))
    return Injected(Status::Code::kAccessDenied, "remove", path, "remove");
  // As with renames, a separate cause for a file in use, so a test can check code that treats it
  // differently from denied access.
  if (Fires(FaultOperation::kRemoveInUse, faults_.remove_in_use)) {
    return Injected(Status::Code::kInUse, "remove", path, "remove of a file in use");
  }
  Status status = call();
  if (status.ok()) {
    Record(FaultOperation::kRemove, path);
    if (faults_.unsynced_data) faults_.unsynced_data->Removed(path);
  }
  return status;
}

// Traced only: there is no hook, switch or stop check for this operation.
Status FaultEnv::AddingOwnerReadWrite(const std::string& path, const Call& call) {
  Status status = call();
  if (status.ok()) Record(FaultOperation::kAddOwnerReadWrite, path);
  return status;
}

Status FaultEnv::SyncingFolder(const std::string& path, const Call& call) {
  BeforeCall(FaultOperation::kSyncFolder, path);
  if (MachineStopped()) return Stopped();
  if (Fires(FaultOperation::kSyncFolder, faults_.sync_folder)) {
    return Injected(Status::Code::kOther, "sync the folder", path, "sync folder");
  }
  Status status = call();
  // The model learns of the folder's flush only when the real one worked, as for a file's Sync.
  if (status.ok()) {
    Record(FaultOperation::kSyncFolder, path);
    if (faults_.unsynced_data) faults_.unsynced_data->FolderSynced(path);
  }
  return status;
}

Status FaultEnv::RemovingUnlocked(const std::string& path, bool* removed, const Call& call) {
  BeforeCall(FaultOperation::kRemoveUnlocked, path);
  *removed = false;
  if (MachineStopped()) return Stopped();
  Status status = call();
  // The call can succeed and still leave the file, for instance when may_remove declines it. Only
  // a real removal is traced and told to the model.
  if (status.ok() && *removed) {
    Record(FaultOperation::kRemoveUnlocked, path);
    if (faults_.unsynced_data) faults_.unsynced_data->Removed(path);
  }
  return status;
}

// This and the other path calls below that end in a handler only bind the real Env's call. New
// checks belong in the handler, or the by-name calls of FaultFolder would miss them.
Status FaultEnv::OpenSource(const std::string& path, std::unique_ptr<SourceFile>* file) {
  return Opening(
      path, [&](std::unique_ptr<SourceFile>* opened) { return target()->OpenSource(path, opened); },
      file);
}

Status FaultEnv::CreateOutput(const std::string& path, std::uint32_t permissions,
                              std::unique_ptr<OutputFile>* file) {
  return Creating(
      path,
      [&](std::unique_ptr<OutputFile>* opened) {
        return target()->CreateOutput(path, permissions, opened);
      },
      file);
}

Status FaultEnv::StatPath(const std::string& path, FileInfo* info) {
  return Statting(path, [&] { return target()->StatPath(path, info); });
}

// Shares its handler with StatPath, so a fault set for one also counts and hits the other.
Status FaultEnv::StatTarget(const std::string& path, FileInfo* info) {
  return Statting(path, [&] { return target()->StatTarget(path, info); });
}

Status FaultEnv::ListFolder(const std::string& path, std::vector<FolderEntry>* entries) {
  return Listing(path, entries, [&](std::vector<FolderEntry>* listed) {
    return target()->ListFolder(path, listed);
  });
}

Status FaultEnv::OpenFolder(const std::string& path, std::unique_ptr<Folder>* folder) {
  return OpeningFolder(
      path, [&](std::unique_ptr<Folder>* opened) { return target()->OpenFolder(path, opened); },
      folder);
}

Status FaultEnv::RenameFile(const std::string& from, const std::string& to) {
  return Renaming(from, to, [&] { return target()->RenameFile(from, to); });
}

Status FaultEnv::LinkFile(const std::string& existing, const std::string& new_name) {
  return Linking(existing, new_name, [&] { return target()->LinkFile(existing, new_name); });
}

Status FaultEnv::RemoveFile(const std::string& path) {
  return Removing(path, [&] { return target()->RemoveFile(path); });
}

Status FaultEnv::AddOwnerReadWrite(const std::string& path) {
  return AddingOwnerReadWrite(path, [&] { return target()->AddOwnerReadWrite(path); });
}

Status FaultEnv::CreateFolder(const std::string& path, std::uint32_t permissions) {
  // No call of FaultFolder makes a folder, so the steps stand here and not in a shared handler.
  if (MachineStopped()) return Stopped();
  if (Fires(FaultOperation::kCreateFolder, faults_.create_folder)) {
    return Injected(Status::Code::kAccessDenied, "create the folder", path, "mkdir");
  }
  Status status = target()->CreateFolder(path, permissions);
  if (status.ok()) Record(FaultOperation::kCreateFolder, path);
  return status;
}

Status FaultEnv::SyncFolder(const std::string& path) {
  return SyncingFolder(path, [&] { return target()->SyncFolder(path); });
}

Status FaultEnv::OpenFileSystem(const std::string& path,
                                std::unique_ptr<FileSystemHandle>* handle) {
  return OpeningFileSystem(
      path,
      [&](std::unique_ptr<FileSystemHandle>* opened) {
        return target()->OpenFileSystem(path, opened);
      },
      handle);
}

Status FaultEnv::OpeningFileSystem(
    const std::string& path, const std::function<Status(std::unique_ptr<FileSystemHandle>*)>& call,
    std::unique_ptr<FileSystemHandle>* handle) {
  if (Fires(FaultOperation::kOpenFileSystem, faults_.open_file_system)) {
    return Injected(Status::Code::kAccessDenied, "open the file system of", path,
                    "open file system");
  }
  std::unique_ptr<FileSystemHandle> target;
  Status status = call(&target);
  if (status.ok()) {
    Record(FaultOperation::kOpenFileSystem, path);
    *handle = std::make_unique<FaultFileSystemHandle>(this, path, std::move(target));
  }
  return status;
}

std::size_t FaultEnv::OpenFileBudget() {
  // Tested for being set, not for its value, so a budget of 0 also overrides the real one.
  return faults_.open_file_budget ? *faults_.open_file_budget : target()->OpenFileBudget();
}

Status FaultEnv::RemoveUnlockedFile(const std::string& path,
                                    const std::function<bool(const FileInfo&)>& may_remove,
                                    bool* removed) {
  return RemovingUnlocked(path, removed,
                          [&] { return target()->RemoveUnlockedFile(path, may_remove, removed); });
}

std::optional<std::string> FaultEnv::GetEnvironment(const std::string& name) {
  // A name in the map wins even when it holds nullopt, which is how a test makes a variable appear
  // unset. A name not in the map gives the real value.
  if (auto it = faults_.environment.find(name); it != faults_.environment.end()) return it->second;
  return target()->GetEnvironment(name);
}

LocalDate FaultEnv::Today() { return faults_.today ? *faults_.today : target()->Today(); }

LocalDateTime FaultEnv::Now() {
  // Only the date is replaced; the time of day stays real. The date then agrees with Today when a
  // test has set one.
  LocalDateTime now = target()->Now();
  if (faults_.today) now.date = *faults_.today;
  return now;
}

// The new clock starts at 0. With a step of 5 and a sleep of 20 between two readings, they are 5
// and 30. A second call destroys the earlier clock, so a reference kept from the first call must
// no longer be used.
FakeClock& FaultEnv::UseFakeClock(std::int64_t step_ms) {
  fake_clock_ = std::make_unique<FakeClock>(step_ms);
  return *fake_clock_;
}

std::int64_t FaultEnv::MonotonicMilliseconds() {
  if (!fake_clock_) return target()->MonotonicMilliseconds();
  return fake_clock_->ReadMilliseconds();
}

void FaultEnv::SleepForMilliseconds(int milliseconds) {
  // With a fake clock the call returns at once and only moves that clock.
  if (!fake_clock_) return target()->SleepForMilliseconds(milliseconds);
  fake_clock_->Sleep(milliseconds);
}

std::optional<std::string> FaultEnv::MachineDataFolder() {
  if (faults_.machine_data_folder) return *faults_.machine_data_folder;
  return target()->MachineDataFolder();
}

Status FaultEnv::WorkingFolder(std::string_view drive, std::string* folder) {
  if (Fires(FaultOperation::kWorkingFolder, faults_.working_folder)) {
    return Injected(Status::Code::kNotFound, "read", "the working folder", "working folder");
  }
  return target()->WorkingFolder(drive, folder);
}

Status FaultEnv::RandomBytes(std::uint8_t* bytes, std::size_t size) {
  // The fault is asked before the test's chosen bytes, so a test that fixes the bytes can still
  // make the source fail.
  if (Fires(FaultOperation::kRandomBytes, faults_.random_bytes)) {
    return Injected(Status::Code::kOther, "no random source");
  }
  if (!chosen_random_) return target()->RandomBytes(bytes, size);
  chosen_random_(bytes, size);
  return Status::Ok();
}

Status FaultEnv::TryLockFile(const std::string& path, std::unique_ptr<FileLock>* lock) {
  if (Fires(FaultOperation::kLockFile, faults_.lock_file)) {
    // The caller is left without a lock, as when another process holds it. A lock already in the
    // pointer is let go here.
    lock->reset();
    return Injected(Status::Code::kHeld, "lock", path, "lock held elsewhere");
  }
  return target()->TryLockFile(path, lock);
}

Status FaultEnv::RunProgram(const std::vector<std::string>& argv) {
  if (Fires(FaultOperation::kRunProgram, faults_.run_program)) {
    return Injected(Status::Code::kOther, "run program");
  }
  Status status = target()->RunProgram(argv);
  if (status.ok()) {
    std::string arguments;
    // Joined by blanks for reading only: the arguments "a" and "b c" are traced as "run a b c",
    // which does not show where one ends.
    for (const std::string& argument : argv) arguments += (arguments.empty() ? "" : " ") + argument;
    Record(FaultOperation::kRunProgram, arguments);
  }
  return status;
}

Status FaultEnv::StartThread(std::function<void()> body, std::unique_ptr<Thread>* thread) {
  // On an injected failure the body is dropped without having run, and the caller's thread pointer
  // is not touched.
  if (Fires(FaultOperation::kStartThread, faults_.start_thread)) {
    return Injected(Status::Code::kOther, "thread");
  }
  return target()->StartThread(std::move(body), thread);
}

}  // namespace kestrune
