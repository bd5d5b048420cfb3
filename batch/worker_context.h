// WorkerContext: the four displays the worker writes while it scans a folder or runs a
// batch: the file count, the current name, the per-file bar and the overall bar (both bars
// run from 0 to 100). Front ends implement it: the window, the terminal, and tests that record
// every call. Thread rule: every call comes from the worker's thread, one at a time; an
// implementation that draws elsewhere must hand the call over and may block until it is done.
#pragma once

#include <string>
#include <string_view>

#include "engine/file_conversion.h"
#include "engine/file_outcome.h"
#include "platform/status.h"

namespace kestrune {

class WorkerContext : public FileProgress {
 public:
  // The file-count box.
  virtual void ShowFileCount(std::string_view text) = 0;
  // The path box: the base name of the file being converted.
  virtual void ShowCurrentName(std::string_view text) = 0;
  // The per-file bar is FileProgress::SetFilePosition.
  // The overall bar.
  virtual void SetOverallPosition(int position) = 0;

  // Not displays: what a front end that names each problem may want to hear. The window
  // shows only counts and leaves these alone.
  // A file the batch converted or tried to convert, with its outcome.
  virtual void FileFinished(const std::string& path, const FileReport& report) {
    (void)path;
    (void)report;
  }
  // A folder of a scan that could not be listed, or was not entered because it is another
  // mount (status.IsMountPoint()); it adds nothing, and a run over the list counts it as a read
  // error.
  virtual void FolderUnreadable(const std::string& path, const Status& status) {
    (void)path;
    (void)status;
  }
};

}  // namespace kestrune
