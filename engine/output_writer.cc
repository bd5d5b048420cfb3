#include "engine/output_writer.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/held_file_retry.h"
#include "engine/text.h"
#include "platform/path_syntax.h"
#include "platform/secure_wipe.h"

namespace kestrune {
namespace {

constexpr std::string_view kTemporaryPrefix = ".kestrune-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kKeptCopySuffix = ".old";
constexpr std::size_t kTemporaryDigits = 16;

// Temporary files are private to the owner until they are given the source's access (when the
// writer has it) or CloseOutput gives them their final bits.
constexpr std::uint32_t kTemporaryPermissions = 0600;
constexpr int kTemporaryNameTries = 16;

// Tries the preferred size, then 1,000,000 bytes less each time, never below the smallest
// size and at most 32 times in all.
std::unique_ptr<std::uint8_t[]> AllocateBuffer(std::size_t preferred, std::size_t* obtained) {
  constexpr int kMaxTries = 32;
  std::size_t size = preferred;
  for (int attempt = 0; attempt < kMaxTries; ++attempt, size -= kWriteBufferStepBytes) {
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
    if (buffer) {
      *obtained = size;
      return buffer;
    }
    if (size < kMinWriteBufferBytes + kWriteBufferStepBytes) break;
  }
  *obtained = 0;
  return nullptr;
}

// ".kestrune-" + 16 lower-case hex digits + suffix.
bool IsWriterName(std::string_view base_name, std::string_view suffix) {
  if (base_name.size() != kTemporaryPrefix.size() + kTemporaryDigits + suffix.size() ||
      !base_name.starts_with(kTemporaryPrefix) || !base_name.ends_with(suffix)) {
    return false;
  }
  std::string_view digits = base_name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

bool IsTemporaryOutputName(std::string_view base_name) {
  return IsWriterName(base_name, kTemporarySuffix);
}

bool IsKeptCopyName(std::string_view base_name) { return IsWriterName(base_name, kKeptCopySuffix); }

bool IsWriterFileName(std::string_view base_name) {
  return IsTemporaryOutputName(base_name) || IsKeptCopyName(base_name);
}

OutputWriter::OutputWriter(Env& env, std::string path, std::size_t buffer_bytes)
    : env_(env),
      path_(std::move(path)),
      folder_(PathFolderPart(path_)),
      name_(PathBaseName(path_)),
      preferred_buffer_bytes_(buffer_bytes) {}

OutputWriter::OutputWriter(Env& env, std::shared_ptr<Folder> folder, std::string name,
                           std::size_t buffer_bytes)
    : env_(env),
      path_(JoinPath(folder->path(), name)),
      folder_(JoinPath(folder->path(), "")),
      name_(std::move(name)),
      open_folder_(std::move(folder)),
      preferred_buffer_bytes_(buffer_bytes) {}

OutputWriter::~OutputWriter() {
  if (state_ == State::kCommitted) {
    Finish();
  } else {
    Discard();
  }
}

Cause OutputWriter::Fail(Cause failure) {
  failure_ = std::move(failure);
  return failure_;
}

Cause OutputWriter::NotWritable() const { return {FileCause::kNotWritable, Status::Ok(), path_}; }

std::string OutputWriter::NewWriterFileName(std::string_view suffix) {
  char digits[kTemporaryDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(env_.UniqueNumber()));
  return std::string(kTemporaryPrefix) + digits + std::string(suffix);
}

// The folder usually exists (the source lives there): missing folders are made only when
// opening it says so.
Status OutputWriter::OpenFolder() {
  if (open_folder_) return Status::Ok();
  std::unique_ptr<Folder> opened;
  Status status = env_.OpenFolder(folder_, &opened);
  if (status.IsNotFound()) {
    (void)MakeFolders(env_, folder_);
    status = env_.OpenFolder(folder_, &opened);
  }
  if (status.ok()) open_folder_ = std::move(opened);
  return status;
}

Cause OutputWriter::Open() {
  Status status = OpenFolder();
  if (!status.ok()) return Fail({FileCause::kCannotCreateOutput, status, path_});
  FileInfo named;
  if (open_folder_->StatEntry(name_, &named).ok() && named.kind == FileInfo::Kind::kFolder) {
    return Fail({FileCause::kOutputNameIsFolder, Status::Ok(), path_});
  }
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    temporary_name_ = NewWriterFileName(kTemporarySuffix);
    status = open_folder_->CreateOutput(temporary_name_, kTemporaryPermissions, &file_);
    if (!status.IsExists()) break;
  }
  if (!status.ok()) {
    temporary_name_.clear();
    return Fail({FileCause::kCannotCreateOutput, status, path_});
  }
  if (initial_access_) {
    if (Status access = file_->SetAccess(*initial_access_); !access.ok()) {
      return Fail({FileCause::kCannotGiveAccess, access, path_});
    }
  }

  buffer_ = AllocateBuffer(preferred_buffer_bytes_, &buffer_bytes_);
  if (!buffer_) return Fail({FileCause::kNoWriteBuffer, Status::Ok(), path_});
  return {};
}

Cause OutputWriter::WriteOutput(const std::uint8_t* bytes, std::int32_t length) {
  if (state_ == State::kFailed) return failure_;
  if (state_ == State::kNeedsOpen) {
    if (Cause opened = Open(); !opened.ok()) {
      // A file created before the buffer failed stays open (and locked) until Discard.
      state_ = file_ ? State::kFailed : State::kNeedsOpen;
      return opened;
    }
    state_ = State::kOpen;
  }
  if (state_ != State::kOpen) return NotWritable();
  if (length <= 0) return {};

  auto size = static_cast<std::size_t>(length);
  if (fill_ + size < buffer_bytes_) {
    std::copy_n(bytes, size, buffer_.get() + fill_);
    fill_ += size;
    buffer_used_ = std::max(buffer_used_, fill_);
    return {};
  }
  // Bytes that do not fit go straight from the caller's memory: no copy.
  Status status = fill_ > 0 ? Send(buffer_.get(), fill_) : Status::Ok();
  fill_ = 0;
  if (status.ok()) status = Send(bytes, size);
  if (!status.ok()) {
    state_ = State::kFailed;
    return Fail({FileCause::kCannotWrite, status});
  }
  return {};
}

void OutputWriter::ReleaseBuffer() {
  // Decrypted bytes pass through it: none stays behind in freed memory.
  if (buffer_) SecureWipe(buffer_.get(), buffer_used_);
  buffer_.reset();
  buffer_bytes_ = 0;
  buffer_used_ = 0;
}

Status OutputWriter::Send(const std::uint8_t* bytes, std::size_t size) {
  Status status = file_->Append(bytes, size);
  if (!status.ok()) return status;
  written_ += size;
  if (flush_on_close_ && written_ - written_back_ >= kWriteBackStepBytes) {
    file_->StartWriteBack(written_back_, written_ - written_back_);
    written_back_ = written_;
  }
  return status;
}

void OutputWriter::SetFinalAttributes(FileTime modified, std::uint32_t permissions) {
  final_time_ = modified;
  final_permissions_ = permissions;
}

void OutputWriter::SetFinalPermissions(std::uint32_t permissions) {
  final_permissions_ = permissions;
}

Cause OutputWriter::CloseOutput() {
  if (state_ == State::kNeedsOpen || state_ == State::kClosed) return {};
  if (state_ == State::kFailed) {
    ReleaseBuffer();
    fill_ = 0;
    return failure_;
  }
  if (state_ != State::kOpen) return NotWritable();
  Cause closed = FlushAndFinishFile();
  // The file stays open: its lock marks the temporary as alive until it is renamed or removed.
  ReleaseBuffer();
  state_ = closed.ok() ? State::kClosed : State::kFailed;
  return closed;
}

Cause OutputWriter::FlushAndFinishFile() {
  Status status = fill_ > 0 ? Send(buffer_.get(), fill_) : Status::Ok();
  fill_ = 0;
  if (!status.ok()) return Fail({FileCause::kCannotWrite, status});
  // Times last: nothing written after them may move the modification time.
  if (final_permissions_) status = file_->SetPermissions(*final_permissions_);
  if (status.ok() && final_time_) status = file_->SetTimes(*final_time_);
  if (!status.ok()) return Fail({FileCause::kCannotSetAttributes, status});
  if (flush_on_close_) {
    if (status = file_->Sync(); !status.ok()) return Fail({FileCause::kCannotFlushFile, status});
  }
  return {};
}

Cause OutputWriter::Commit() {
  if (Cause moved = MoveIntoPlace(); !moved.ok()) return moved;
  if (Status status = open_folder_->Sync(); !status.ok()) {
    Revert();
    return {FileCause::kCannotFlushFolder, status, folder_};
  }
  return {};
}

bool OutputWriter::FinalNameIsProducedOutput() {
  FileInfo named;
  return produced_outputs_ != nullptr && open_folder_->StatEntry(name_, &named).ok() &&
         produced_outputs_->Contains(named);
}

Cause OutputWriter::MoveIntoPlace() {
  if (state_ != State::kClosed) return FileCause::kOutputNotComplete;
  if (produced_outputs_ != nullptr) {
    if (Status status = file_->Stat(&identity_); !status.ok()) {
      Discard();
      return {FileCause::kCannotReadOutputIdentity, status};
    }
  }
  bool kept_by_link = false;
  if (FileInfo named; open_folder_->StatEntry(name_, &named).ok()) {
    if (FinalNameIsProducedOutput()) {
      Discard();
      return {FileCause::kConvertedByThisRun, Status::Ok(), path_};
    }
    // Keep the earlier file under a second name until the caller is done: a hard link
    // leaves the final name in place; where links are not possible, move it aside.
    previous_name_ = NewWriterFileName(kKeptCopySuffix);
    Status status = open_folder_->Link(name_, previous_name_);
    kept_by_link = status.ok();
    if (!kept_by_link) status = open_folder_->Rename(name_, previous_name_);
    if (!status.ok()) {
      previous_name_.clear();
      Discard();
      return {FileCause::kCannotKeepExisting, status, path_};
    }
    // A kept copy that cannot be locked (not a regular file, not readable, locked by another
    // program) cannot be locked by a cleanup either, which therefore leaves it alone.
    (void)open_folder_->TryLockExistingFile(previous_name_, &previous_lock_);
  }
  Status status =
      RetryWhileHeld(env_, [&] { return open_folder_->Rename(temporary_name_, name_); });
  if (status.ok()) {
    temporary_name_.clear();
    state_ = State::kCommitted;
    if (produced_outputs_ != nullptr) produced_outputs_->Add(identity_);
    status = file_->Close();
    file_.reset();
    if (status.ok()) return {};
    Revert();
    return {FileCause::kCannotClose, status, path_};
  }
  if (!previous_name_.empty()) {
    (void)(kept_by_link ? open_folder_->Remove(previous_name_)
                        : open_folder_->Rename(previous_name_, name_));
    previous_name_.clear();
    previous_lock_.reset();
  }
  Discard();
  return {FileCause::kCannotRename, status, path_};
}

void OutputWriter::Revert() {
  if (state_ != State::kCommitted) return;
  state_ = State::kDone;
  if (produced_outputs_ != nullptr) produced_outputs_->Forget(identity_);
  Status status = previous_name_.empty() ? open_folder_->Remove(name_)
                                         : open_folder_->Rename(previous_name_, name_);
  if (status.ok()) previous_name_.clear();
  previous_lock_.reset();
  (void)open_folder_->Sync();
}

void OutputWriter::Finish() {
  if (state_ != State::kCommitted) return;
  state_ = State::kDone;
  if (!previous_name_.empty()) (void)open_folder_->Remove(previous_name_);
  previous_name_.clear();
  previous_lock_.reset();
}

void OutputWriter::Discard() {
  ReleaseBuffer();
  fill_ = 0;
  // The name goes first: the lock the open file holds guards it until then.
  if (!temporary_name_.empty()) (void)open_folder_->Remove(temporary_name_);
  temporary_name_.clear();
  if (file_) (void)file_->Close();
  file_.reset();
  if (state_ != State::kCommitted) state_ = State::kDone;
}

Status MakeFolders(Env& env, const std::string& path, std::uint32_t permissions) {
  if (env.PathExists(path)) return Status::Ok();
  // Components are split at the platform's separators alone: quotes and every other byte are
  // ordinary name bytes here. The root (an absolute path's "/" or drive) is never created.
  const std::size_t root = PathRootLength(path);
  std::string prefix = path.substr(0, root);
  std::size_t start = root;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsPathSeparatorByte(path[end])) ++end;
    if (end > start) {
      prefix.append(path, start, end - start);
      if (!env.PathExists(prefix)) {
        if (Status status = env.CreateFolder(prefix, permissions); !status.ok()) {
          return Status::Error(status.code(),
                               "cannot create the folder " + prefix + ": " + status.reason());
        }
      }
      prefix.push_back(PreferredPathSeparator());
    }
    start = end + 1;
  }
  return Status::Ok();
}

bool IsFolder(Env& env, const std::string& path) {
  if (path.empty()) return false;
  FileInfo info;
  return env.StatPath(path, &info).ok() && info.kind == FileInfo::Kind::kFolder;
}

}  // namespace kestrune
