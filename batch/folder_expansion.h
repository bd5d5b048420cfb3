// Filling the TargetList from folders: ScanFolder walks a folder tree into the list, and
// RebuildTargetList makes the list match a typed path before a run. Both run on the calling
// thread, which must own the list (see target_list.h), and show the file count through the
// WorkerContext.
#pragma once

#include <cstdint>
#include <string>

#include "batch/target_list.h"
#include "batch/worker_context.h"
#include "platform/env.h"

namespace kestrune {

// The file count of a scan is shown at most once per this many milliseconds; the count a
// scan ends with is always shown exactly.
inline constexpr std::int64_t kScanDisplayIntervalMs = 50;

// Appends every regular file below `folder`, depth first in the order the file system lists
// them: a subfolder's files come where the subfolder is met. `folder` itself is taken as it
// stands (a link to a folder included); below it each folder is opened from its parent's handle,
// never through a symbolic link, and recorded with its identity (ScannedFolder) so that a run can
// tell it was replaced. Hidden files are taken; links, FIFOs, sockets and devices are no targets,
// nor are the output writer's temporary files and kept copies (IsWriterFileName). A folder that
// cannot be opened or listed, and a folder on another mount than its parent (a file system or
// bind mount below `folder`: Folder::OpenSubfolder's kMountPoint), adds nothing: the context
// hears of it (FolderUnreadable) and the list counts it (AddFolderNotWalked). Once the list is full
// the walk adds nothing more, and the same when the context asks to stop. A folder without files
// leaves the count alone.
void ScanFolder(Env& env, const std::string& folder, TargetList& targets, WorkerContext& context);

// True when a typed path names a folder, a symbolic link to a folder included: what the user
// names is taken as it stands, while a walk never follows links.
bool NamesFolder(Env& env, const std::string& path);

// True when a path the user chose is a folder to walk: NamesFolder, but never the root of a
// whole file system (IsFileSystemRoot: "/", a mount point, a drive), so that no drive or disk
// is converted by accident. Such a root stays a single entry, which a run leaves alone.
bool ScansAsFolder(Env& env, const std::string& path);

// Makes the list match the typed `path`. Nothing changes when it already does: a folder
// equal to `scan_root`, or any other text equal to the list's first entry. Otherwise the
// list is reset; a folder is copied into `scan_root` and scanned; anything else becomes the
// single entry (existing or not, even empty) and the count shows "1". A folder is what
// ScansAsFolder says it is.
void RebuildTargetList(Env& env, const std::string& path, TargetList& targets,
                       std::string& scan_root, WorkerContext& context);

}  // namespace kestrune
