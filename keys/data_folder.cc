/*
 * Chooses the data folder, machine-wide before per-user, and creates it on request. GetDataFolder
 * takes its path and permissions from LocateDataFolder, so both agree on the place.
 */
#include "keys/data_folder.h"

#include "engine/output_writer.h"
#include "platform/path_variables.h"

namespace kestrune {

namespace {

std::string DataFolderBelow(const std::string& base) {
  return JoinPath(JoinPath(base, kMakerFolderName), kProductFolderName);
}

}  // namespace

std::optional<DataFolder> LocateDataFolder(Env& env) {
  std::optional<std::string> machine = AbsolutePathVariable(env, kMachineDataVariable);
  if (!machine) machine = env.MachineDataFolder();
  // Any machine-wide base settles the choice; the user's variables are then not consulted.
  if (machine) {
    return DataFolder{DataFolderBelow(*machine), true, kMachineFolderPermissions,
                      kMachineKeyFilePermissions};
  }
  std::optional<std::string> base = UserBaseFolder(env, kUserDataVariable, kUserDataHomeTail);
  if (!base) return std::nullopt;
  return DataFolder{DataFolderBelow(*base), false, kUserFolderPermissions, kUserKeyFilePermissions};
}

std::optional<DataFolder> GetDataFolder(Env& env, Status* created) {
  std::optional<DataFolder> folder = LocateDataFolder(env);
  // Without a location *created stays untouched, so the returned optional has to be checked first.
  if (!folder) return folder;
  Status status = MakeFolders(env, folder->path, folder->folder_permissions);
  if (created != nullptr) *created = std::move(status);
  return folder;
}

}  // namespace kestrune
