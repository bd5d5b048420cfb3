/*
 * Collects finished but unflushed outputs and carries them through flush, rename, flush and source
 * delete as one batch. entries_ keeps the files in the order they were handed in; an entry with a
 * writer is still in play, and dropping the writer marks its report as final. Settle drives the
 * batch, and each of its steps skips entries that an earlier step has already decided. Files that
 * never joined pass through Note and queue only behind a waiting one, so entries_ is either empty
 * or starts with a joined file.
 */
#include "engine/durable_group.h"

#include <algorithm>
#include <utility>

#include "engine/held_file_retry.h"

namespace kestrune {
namespace {

// The group's file count, capped so that its open outputs (one descriptor each, and a kept
// copy's lock) leave the rest of the process room within the open-file budget.
DurableGroupLimits WithinBudget(DurableGroupLimits limits, std::size_t open_file_budget) {
  // Each file is reckoned at two descriptors. A budget of 1024 gives a margin of 192, room for 832
  // and so at most 416 files; a budget too small for the margin still allows one.
  const std::size_t margin = 64 + open_file_budget / 8;
  const std::size_t room = open_file_budget > margin ? open_file_budget - margin : 0;
  limits.group_files =
      std::clamp<std::size_t>(room / 2, 1, std::max<std::size_t>(limits.group_files, 1));
  return limits;
}

}  // namespace

DurableGroup::DurableGroup(Env& env, BatchCounters& counters, Finished finished,
                           DurableGroupLimits limits)
    : env_(env),
      counters_(counters),
      finished_(std::move(finished)),
      limits_(WithinBudget(limits, env.OpenFileBudget())) {}

bool DurableGroup::WatchFileSystem(std::uint64_t device, Folder& folder) {
  // A second handle would add nothing: the first has been kept since before the earlier outputs
  // were written.
  if (file_systems_.contains(device)) return true;
  std::unique_ptr<FileSystemHandle> handle;
  if (!folder.OpenFileSystem(&handle).ok()) return false;
  file_systems_.emplace(device, std::move(handle));
  return true;
}

DurableGroup::~DurableGroup() { Settle(); }

void DurableGroup::Join(std::unique_ptr<OutputWriter> writer, std::string source_path,
                        std::string source_name, const FileInfo& source,
                        std::int64_t output_bytes) {
  entries_.push_back(Entry{std::move(source_path), std::move(source_name),
                           FileReport{FileOutcome::kPending, {}}, std::move(writer), source,
                           /*joined=*/true});
  ++waiting_;
  waiting_bytes_ += output_bytes;
}

void DurableGroup::Note(const std::string& source_path, const FileReport& report) {
  if (report.outcome == FileOutcome::kPending) return;
  // With nothing queued there is no order to keep, so the report goes out at once. Otherwise it
  // waits as an entry without a writer, which the flush, rename and delete steps pass over.
  if (entries_.empty()) {
    if (finished_) finished_(source_path, report);
    return;
  }
  entries_.push_back(Entry{source_path, "", report, nullptr, FileInfo{}, /*joined=*/false});
}

void DurableGroup::SettleIfFull() {
  // Tested after a file has joined, so the byte total can pass its limit by part of the last
  // output.
  if (waiting_ >= limits_.group_files || waiting_bytes_ >= limits_.group_bytes) Settle();
}

Cause DurableGroup::SyncEachFileSystem() {
  std::vector<std::uint64_t> synced;
  for (const Entry& entry : entries_) {
    if (!entry.writer) continue;
    bool done = false;
    for (std::uint64_t device : synced) done = done || device == entry.source.device;
    if (done) continue;
    // A missing handle counts as a failed flush, so no source is deleted on the strength of a
    // flush that did not happen.
    const auto handle = file_systems_.find(entry.source.device);
    const Status status = handle == file_systems_.end()
                              ? Status::Error(Status::Code::kOther, "no handle on it was opened")
                              : handle->second->Sync();
    if (!status.ok()) return {FileCause::kCannotFlushDisk, status, entry.writer->folder()};
    synced.push_back(entry.source.device);
  }
  return {};
}

void DurableGroup::FailWaiting(const Cause& cause, bool committed) {
  for (Entry& entry : entries_) {
    if (!entry.writer) continue;
    // After the renames the output stands under its final name, so Revert must undo that before
    // the writer is discarded and dropped.
    if (committed) entry.writer->Revert();
    entry.writer->Discard();
    entry.writer.reset();
    entry.report = {FileOutcome::kWriteError, cause};
  }
}

void DurableGroup::Settle() {
  if (waiting_ > 0) {
    if (Cause synced = SyncEachFileSystem(); !synced.ok()) {
      FailWaiting(synced, /*committed=*/false);
    } else {
      for (Entry& entry : entries_) {
        if (!entry.writer) continue;
        // A failed rename costs only this file; the others go on.
        if (Cause moved = entry.writer->MoveIntoPlace(); !moved.ok()) {
          entry.report = {FileOutcome::kWriteError, std::move(moved)};
          entry.writer.reset();
        }
      }
      // The sources may go only once the new names are on disk. If this flush fails, FailWaiting
      // drops the writers and the delete loop below finds nothing to do.
      if (Cause synced = SyncEachFileSystem(); !synced.ok()) {
        FailWaiting(synced, /*committed=*/true);
      }
      for (Entry& entry : entries_) {
        if (!entry.writer) continue;
        entry.report =
            RemoveSourceAfterCommit(env_, *entry.writer, entry.source_name, entry.source);
        entry.writer.reset();
      }
    }
  }
  // Entries that waited are counted now; the others were counted when they happened.
  std::vector<Entry> settled = std::move(entries_);
  entries_.clear();
  for (const Entry& entry : settled) {
    // Counting the entries that did not join would count them twice.
    if (entry.joined) counters_.Count(entry.report.outcome);
    if (finished_) finished_(entry.source_path, entry.report);
  }
  waiting_ = 0;
  waiting_bytes_ = 0;
}

FileReport RemoveSourceAfterCommit(Env& env, OutputWriter& writer, const std::string& source_name,
                                   const FileInfo& as_read) {
  Folder& folder = *writer.open_folder();
  FileInfo now;
  // Another file put under this name shows in the device or inode; an edit in place keeps both, so
  // size and modification time are compared as well.
  if (!folder.StatEntry(source_name, &now).ok() || now.device != as_read.device ||
      now.inode != as_read.inode || now.size != as_read.size || now.modified != as_read.modified) {
    writer.Revert();
    return {FileOutcome::kReadError, FileCause::kReplacedOrChanged};
  }
  // Deleting this name would leave the content readable under the other (a source with other
  // names is never converted, so the link was made during the run).
  if (now.link_count > 1) {
    writer.Revert();
    return {FileOutcome::kReadError, FileCause::kLinkedWhileConverted};
  }
  // The owner may lack write access to a stubborn file: the retry after a denial grants it
  // (u+rw only) first.
  Status removed = RetryWhileHeld(
      env, [&] { return folder.Remove(source_name); },
      [&] { (void)folder.AddOwnerReadWrite(source_name); });
  if (!removed.ok()) {
    writer.Revert();
    return {FileOutcome::kDeleteError, {FileCause::kCannotDelete, removed}};
  }
  // Only now, with the source gone, is the earlier file of the output's name released; every
  // failure above still needed it for Revert.
  writer.Finish();
  return {FileOutcome::kProcessed, {}};
}

}  // namespace kestrune
