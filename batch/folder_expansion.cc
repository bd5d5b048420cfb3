#include "batch/folder_expansion.h"

#include <vector>

#include "engine/output_writer.h"
#include "engine/text.h"
#include "platform/file_system_root.h"
#include "platform/path_syntax.h"

namespace kestrune {
namespace {

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && IsPathSeparator(path.back(), kPathCodePage) &&
         BeginsCharacter(path, path.size() - 1, kPathCodePage);
}

// One walk over a tree: the list it fills and the throttle of its count display.
class FolderScan {
 public:
  // `root_length`: how much of every path below is the root the scan began at.
  FolderScan(Env& env, TargetList& targets, WorkerContext& context, std::size_t root_length)
      : env_(env), targets_(targets), context_(context), root_length_(root_length) {}

  // Walks the open `folder`, reached by the text `path`. Subfolders are opened through it,
  // never through a link nor into another mount, so a folder swapped for a link meanwhile, or
  // a file system mounted below, is not entered.
  void Walk(Folder& folder, const std::string& path) {
    std::vector<FolderEntry> entries;
    if (Status status = folder.List(&entries); !status.ok()) {
      NotWalked(path, status);
      return;
    }
    const std::string prefix = EndsWithSeparator(path) ? path : path + PreferredPathSeparator();
    std::int32_t scanned_folder = -1;  // recorded with this folder's first file
    for (FolderEntry& entry : entries) {
      if (context_.StopRequested()) return;
      if (entry.kind == FileInfo::Kind::kFolder) {
        std::unique_ptr<Folder> subfolder;
        if (Status status = folder.OpenSubfolder(entry.name, &subfolder); !status.ok()) {
          NotWalked(prefix + entry.name, status);
          continue;
        }
        Walk(*subfolder, prefix + entry.name);
        continue;
      }
      if (entry.kind != FileInfo::Kind::kRegular) continue;
      // An output writer's temporary (perhaps of a run that was killed) is never a target.
      if (IsWriterFileName(entry.name)) continue;
      if (scanned_folder < 0) {
        scanned_folder = targets_.AddScannedFolder({root_length_, folder.identity()});
      }
      // A full list ends this folder; the enclosing folders end at their next file.
      if (!targets_.AppendScannedTarget(prefix + entry.name, scanned_folder)) return;
      ShowCount(false);
    }
  }

  void ShowFinalCount() { ShowCount(true); }

  // A folder the walk could not list or enter: named once, and a read error of the run.
  void NotWalked(const std::string& path, const Status& status) {
    targets_.AddFolderNotWalked();
    context_.FolderUnreadable(path, status);
  }

 private:
  void ShowCount(bool final) {
    const std::int32_t count = targets_.count();
    if (count == shown_count_) return;
    const std::int64_t now = env_.MonotonicMilliseconds();
    if (!final && shown_count_ >= 0 && now - shown_at_ < kScanDisplayIntervalMs) return;
    context_.ShowFileCount(FormatThousands(count));
    shown_count_ = count;
    shown_at_ = now;
  }

  Env& env_;
  TargetList& targets_;
  WorkerContext& context_;
  const std::size_t root_length_;
  std::int32_t shown_count_ = -1;  // none shown yet
  std::int64_t shown_at_ = 0;
};

}  // namespace

bool NamesFolder(Env& env, const std::string& path) {
  FileInfo info;
  return !path.empty() && env.StatTarget(path, &info).ok() && info.kind == FileInfo::Kind::kFolder;
}

bool ScansAsFolder(Env& env, const std::string& path) {
  return NamesFolder(env, path) && !IsFileSystemRoot(path);
}

void ScanFolder(Env& env, const std::string& folder, TargetList& targets, WorkerContext& context) {
  std::unique_ptr<Folder> root;
  FolderScan scan(env, targets, context, folder.size());
  if (Status status = env.OpenFolder(folder, &root); !status.ok()) {
    scan.NotWalked(folder, status);
    return;
  }
  const std::int32_t count_before = targets.count();
  scan.Walk(*root, folder);
  if (targets.count() != count_before) scan.ShowFinalCount();
}

void RebuildTargetList(Env& env, const std::string& path, TargetList& targets,
                       std::string& scan_root, WorkerContext& context) {
  const bool is_folder = ScansAsFolder(env, path);
  if (is_folder) {
    if (SamePathText(path, scan_root)) return;
  } else if (const std::string* first = targets.FirstEntry();
             first != nullptr && SamePathText(path, *first)) {
    return;
  }
  targets.ResetTargetList();
  if (is_folder) {
    scan_root = path;
    ScanFolder(env, scan_root, targets, context);
    return;
  }
  (void)targets.AppendTarget(path);
  context.ShowFileCount("1");
}

}  // namespace kestrune
