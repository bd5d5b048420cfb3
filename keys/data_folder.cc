#include "keys/data_folder.h"

#include "engine/output_writer.h"

namespace kestrune {
namespace {

// The variable's value when it is an absolute path; relative values would move with the
// working folder and are ignored.
std::optional<std::string> AbsolutePathVariable(Env& env, const char* name) {
  std::optional<std::string> value = env.GetEnvironment(name);
  if (!value || !value->starts_with('/')) return std::nullopt;
  return value;
}

std::string JoinPath(const std::string& base, std::string_view tail) {
  std::string joined = base;
  if (!joined.ends_with('/')) joined.push_back('/');
  joined.append(tail);
  return joined;
}

}  // namespace

std::optional<DataFolder> LocateDataFolder(Env& env) {
  if (std::optional<std::string> base = AbsolutePathVariable(env, kMachineDataVariable)) {
    return DataFolder{JoinPath(*base, kDataFolderTail), true, kMachineFolderPermissions,
                      kMachineKeyFilePermissions};
  }
  std::optional<std::string> base = AbsolutePathVariable(env, kUserDataVariable);
  if (!base) {
    std::optional<std::string> home = AbsolutePathVariable(env, kHomeVariable);
    if (!home) return std::nullopt;
    base = JoinPath(*home, ".local/share");
  }
  return DataFolder{JoinPath(*base, kDataFolderTail), false, kUserFolderPermissions,
                    kUserKeyFilePermissions};
}

std::optional<DataFolder> GetDataFolder(Env& env, Status* created) {
  std::optional<DataFolder> folder = LocateDataFolder(env);
  if (!folder) return folder;
  Status status = MakeFolders(env, folder->path, folder->folder_permissions);
  if (created != nullptr) *created = std::move(status);
  return folder;
}

}  // namespace kestrune
