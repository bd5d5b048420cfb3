// The open hand-off's message, the same on every system: UTF-8 paths, each ended by a NUL.
#include "platform/open_handoff.h"

namespace kestrune {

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
