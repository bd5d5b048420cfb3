// OutputWriter: writes one output file (a .psw file, a restored file, Master.Key) so that
// nothing is lost. Bytes are collected in one large buffer and go to a temporary file in the
// output's folder; when complete, the file is flushed to disk and renamed onto its final
// name, and the folder is flushed. The file the final name held before stays recoverable
// under a kept-copy name until the caller has deleted its source: Finish() forgets it,
// Revert() puts it back. The writer holds the lock of its temporary file from its creation
// until the name is gone, and of the kept copy while it keeps one, so another run's cleanup
// (RemoveAbandonedWriterFiles) never takes them.
// The writer works by names inside one open Folder (see env.h): the output's folder is the one
// it was given (or opened from the path once, at the first write), whatever its path names later.
// Failures come back as cause codes (engine/file_outcome.h) with the platform's Status behind
// them; the writer says nothing itself: the layers above word them (among them the lines the
// product has always printed for kCannotCreateOutput, kNoWriteBuffer and kCannotWrite).
// One writer per output file, used by one thread; the Env and the ProducedOutputs given must
// outlive it; it shares the ownership of its Folder. The folder
// helpers MakeFolders and IsFolder live here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/file_outcome.h"
#include "engine/produced_outputs.h"
#include "platform/env.h"

namespace kestrune {

// The write buffer: the largest size tried first, then 1,000,000 bytes less down to the
// smallest, until one can be had. 1 MiB stays in the CPU's caches while bytes pass through
// it; a buffer of 32,000,000 bytes measured about twice as slow (docs/performance.md).
inline constexpr std::size_t kWriteBufferBytes = std::size_t{1} << 20;
// A file flushed on its own asks the disk to start on every this many bytes as they are
// written, so writing to the disk overlaps reading and enciphering and the final flush is short.
inline constexpr std::uint64_t kWriteBackStepBytes = std::uint64_t{8} << 20;
inline constexpr std::size_t kWriteBufferStepBytes = 1'000'000;
inline constexpr std::size_t kMinWriteBufferBytes = 1'000'000;
// Folders made for an output: never writable by others, whatever the user's umask.
inline constexpr std::uint32_t kNewFolderPermissions = 0755;

// Temporary files are named ".kestrune-<16 hex digits>.tmp" inside the output's folder.
bool IsTemporaryOutputName(std::string_view base_name);
// The earlier file of an output's name is kept as ".kestrune-<16 hex digits>.old" beside it.
bool IsKeptCopyName(std::string_view base_name);
// Either of the writer's own names: never a target of a run.
bool IsWriterFileName(std::string_view base_name);

class OutputWriter {
 public:
  // The output `path`: its folder is opened at the first write, and made (with any missing
  // folder above it) when it does not exist.
  explicit OutputWriter(Env& env, std::string path, std::size_t buffer_bytes = kWriteBufferBytes);
  // The output `name` in the open `folder`.
  OutputWriter(Env& env, std::shared_ptr<Folder> folder, std::string name,
               std::size_t buffer_bytes = kWriteBufferBytes);
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;
  // Removes the temporary file of an output that was not committed.
  ~OutputWriter();

  // The first call creates the temporary file (and any missing folders of the path). Ok when
  // the bytes were taken (nothing to take when length <= 0); on failure, its cause (e.g.
  // kCannotWrite) with the system's Status, e.g. "No space left on device". A file that could
  // not be created is tried again at the next write; once the file failed, every later write
  // repeats that failure.
  Cause WriteOutput(const std::uint8_t* bytes, std::int32_t length);
  // The temporary file gets `access` as soon as it is created, before any byte is written to
  // it (in place of the owner-only file it starts as): the source's own, so the output is never
  // readable by anyone who could not read its source. A file that cannot be given it is
  // removed and the write fails. Call before the first WriteOutput.
  void SetInitialAccess(FileAccess access) { initial_access_ = std::move(access); }
  // Both times and the permission bits the finished file gets; applied by CloseOutput.
  void SetFinalAttributes(FileTime modified, std::uint32_t permissions);
  // Only the permission bits; the times stay as writing left them. Applied by CloseOutput.
  void SetFinalPermissions(std::uint32_t permissions);
  // Writes what is buffered, applies the final attributes and flushes the file to disk; the
  // file stays open (and locked) until it is moved into place or discarded. Ok (also when
  // nothing was opened), or why any of that failed (a failed write's failure included), as
  // WriteOutput says it. Safe to call more than once.
  Cause CloseOutput();
  // From now on CloseOutput leaves the flush to the caller, who must make the file durable
  // (FileSystemHandle::Sync) before MoveIntoPlace: many outputs then share one flush.
  void LeaveFlushToCaller() { flush_on_close_ = false; }
  // From now on MoveIntoPlace refuses a final name that holds one of these outputs (the
  // temporary is discarded) and adds its own output once it is in place.
  void RecordOutputsIn(ProducedOutputs* outputs) { produced_outputs_ = outputs; }
  // True once the temporary file exists (WriteOutput opened it).
  bool opened() const { return !temporary_name_.empty(); }

  // After a successful CloseOutput: renames the file onto its final name (waiting out another
  // program's brief hold on that name: RetryWhileHeld), closes it and flushes the folder. On
  // failure the final name holds what it held before and the temporary is gone.
  Cause Commit();
  // Commit without the folder flush, for a caller that flushes many folders at once: the
  // rename alone. The output is committed (Revert and Finish apply) once this succeeds.
  Cause MoveIntoPlace();
  // After Commit: the final name gets back what it held before (or disappears).
  void Revert();
  // After Commit: the output stays; what the final name held before is released.
  void Finish();
  // Before Commit: closes and removes the temporary file. Safe at any point.
  void Discard();

  const std::string& path() const { return path_; }
  // The output's folder as text, ending in a separator.
  const std::string& folder() const { return folder_; }
  // The open folder the output is made in: null until the first write opened it.
  const std::shared_ptr<Folder>& open_folder() const { return open_folder_; }

 private:
  enum class State { kNeedsOpen, kOpen, kFailed, kClosed, kCommitted, kDone };

  Cause Open();
  [[nodiscard]] Status Send(const std::uint8_t* bytes, std::size_t size);
  // CloseOutput's work on an open file: what is buffered, the final attributes, the flush.
  Cause FlushAndFinishFile();
  // Wipes the bytes the buffer has held and frees it.
  void ReleaseBuffer();
  // Keeps `failure` as the writer's failure.
  Cause Fail(Cause failure);
  // The failure of a write or close on a writer that is past writing (closed or committed).
  Cause NotWritable() const;
  std::string NewWriterFileName(std::string_view suffix);
  [[nodiscard]] Status OpenFolder();
  // True when the final name holds an output this run has already moved into place.
  bool FinalNameIsProducedOutput();

  Env& env_;
  const std::string path_;
  std::string folder_;  // the output's folder as text, ending in a separator
  std::string name_;    // the output's name in its folder
  std::shared_ptr<Folder> open_folder_;
  const std::size_t preferred_buffer_bytes_;
  bool flush_on_close_ = true;

  State state_ = State::kNeedsOpen;
  std::unique_ptr<OutputFile> file_;
  std::string temporary_name_;
  std::string previous_name_;  // where the final name's earlier file is kept during Commit
  std::unique_ptr<FileLock> previous_lock_;  // held while previous_name_ is ours, when it can be
  ProducedOutputs* produced_outputs_ = nullptr;
  FileInfo identity_;  // the output's own file, once it is moved into place
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t buffer_bytes_ = 0;
  std::size_t fill_ = 0;
  std::size_t buffer_used_ = 0;     // the most bytes the buffer has held: what its wipe covers
  std::uint64_t written_ = 0;       // bytes sent to the file
  std::uint64_t written_back_ = 0;  // bytes the disk was asked to start on
  std::optional<FileAccess> initial_access_;
  std::optional<FileTime> final_time_;
  std::optional<std::uint32_t> final_permissions_;
  Cause failure_;  // the failure that put the writer in kFailed
};

// Creates every missing folder along `path` ('/'-separated; absolute or relative) with at most
// `permissions`, stopping at the first that cannot be made; an existing path is not touched.
// Returns why a folder could not be made, naming it.
Status MakeFolders(Env& env, const std::string& path,
                   std::uint32_t permissions = kNewFolderPermissions);
// True when the path names an existing folder (a link to a folder does not count).
bool IsFolder(Env& env, const std::string& path);

}  // namespace kestrune
