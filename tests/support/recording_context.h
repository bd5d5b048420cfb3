// RecordingContext: a WorkerContext that writes down every display call in order, as
// "count TEXT", "name TEXT", "file N" and "overall N", plus the reports it is given.
// Used by one worker thread at a time; read it after the worker has ended.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "batch/worker_context.h"

namespace kestrune::testing {

class RecordingContext : public WorkerContext {
 public:
  void ShowFileCount(std::string_view text) override {
    calls.push_back("count " + std::string(text));
  }
  void ShowCurrentName(std::string_view text) override {
    calls.push_back("name " + std::string(text));
  }
  void SetFilePosition(int position) override {
    calls.push_back("file " + std::to_string(position));
  }
  void SetOverallPosition(int position) override {
    calls.push_back("overall " + std::to_string(position));
  }
  void FileFinished(const std::string& path, const FileReport& report) override {
    finished.emplace_back(path, report.outcome);
  }
  void FolderUnreadable(const std::string& path, const Status&) override {
    unreadable.push_back(path);
  }

  // The calls that begin with `kind` ("count", "name", "file", "overall"), without it.
  std::vector<std::string> Only(const std::string& kind) const {
    std::vector<std::string> picked;
    for (const std::string& call : calls) {
      if (call.starts_with(kind + " ")) picked.push_back(call.substr(kind.size() + 1));
    }
    return picked;
  }

  std::vector<std::string> calls;
  std::vector<std::pair<std::string, FileOutcome>> finished;
  std::vector<std::string> unreadable;
};

}  // namespace kestrune::testing
