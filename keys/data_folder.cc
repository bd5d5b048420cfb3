#include "keys/data_folder.h"

#include "engine/output_writer.h"
#include "platform/path_variables.h"

namespace kestrune {

std::optional<DataFolder> LocateDataFolder(Env& env) {
  if (std::optional<std::string> base = AbsolutePathVariable(env, kMachineDataVariable)) {
    return DataFolder{JoinPath(*base, kDataFolderTail), true, kMachineFolderPermissions,
                      kMachineKeyFilePermissions};
  }
  std::optional<std::string> base = UserBaseFolder(env, kUserDataVariable, kUserDataHomeTail);
  if (!base) return std::nullopt;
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
