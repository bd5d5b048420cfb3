#include "engine/abandoned_writer_files.h"

#include <vector>

#include "engine/output_writer.h"
#include "platform/path_syntax.h"

namespace kestrune {

int RemoveAbandonedWriterFiles(Env& env, const std::string& folder) {
  std::vector<FolderEntry> entries;
  if (!env.ListFolder(folder, &entries).ok()) return 0;
  const std::string prefix = JoinPath(folder, "");
  int removed_count = 0;
  for (const FolderEntry& entry : entries) {
    if (entry.kind != FileInfo::Kind::kRegular) continue;
    const bool temporary = IsTemporaryOutputName(entry.name);
    if (!temporary && !IsKeptCopyName(entry.name)) continue;
    bool removed = false;
    const Status status = env.RemoveUnlockedFile(
        prefix + entry.name,
        [temporary](const FileInfo& file) { return temporary || file.link_count > 1; }, &removed);
    if (status.ok() && removed) ++removed_count;
  }
  return removed_count;
}

}  // namespace kestrune
