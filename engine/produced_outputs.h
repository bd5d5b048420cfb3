// ProducedOutputs: the identities (device, inode) of the outputs a run has moved onto their
// final names, so that a later output of the same run never replaces one of them, however
// its path is spelt (letter case, hard links, links in typed paths). Owned by the run
// (RunBatch); writers consult and fill it through the ConversionContext.
// Thread rule: every call is safe from any thread (one lock).
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

#include "platform/env.h"

namespace kestrune {

class ProducedOutputs {
 public:
  void Add(const FileInfo& file);
  // An output that was taken back again (its name restored to what it held before).
  void Forget(const FileInfo& file);
  bool Contains(const FileInfo& file) const;

 private:
  using Identity = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

  mutable std::mutex mutex_;
  std::set<Identity> identities_;
};

}  // namespace kestrune
