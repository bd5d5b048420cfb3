// EnvWrapper: an Env that passes every call on to another Env. A class that changes a few of
// the calls (a test's fault injection, a trace) derives from it and overrides only those; a
// call added to Env is passed on here once, so no such class can leave it out.
// Thread rule: as the wrapped Env's; the wrapped Env must outlive the wrapper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace kestrune {

// Keeps no state but the target pointer. Each override hands its arguments and out-parameters
// straight to the wrapped Env and returns its answer unchanged. Because the wrapped Env is a
// separate object, calls it makes to itself never come back through a derived class: overriding
// StatPath here does not change what the target's own PathExists sees.
class EnvWrapper : public Env {
 public:
  // The pointer is stored without a check and dereferenced by the first call passed on, so it must
  // not be null.
  explicit EnvWrapper(Env* target) : target_(target) {}

  // The Env every call is passed on to.
  Env* target() const { return target_; }

  // The SourceFile comes directly from the wrapped Env, so later reads on it bypass this class. A
  // derived class that wants to see those reads must put its own object around the result, as
  // FaultEnv::OpenSource does. The same holds for the other calls that hand back an object.
  Status OpenSource(const std::string& path, std::unique_ptr<SourceFile>* file) override {
    return target_->OpenSource(path, file);
  }
  Status CreateOutput(const std::string& path, std::uint32_t permissions,
                      std::unique_ptr<OutputFile>* file) override {
    return target_->CreateOutput(path, permissions, file);
  }
  Status StatPath(const std::string& path, FileInfo* info) override {
    return target_->StatPath(path, info);
  }
  Status StatTarget(const std::string& path, FileInfo* info) override {
    return target_->StatTarget(path, info);
  }
  bool PathExists(const std::string& path) override { return target_->PathExists(path); }
  Status ListFolder(const std::string& path, std::vector<FolderEntry>* entries) override {
    return target_->ListFolder(path, entries);
  }
  Status RenameFile(const std::string& from, const std::string& to) override {
    return target_->RenameFile(from, to);
  }
  Status LinkFile(const std::string& existing, const std::string& new_name) override {
    return target_->LinkFile(existing, new_name);
  }
  Status RemoveFile(const std::string& path) override { return target_->RemoveFile(path); }
  Status AddOwnerReadWrite(const std::string& path) override {
    return target_->AddOwnerReadWrite(path);
  }
  Status OpenFolder(const std::string& path, std::unique_ptr<Folder>* folder) override {
    return target_->OpenFolder(path, folder);
  }
  Status CreateFolder(const std::string& path, std::uint32_t permissions) override {
    return target_->CreateFolder(path, permissions);
  }
  Status SyncFolder(const std::string& path) override { return target_->SyncFolder(path); }
  Status OpenFileSystem(const std::string& path,
                        std::unique_ptr<FileSystemHandle>* handle) override {
    return target_->OpenFileSystem(path, handle);
  }
  std::size_t OpenFileBudget() override { return target_->OpenFileBudget(); }
  std::optional<std::string> GetEnvironment(const std::string& name) override {
    return target_->GetEnvironment(name);
  }
  std::string ProgramPath() override { return target_->ProgramPath(); }
  Status WorkingFolder(std::string_view drive, std::string* folder) override {
    return target_->WorkingFolder(drive, folder);
  }
  std::optional<std::string> MachineDataFolder() override { return target_->MachineDataFolder(); }
  // Today and Now are passed on separately. A class that pretends another date has to override
  // both, or the two will disagree.
  LocalDate Today() override { return target_->Today(); }
  LocalDateTime Now() override { return target_->Now(); }
  // Belongs with SleepForMilliseconds: a class that fakes sleeping must also move this clock, or a
  // loop waiting for a deadline would see no time pass.
  std::int64_t MonotonicMilliseconds() override { return target_->MonotonicMilliseconds(); }
  std::uint64_t UniqueNumber() override { return target_->UniqueNumber(); }
  Status RandomBytes(std::uint8_t* bytes, std::size_t size) override {
    return target_->RandomBytes(bytes, size);
  }
  Status ConvertText(std::string_view from_encoding, std::string_view to_encoding,
                     std::string_view text, std::string* converted) override {
    return target_->ConvertText(from_encoding, to_encoding, text, converted);
  }
  std::string LocaleEncoding() override { return target_->LocaleEncoding(); }
  Status TryLockFile(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    return target_->TryLockFile(path, lock);
  }
  Status TryLockExistingFile(const std::string& path, std::unique_ptr<FileLock>* lock) override {
    return target_->TryLockExistingFile(path, lock);
  }
  // The predicate is passed on by reference and any call to it is made by the wrapped Env, so a
  // derived class that wants to influence the decision must wrap may_remove before passing it on.
  Status RemoveUnlockedFile(const std::string& path,
                            const std::function<bool(const FileInfo&)>& may_remove,
                            bool* removed) override {
    return target_->RemoveUnlockedFile(path, may_remove, removed);
  }
  std::string UserIdText() override { return target_->UserIdText(); }
  Status RunProgram(const std::vector<std::string>& argv) override {
    return target_->RunProgram(argv);
  }
  // The body arrives by value, so moving it on avoids a second copy of whatever it captured.
  Status StartThread(std::function<void()> body, std::unique_ptr<Thread>* thread) override {
    return target_->StartThread(std::move(body), thread);
  }
  void SleepForMilliseconds(int milliseconds) override {
    target_->SleepForMilliseconds(milliseconds);
  }

 private:
  // Not owned: the destructor leaves it alone, and several wrappers may share one target.
  Env* target_;
};

}  // namespace kestrune
