// The open hand-off's message, the same on every system: UTF-8 paths, each ended by a NUL;
// and the sender's paths made absolute.
#include "platform/open_handoff.h"

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/path_syntax.h"

namespace kestrune {

Status AbsoluteOpenPaths(Env& env, const std::vector<std::string>& paths,
                         std::vector<std::string>* absolute) {
  std::vector<std::string> made;
  made.reserve(paths.size());
  // The working folders read so far, by drive (on POSIX only the process's own, "").
  std::map<std::string, std::string, std::less<>> folders;
  for (const std::string& path : paths) {
    const std::optional<std::string_view> drive = WorkingFolderDrive(path);
    if (!drive) {
      made.push_back(path);
      continue;
    }
    auto folder = folders.find(*drive);
    if (folder == folders.end()) {
      std::string read;
      if (Status status = env.WorkingFolder(*drive, &read); !status.ok()) return status;
      if (!IsAbsolutePath(read)) {
        return Status::OnPath(Status::Code::kOther, "read", "the working folder",
                              "not an absolute path: " + read);
      }
      folder = folders.emplace(std::string(*drive), std::move(read)).first;
    }
    made.push_back(JoinToWorkingFolder(folder->second, path));
  }
  *absolute = std::move(made);
  return Status::Ok();
}

std::string EncodeOpenHandoff(const std::vector<std::string>& paths) {
  std::string message;
  for (const std::string& path : paths) {
    message += path;
    message += '\0';
  }
  return message;
}

std::optional<std::vector<std::string>> DecodeOpenHandoff(std::string_view message) {
  if (message.size() > kMaxOpenHandoffBytes) return std::nullopt;
  if (!message.empty() && message.back() != '\0') return std::nullopt;
  std::vector<std::string> paths;
  while (!message.empty()) {
    const std::size_t end = message.find('\0');
    paths.emplace_back(message.substr(0, end));
    message.remove_prefix(end + 1);
  }
  return paths;
}

}  // namespace kestrune
