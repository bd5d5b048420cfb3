/*
 * Stands between callers and another Env and makes chosen calls fail, wait or give made-up
 * answers, as the settings in faults_ direct. A typical changing call first asks whether the
 * simulated machine has stopped, then counts itself under an operation name and asks its switch,
 * then goes to target_, and on success adds a trace line and informs the optional unsynced-data
 * model. Opened files and file system handles are wrapped in classes that point back to the
 * FaultEnv and share its counters and trace, so it must outlive them. The mutex covers counters,
 * trace and fake clock but not faults_, so settings must not change while other threads call in.
 */
#include "platform/fault_env.h"

#include <algorithm>
#include <filesystem>

namespace kestrune {
namespace {

// The prefix lets a failure message show that the error was injected and did not come from the
// wrapped Env.
Status Injected(Status::Code code, const std::string& what) {
  return Status::Error(code, "injected fault: " + what);
}

Status Stopped() { return Injected(Status::Code::kOther, "the machine has stopped"); }

class FaultSourceFile final : public SourceFile {
 public:
  FaultSourceFile(FaultEnv* env, std::string path, std::unique_ptr<SourceFile> target)
      : env_(env), path_(std::move(path)), target_(std::move(target)) {}

  // A fired read_error returns before the other switches are asked, so their counters skip that
  // call. If the third Read fails this way, the fourth Read is only call 3 for short_read.
  Status Read(std::uint8_t* buffer, std::size_t size, std::size_t* bytes_read) override {
    Faults& faults = env_->faults();
    if (env_->Fires("read_error", faults.read_error)) {
      *bytes_read = 0;
      return Injected(Status::Code::kOther, "read error");
    }
    // Asks for half the bytes, rounded down: 4096 becomes 2048 and 1 becomes 0. The status stays
    // that of the real read, so a caller can notice only through bytes_read.
    bool short_read = env_->Fires("short_read", faults.short_read);
    Status status = target_->Read(buffer, short_read ? size / 2 : size, bytes_read);
    // Changes the file on disk after the bytes were fetched, so this Read returns the old content
    // and only later calls can meet the new size. With size_change 10, a file of 100 bytes becomes
    // 110. Errors are dropped so that the returned status speaks only for the read.
    if (env_->Fires("resize_source", faults.resize_source)) {
      std::error_code ignored;
      auto size = std::filesystem::file_size(path_, ignored);
      std::filesystem::resize_file(path_, size + faults.size_change, ignored);
    }
    // Runs after any resize, and also when the real read failed, but not after an injected
    // read_error.
    if (faults.after_read) faults.after_read(path_);
    return status;
  }

  Status Stat(FileInfo* info) override {
    if (env_->Fires("stat_source", env_->faults().stat_source)) {
      return Injected(Status::Code::kOther, "stat");
    }
    return target_->Stat(info);
  }

  Status ReadAccess(FileAccess* access) override {
    if (env_->Fires("read_access", env_->faults().read_access)) {
      return Injected(Status::Code::kOther, "read access");
    }
    return target_->ReadAccess(access);
  }

 private:
  FaultEnv* env_;
  std::string path_;
  std::unique_ptr<SourceFile> target_;
};

// Forwards writes while keeping the unsynced-data model in step with the file: the model hears
// only of bytes and syncs that the wrapped file reported as successful.
class FaultOutputFile final : public OutputFile {
 public:
  FaultOutputFile(FaultEnv* env, std::string path, std::unique_ptr<OutputFile> target,
                  int model_file)
      : env_(env), path_(std::move(path)), target_(std::move(target)), model_file_(model_file) {}

  // The stop check comes before the switch, so calls refused by a stopped machine are not counted
  // as writes.
  Status Append(const std::uint8_t* bytes, std::size_t size) override {
    if (env_->MachineStopped()) return Stopped();
    UnsyncedData* model = env_->faults().unsynced_data;
    if (env_->Fires("write", env_->faults().write)) {
      // Like a full disk: part of the bytes may land before the failure.
      if (target_->Append(bytes, size / 2).ok() && model) {
        model->Appended(model_file_, bytes, size / 2);
      }
      return Injected(Status::Code::kNoSpace, "no space left");
    }
    Status status = target_->Append(bytes, size);
    if (status.ok() && model) model->Appended(model_file_, bytes, size);
    // Append still reports success here. The loss shows up later, at this file's next Sync and at
    // the next Sync of any file system handle that was already open. A failed append is not
    // counted, because status.ok() is tested first.
    if (status.ok() && env_->Fires("write_back", env_->faults().write_back)) {
      write_back_failed_ = true;
      env_->NoteWriteBackError();
    }
    return status;
  }
  Status Stat(FileInfo* info) override { return target_->Stat(info); }
  Status Sync() override {
    if (env_->MachineStopped()) return Stopped();
    if (env_->Fires("sync", env_->faults().sync)) return Injected(Status::Code::kOther, "sync");
    // Reported once and then forgotten, so a second Sync can succeed although the earlier data was
    // lost; a caller must not take a successful retry as proof. An injected sync fault returns
    // before this point and leaves the error pending.
    if (write_back_failed_) {
      write_back_failed_ = false;
      return Injected(Status::Code::kOther, "write-back error");
    }
    Status status = target_->Sync();
    if (status.ok()) {
      env_->Record("sync " + path_);
      if (UnsyncedData* model = env_->faults().unsynced_data) model->Synced(model_file_);
    }
    return status;
  }
  Status SetTimes(FileTime time) override { return target_->SetTimes(time); }
  Status SetPermissions(std::uint32_t permissions) override {
    return target_->SetPermissions(permissions);
  }
  Status SetAccess(const FileAccess& access) override {
    if (env_->Fires("set_access", env_->faults().set_access)) {
      return Injected(Status::Code::kAccessDenied, "set access");
    }
    Status status = target_->SetAccess(access);
    if (status.ok()) env_->Record("access " + path_);
    return status;
  }
  // The wrapped file is closed before the switch is asked, so an injected failure does not leave
  // the real file open. The failure replaces the real status and no trace line is written.
  Status Close() override {
    Status status = target_->Close();
    if (env_->Fires("close", env_->faults().close)) return Injected(Status::Code::kOther, "close");
    if (status.ok()) env_->Record("close " + path_);
    return status;
  }

 private:
  FaultEnv* env_;
  std::string path_;
  std::unique_ptr<OutputFile> target_;
  int model_file_;  // the file's number in the unsynced-data model, when there is one
  bool write_back_failed_ = false;
};

// Reports write-back errors by comparing the shared count in FaultEnv with the count this handle
// last saw, so each open handle learns of an error independently of the others.
class FaultFileSystemHandle final : public FileSystemHandle {
 public:
  FaultFileSystemHandle(FaultEnv* env, std::string path, std::unique_ptr<FileSystemHandle> target)
      : env_(env),
        path_(std::move(path)),
        target_(std::move(target)),
        errors_seen_(env->write_back_errors()) {}

  Status Sync() override {
    if (env_->MachineStopped()) return Stopped();
    if (env_->Fires("sync_file_system", env_->faults().sync_file_system)) {
      return Injected(Status::Code::kOther, "sync file system");
    }
    // The real sync runs even if an error is about to be reported. A changed count then overrides
    // its status, and neither the trace nor the model records a sync. Opened at count 2, a handle
    // that finds 4 fails once for both errors, stores 4, and can succeed next time.
    Status status = target_->Sync();
    if (const std::uint64_t errors = env_->write_back_errors(); errors != errors_seen_) {
      errors_seen_ = errors;
      return Injected(Status::Code::kOther, "write-back error");
    }
    if (status.ok()) {
      env_->Record("syncfs " + path_);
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

}  // namespace

// Counts every question asked, whether or not the switch fires, and passes the switch a number
// that starts at 1 for the first call. Operations with the same name share one counter. The lock
// is held during the decision, so two threads never get the same number.
bool FaultEnv::Fires(const std::string& operation, const FaultSwitch& fault_switch) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find_if(call_counts_.begin(), call_counts_.end(),
                         [&](const auto& entry) { return entry.first == operation; });
  if (it == call_counts_.end()) {
    call_counts_.emplace_back(operation, 0);
    // emplace_back may move the vector's storage, which makes the old iterator unusable, so it is
    // taken again.
    it = call_counts_.end() - 1;
  }
  return fault_switch.Fires(++it->second);
}

// Without a model the machine never stops. With one, each question goes through BeginChange, so
// ask once per change, just before attempting it.
bool FaultEnv::MachineStopped() {
  return faults_.unsynced_data != nullptr && !faults_.unsynced_data->BeginChange();
}

// Gives 0 for an operation never asked about. Calls turned away before reaching Fires, such as
// those on a stopped machine, are not included.
int FaultEnv::calls(const std::string& operation) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [name, count] : call_counts_) {
    if (name == operation) return count;
  }
  return 0;
}

void FaultEnv::Record(std::string event) {
  std::lock_guard<std::mutex> lock(mutex_);
  trace_.push_back(std::move(event));
}

// Returns a copy made under the lock, so the caller can walk through it while other threads go on
// recording.
std::vector<std::string> FaultEnv::trace() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return trace_;
}

Status FaultEnv::OpenSource(const std::string& path, std::unique_ptr<SourceFile>* file) {
  // Sleeps through target_ rather than this object's own method, so the delay is passed on even
  // with fake_sleep set and does not add to slept_ms.
  if (faults_.open_source_delay_ms > 0) target_->SleepForMilliseconds(faults_.open_source_delay_ms);
  if (Fires("open_source", faults_.open_source)) {
    return Injected(Status::Code::kAccessDenied, "open");
  }
  // Opening into a local keeps the caller's *file untouched on failure and lets the wrapper take
  // ownership on success.
  std::unique_ptr<SourceFile> target;
  Status status = target_->OpenSource(path, &target);
  if (status.ok()) *file = std::make_unique<FaultSourceFile>(this, path, std::move(target));
  return status;
}

Status FaultEnv::CreateOutput(const std::string& path, std::uint32_t permissions,
                              std::unique_ptr<OutputFile>* file) {
  if (MachineStopped()) return Stopped();
  if (Fires("create_output", faults_.create_output)) {
    return Injected(Status::Code::kAccessDenied, "create");
  }
  std::unique_ptr<OutputFile> target;
  Status status = target_->CreateOutput(path, permissions, &target);
  if (status.ok()) {
    Record("create " + path);
    // The number is fixed at creation, while the file looks up the model afresh on each write. Set
    // the model before creating files, or they will report to it as -1.
    const int model_file = faults_.unsynced_data ? faults_.unsynced_data->Created(path) : -1;
    *file = std::make_unique<FaultOutputFile>(this, path, std::move(target), model_file);
  }
  return status;
}

Status FaultEnv::StatPath(const std::string& path, FileInfo* info) {
  if (Fires("stat_path", faults_.stat_path)) return Injected(Status::Code::kOther, "stat");
  return target_->StatPath(path, info);
}

// Shares switch and counter with StatPath: one StatPath followed by one StatTarget are calls 1 and
// 2.
Status FaultEnv::StatTarget(const std::string& path, FileInfo* info) {
  if (Fires("stat_path", faults_.stat_path)) return Injected(Status::Code::kOther, "stat");
  return target_->StatTarget(path, info);
}

Status FaultEnv::ListFolder(const std::string& path, std::vector<FolderEntry>* entries) {
  if (faults_.list_folder_delay_ms > 0) target_->SleepForMilliseconds(faults_.list_folder_delay_ms);
  if (Fires("list_folder", faults_.list_folder)) {
    // Leaves no entries from an earlier listing that a caller could mistake for a result.
    entries->clear();
    return Injected(Status::Code::kAccessDenied, "list folder");
  }
  return target_->ListFolder(path, entries);
}

Status FaultEnv::RenameFile(const std::string& from, const std::string& to) {
  if (MachineStopped()) return Stopped();
  if (Fires("rename", faults_.rename)) return Injected(Status::Code::kOther, "rename");
  // A second switch with its own code, kInUse, lets a test drive the handling of a busy file apart
  // from other failures. It is counted only when the rename switch did not fire. Either way the
  // file has not been moved.
  if (Fires("rename_in_use", faults_.rename_in_use)) {
    return Injected(Status::Code::kInUse, "rename of a file in use");
  }
  Status status = target_->RenameFile(from, to);
  if (status.ok()) {
    Record("rename " + from + " -> " + to);
    if (faults_.unsynced_data) faults_.unsynced_data->Renamed(from, to);
  }
  return status;
}

Status FaultEnv::LinkFile(const std::string& existing, const std::string& new_name) {
  if (MachineStopped()) return Stopped();
  if (Fires("link", faults_.link)) return Injected(Status::Code::kOther, "link");
  Status status = target_->LinkFile(existing, new_name);
  if (status.ok()) {
    Record("link " + existing + " -> " + new_name);
    if (faults_.unsynced_data) faults_.unsynced_data->Linked(existing, new_name);
  }
  return status;
}

Status FaultEnv::RemoveFile(const std::string& path) {
  if (MachineStopped()) return Stopped();
  if (Fires("remove", faults_.remove)) return Injected(Status::Code::kAccessDenied, "remove");
  if (Fires("remove_in_use", faults_.remove_in_use)) {
    return Injected(Status::Code::kInUse, "remove of a file in use");
  }
  Status status = target_->RemoveFile(path);
  // Trace and model are updated only after the real removal, so both describe what happened on
  // disk and not what was attempted.
  if (status.ok()) {
    Record("remove " + path);
    if (faults_.unsynced_data) faults_.unsynced_data->Removed(path);
  }
  return status;
}

Status FaultEnv::AddOwnerReadWrite(const std::string& path) {
  Status status = target_->AddOwnerReadWrite(path);
  if (status.ok()) Record("chmod u+rw " + path);
  return status;
}

Status FaultEnv::CreateFolder(const std::string& path, std::uint32_t permissions) {
  if (MachineStopped()) return Stopped();
  if (Fires("create_folder", faults_.create_folder)) {
    return Injected(Status::Code::kAccessDenied, "mkdir");
  }
  Status status = target_->CreateFolder(path, permissions);
  if (status.ok()) Record("mkdir " + path);
  return status;
}

Status FaultEnv::SyncFolder(const std::string& path) {
  if (MachineStopped()) return Stopped();
  if (Fires("sync_folder", faults_.sync_folder)) {
    return Injected(Status::Code::kOther, "sync folder");
  }
  Status status = target_->SyncFolder(path);
  if (status.ok()) {
    Record("sync-folder " + path);
    if (faults_.unsynced_data) faults_.unsynced_data->FolderSynced(path);
  }
  return status;
}

// Opening changes nothing on disk, so the stop check is left to the handle's Sync.
Status FaultEnv::OpenFileSystem(const std::string& path,
                                std::unique_ptr<FileSystemHandle>* handle) {
  if (Fires("open_file_system", faults_.open_file_system)) {
    return Injected(Status::Code::kAccessDenied, "open file system");
  }
  std::unique_ptr<FileSystemHandle> target;
  Status status = target_->OpenFileSystem(path, &target);
  if (status.ok()) {
    Record("open-fs " + path);
    *handle = std::make_unique<FaultFileSystemHandle>(this, path, std::move(target));
  }
  return status;
}

std::size_t FaultEnv::OpenFileBudget() {
  // Tests whether a budget is set, not its value, so a budget of 0 is honoured.
  return faults_.open_file_budget ? *faults_.open_file_budget : target_->OpenFileBudget();
}

Status FaultEnv::RemoveUnlockedFile(const std::string& path,
                                    const std::function<bool(const FileInfo&)>& may_remove,
                                    bool* removed) {
  *removed = false;
  if (MachineStopped()) return Stopped();
  Status status = target_->RemoveUnlockedFile(path, may_remove, removed);
  // An ok status alone does not mean the file is gone; only *removed does. A file that was kept
  // leaves no trace line.
  if (status.ok() && *removed) {
    Record("remove-unlocked " + path);
    if (faults_.unsynced_data) faults_.unsynced_data->Removed(path);
  }
  return status;
}

std::optional<std::string> FaultEnv::GetEnvironment(const std::string& name) {
  if (auto it = faults_.environment.find(name); it != faults_.environment.end()) return it->second;
  return target_->GetEnvironment(name);
}

LocalDate FaultEnv::Today() { return faults_.today ? *faults_.today : target_->Today(); }

// Replaces the date but keeps the real time of day, so Now and Today agree on the date.
LocalDateTime FaultEnv::Now() {
  LocalDateTime now = target_->Now();
  if (faults_.today) now.date = *faults_.today;
  return now;
}

// Once faked, the clock starts from its own counter and each reading moves it by the step. From 0,
// with a step of 5 and fake sleep, a reading gives 5, a sleep of 20 makes it 25, and the next
// reading gives 30. With fake sleep and no step, only sleeping moves it.
std::int64_t FaultEnv::MonotonicMilliseconds() {
  if (!faults_.clock_step_ms && !faults_.fake_sleep) return target_->MonotonicMilliseconds();
  std::lock_guard<std::mutex> lock(mutex_);
  fake_clock_ms_ += faults_.clock_step_ms.value_or(0);
  return fake_clock_ms_;
}

// A fake sleep returns at once and advances the clock by the full time, so waiting loops finish
// without real delay. slept_ms_ is kept apart because the clock also moves by steps.
void FaultEnv::SleepForMilliseconds(int milliseconds) {
  if (!faults_.fake_sleep) return target_->SleepForMilliseconds(milliseconds);
  std::lock_guard<std::mutex> lock(mutex_);
  fake_clock_ms_ += milliseconds;
  slept_ms_ += milliseconds;
}

std::int64_t FaultEnv::slept_ms() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return slept_ms_;
}

Status FaultEnv::RandomBytes(std::uint8_t* bytes, std::size_t size) {
  if (Fires("random_bytes", faults_.random_bytes)) {
    return Injected(Status::Code::kOther, "no random source");
  }
  // An injected failure takes precedence over a supplied source. The source returns no status, so
  // its bytes are always reported as Ok.
  if (!faults_.random_source) return target_->RandomBytes(bytes, size);
  faults_.random_source(bytes, size);
  return Status::Ok();
}

std::unique_ptr<FileLock> FaultEnv::TryLockFile(const std::string& path) {
  if (Fires("lock_file", faults_.lock_file)) return nullptr;
  return target_->TryLockFile(path);
}

Status FaultEnv::RunProgram(const std::vector<std::string>& argv) {
  if (Fires("run_program", faults_.run_program)) {
    return Injected(Status::Code::kOther, "run program");
  }
  Status status = target_->RunProgram(argv);
  if (status.ok()) {
    std::string event = "run";
    // Arguments are joined by spaces without quoting, so {"tool", "a b"} and {"tool", "a", "b"}
    // both give "run tool a b".
    for (const std::string& argument : argv) event += " " + argument;
    Record(std::move(event));
  }
  return status;
}

// When the fault fires, the body is discarded without running and *thread is left as it was.
Status FaultEnv::StartThread(std::function<void()> body, std::unique_ptr<Thread>* thread) {
  if (Fires("start_thread", faults_.start_thread)) {
    return Injected(Status::Code::kOther, "thread");
  }
  return target_->StartThread(std::move(body), thread);
}

}  // namespace kestrune
