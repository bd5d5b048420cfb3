// DurableGroup: many small outputs made durable together, so that a tree of small files costs
// the file system's create and unlink work rather than two flushes per file. The order for a
// group, which keeps the rule that no source goes before its output is on disk:
//   0. before an output is written, the group holds a handle on its file system (one per file
//      system, kept for the group's life), so the flushes below see every write-back error
//      that happens from then on, whoever else flushes meanwhile;
//   1. each output is written to its temporary file, unflushed and still open (files join);
//   2. one flush per file system the group touches: every temporary is on disk;
//   3. each temporary is renamed onto its final name (an earlier file of that name is kept);
//   4. one flush per file system again: the new names are on disk;
//   5. each source is deleted (an earlier file of the output's name is then released).
// A crash at any point leaves every source, or its durable output, or both. A failed flush
// fails every file it covers (write error; sources kept, temporaries removed). Waiting outputs
// keep their files open (their locks), so a group never waits on more files than the Env's
// open-file budget allows, less a margin.
// Outcomes are counted and reported in the order the files were handed in, also for files
// that never joined (refused, failed early): those wait behind the ones before them.
// Thread rule: one thread (the worker). The Env, the counters and the callback outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_outcome.h"
#include "engine/output_writer.h"
#include "platform/env.h"

namespace kestrune {

struct DurableGroupLimits {
  std::int64_t largest_file_bytes = 4 << 20;  // larger outputs take the per-file path
  std::int64_t group_bytes = 64 << 20;        // a group is settled once it holds this much...
  std::size_t group_files = 4096;             // ...or this many files
};

class DurableGroup {
 public:
  using Finished = std::function<void(const std::string& source_path, const FileReport& report)>;

  DurableGroup(Env& env, BatchCounters& counters, Finished finished,
               DurableGroupLimits limits = {});
  DurableGroup(const DurableGroup&) = delete;
  DurableGroup& operator=(const DurableGroup&) = delete;
  // Settles what is still waiting.
  ~DurableGroup();

  // True when an output of this many bytes may join.
  bool Admits(std::int64_t output_bytes) const {
    return output_bytes <= limits_.largest_file_bytes;
  }
  // True when outputs are waiting for their flush.
  bool HasWaiting() const { return waiting_ > 0; }
  // Called before an output on the file system `device` (in the open `folder`) is written for
  // the group: opens the handle the group flushes that file system through, once. False when
  // none can be had; the output must then be made durable on its own.
  [[nodiscard]] bool WatchFileSystem(std::uint64_t device, Folder& folder);

  // A written, closed, unflushed output (LeaveFlushToCaller) and the source it replaces (the
  // name `source_name` in the writer's folder, `source_path` in reports), on the file system
  // `source.device`, which WatchFileSystem accepted before the output was written; `source` is
  // the source as it was read. Its outcome is reported when the group settles.
  void Join(std::unique_ptr<OutputWriter> writer, std::string source_path, std::string source_name,
            const FileInfo& source, std::int64_t output_bytes);
  // The outcome of a file handled without the group: reported now when nothing waits, else
  // after the files before it. Reports of kPending are the group's own and are ignored.
  void Note(const std::string& source_path, const FileReport& report);
  // Settles the group when it has reached its limits.
  void SettleIfFull();
  // Flushes, renames, flushes and deletes the sources of every waiting output, then counts and
  // reports each file in order.
  void Settle();

 private:
  struct Entry {
    std::string source_path;
    std::string source_name;               // in the writer's folder
    FileReport report;                     // final, or kPending while the writer waits
    std::unique_ptr<OutputWriter> writer;  // set while waiting
    FileInfo source;                       // as it was read
    bool joined = false;  // counted when settled (the others were counted as they happened)
  };

  // One flush per file system of the waiting entries; the first that failed, in the words
  // reported for every waiting file ("cannot flush the disk holding <folder>: <reason>").
  Cause SyncEachFileSystem();
  void FailWaiting(const Cause& cause, bool committed);

  Env& env_;  // its clock and sleep, for the sources' deletes (RetryWhileHeld)
  BatchCounters& counters_;
  Finished finished_;
  const DurableGroupLimits limits_;
  std::map<std::uint64_t, std::unique_ptr<FileSystemHandle>> file_systems_;  // by device
  std::vector<Entry> entries_;
  std::size_t waiting_ = 0;
  std::int64_t waiting_bytes_ = 0;
};

// Deletes a converted file's source, the name `source_name` in the writer's folder (waiting out
// another program's brief hold on it, and granting the owner write access and trying once more
// when access is denied: RetryWhileHeld), then releases or restores what the output's name
// held: kProcessed, or kDeleteError with the output reverted. `writer` must be committed. When
// the name no longer names the file as it was read (`as_read`: another file put in its place,
// or the file changed since), nothing is deleted and the output is reverted: kReadError, since
// deleting would lose a file that was never converted. The same when the file has another name
// now (a hard link made during the run), which deleting this one would leave readable; a link
// made between this check and the delete still is.
FileReport RemoveSourceAfterCommit(Env& env, OutputWriter& writer, const std::string& source_name,
                                   const FileInfo& as_read);

}  // namespace kestrune
