/*
 * Matches files by device and inode alone, each call holding the mutex for its single set
 * operation.
 */
#include "engine/produced_outputs.h"

namespace kestrune {

void ProducedOutputs::Add(const FileInfo& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The set holds a pair once, so one Forget undoes repeated Adds.
  identities_.emplace(file.device, file.inode);
}

void ProducedOutputs::Forget(const FileInfo& file) {
  std::lock_guard<std::mutex> lock(mutex_);
  identities_.erase({file.device, file.inode});
}

bool ProducedOutputs::Contains(const FileInfo& file) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return identities_.contains({file.device, file.inode});
}

}  // namespace kestrune
