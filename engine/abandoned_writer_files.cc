#include "engine/abandoned_writer_files.h"

#include <vector>

#include "engine/output_writer.h"

namespace kestrune {

int RemoveAbandonedWriterFiles(Folder& folder) {
  std::vector<FolderEntry> entries;
  if (!folder.List(&entries).ok()) return 0;
  int removed_count = 0;
  for (const FolderEntry& entry : entries) {
    if (entry.kind != FileInfo::Kind::kRegular) continue;
    const bool temporary = IsTemporaryOutputName(entry.name);
    if (!temporary && !IsKeptCopyName(entry.name)) continue;
    bool removed = false;
    const Status status = folder.RemoveUnlockedFile(
        entry.name, [temporary](const FileInfo& file) { return temporary || file.link_count > 1; },
        &removed);
    if (status.ok() && removed) ++removed_count;
  }
  return removed_count;
}

int RemoveAbandonedWriterFiles(Env& env, const std::string& folder) {
  std::unique_ptr<Folder> opened;
  if (!env.OpenFolder(folder, &opened).ok()) return 0;
  return RemoveAbandonedWriterFiles(*opened);
}

}  // namespace kestrune
