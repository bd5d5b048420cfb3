/*
 * Resolves a list entry to an open folder plus a file name by walking down from the entry's root
 * one name at a time. Reach compares the root and each name with the chain kept from the previous
 * call, and calls Descend only where the chain runs out. Entries that share leading folders
 * therefore reuse the same handles, which makes grouped entries cheap.
 */
#include "batch/target_folders.h"

#include <string_view>

#include "engine/text.h"
#include "platform/path_syntax.h"

namespace kestrune {

Cause TargetFolders::Descend(const std::string& name) {
  std::unique_ptr<Folder> opened;
  // On failure nothing is appended, so the chain still ends at the parent.
  Status status = chain_.back().second->OpenSubfolder(name, &opened);
  if (!status.ok()) {
    const std::string folder = JoinPath(chain_.back().second->path(), name);
    if (status.IsNotFolder()) return {FileCause::kFolderNoLongerFolder, status, folder};
    if (status.IsMountPoint()) return {FileCause::kFolderIsOtherMount, status, folder};
    return {FileCause::kCannotOpenFolderNamed, status, folder};
  }
  chain_.emplace_back(name, std::move(opened));
  return {};
}

Cause TargetFolders::Reach(const TargetList& targets, std::int32_t index, SourceInFolder* source) {
  const std::string& path = targets[index];
  const std::string_view name = PathBaseName(path);
  const std::size_t folder_end = path.size() - name.size();
  const ScannedFolder* scanned = targets.ScannedFolderOf(index);
  // A recorded root reaching past the entry's folder part is not used; the entry's own folder then
  // serves as root.
  const std::size_t root_length =
      scanned != nullptr && scanned->root_length <= folder_end ? scanned->root_length : folder_end;

  const std::string_view root = std::string_view(path).substr(0, root_length);
  if (chain_.empty() || root_ != root) {
    // Emptied before the open: if that fails, root_ keeps its old text, but the empty chain makes
    // the next call open a root again.
    chain_.clear();
    std::unique_ptr<Folder> opened;
    if (Status status = env_.OpenFolder(std::string(root), &opened); !status.ok()) {
      return {FileCause::kCannotOpenFolderNamed, status, std::string(root)};
    }
    root_ = root;
    chain_.emplace_back(std::string(), std::move(opened));
  }

  // The folders between the root and the entry, one name at a time; those the chain already
  // holds are kept.
  std::size_t depth = 0;
  std::size_t start = root_length;
  while (start < folder_end) {
    std::size_t end = start;
    while (end < folder_end && !IsPathSeparatorByte(path[end])) ++end;
    if (end > start) {
      ++depth;
      const std::string_view component = std::string_view(path).substr(start, end - start);
      // With root, a, b held and a/c wanted, depth 2 differs, so resize(2) keeps root and a, and
      // Descend then opens c.
      if (depth < chain_.size() && chain_[depth].first != component) chain_.resize(depth);
      if (depth == chain_.size()) {
        if (Cause descended = Descend(std::string(component)); !descended.ok()) return descended;
      }
    }
    start = end + 1;
  }
  // Drops deeper folders left by an earlier entry, so that back() is this entry's folder.
  chain_.resize(depth + 1);

  const std::shared_ptr<Folder>& folder = chain_.back().second;
  if (scanned != nullptr && folder->identity() != scanned->identity) {
    return {FileCause::kFolderReplaced, Status::Ok(), folder->path()};
  }
  *source = SourceInFolder{folder, std::string(name), path};
  return {};
}

}  // namespace kestrune
