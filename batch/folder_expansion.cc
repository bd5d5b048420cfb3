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
  FolderScan(Env& env, TargetList& targets, WorkerContext& context)
      : env_(env), targets_(targets), context_(context) {}

  void Walk(const std::string& folder) {
    std::vector<FolderEntry> entries;
    if (Status status = env_.ListFolder(folder, &entries); !status.ok()) {
      context_.FolderUnreadable(folder, status);
      return;
    }
    const std::string prefix =
        EndsWithSeparator(folder) ? folder : folder + PreferredPathSeparator();
    for (FolderEntry& entry : entries) {
      if (context_.StopRequested()) return;
      if (entry.kind == FileInfo::Kind::kFolder) {
        Walk(prefix + entry.name);
        continue;
      }
      if (entry.kind != FileInfo::Kind::kRegular) continue;
      // An output writer's temporary (perhaps of a run that was killed) is never a target.
      if (IsWriterFileName(entry.name)) continue;
      // A full list ends this folder; the enclosing folders end at their next file.
      if (!targets_.AppendTarget(prefix + entry.name)) return;
      ShowCount(false);
    }
  }

  void ShowFinalCount() { ShowCount(true); }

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
  FolderScan scan(env, targets, context);
  const std::int32_t count_before = targets.count();
  scan.Walk(folder);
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
