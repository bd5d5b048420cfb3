// TargetFolders: reaches the folder of each TargetList entry for a run, so that the conversion
// works by name inside a folder it holds open. From the entry's root (the folder the user named
// as it stands, links included; for an entry no scan added, its own folder) each folder below is
// opened from its parent's handle, never through a symbolic link nor into another mount, and the
// last one must be the folder the scan listed (ScannedFolder). So a folder swapped for a link,
// replaced, or mounted over between the scan and the run is never followed: the entry is a read
// error and nothing outside its root is touched. The chain of folders last reached stays open, so
// the next entry of the same folder costs nothing more.
// Thread rule: one thread (the worker). The Env must outlive it; the folders it hands out are
// shared and live as long as their last holder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch/target_list.h"
#include "engine/file_conversion.h"
#include "platform/env.h"

namespace kestrune {

class TargetFolders {
 public:
  explicit TargetFolders(Env& env) : env_(env) {}

  // The entry `index` of `targets` in its open folder. On failure, why (naming the folder);
  // the caller counts the entry as a read error.
  Cause Reach(const TargetList& targets, std::int32_t index, SourceInFolder* source);

 private:
  // Opens the component `name` below the last folder of the chain.
  Cause Descend(const std::string& name);

  Env& env_;
  // The root held (as its text) and the folders below it, each with its name: chain_[0] is the
  // root (its name empty), chain_[k] the k-th folder below it.
  std::string root_;
  std::vector<std::pair<std::string, std::shared_ptr<Folder>>> chain_;
};

}  // namespace kestrune
