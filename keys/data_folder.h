// The data folder: where the tool keeps what lasts between runs (Master.Key). Where it is comes
// from the environment, read afresh on every call; nothing is cached. Safe from any thread as
// far as the Env is; results are values the caller owns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/env.h"
#include "platform/path_variables.h"

namespace kestrune {

// Machine-wide when set to an absolute path: $ProgramData/Brevanta/Kestrune; where the system has
// its own machine-wide data folder (Windows), that folder when the variable is not usable.
inline constexpr char kMachineDataVariable[] = "ProgramData";
// Per-user otherwise: $XDG_DATA_HOME/Brevanta/Kestrune, or $HOME/.local/share/Brevanta/Kestrune
// when XDG_DATA_HOME is not an absolute path.
inline constexpr char kUserDataVariable[] = "XDG_DATA_HOME";
inline constexpr char kUserDataHomeTail[] = ".local/share";  // below $HOME
// The data folder below its base: the maker's folder, then the product's.
inline constexpr char kMakerFolderName[] = "Brevanta";
inline constexpr char kProductFolderName[] = "Kestrune";

inline constexpr std::uint32_t kMachineFolderPermissions = 0755;
inline constexpr std::uint32_t kMachineKeyFilePermissions = 0644;
inline constexpr std::uint32_t kUserFolderPermissions = 0700;
inline constexpr std::uint32_t kUserKeyFilePermissions = 0600;

struct DataFolder {
  std::string path;  // absolute, no trailing '/'
  bool machine_wide = false;
  std::uint32_t folder_permissions = 0;    // for folders made on the way to `path`
  std::uint32_t key_file_permissions = 0;  // for files written into it
};

// Where the data folder is, without looking at or changing the file system. None when neither
// ProgramData, the system's machine data folder, XDG_DATA_HOME nor HOME gives an absolute path.
std::optional<DataFolder> LocateDataFolder(Env& env);

// The data folder, created with every missing parent (each with the location's folder
// permissions) when the path does not exist yet. An existing path is neither created nor
// changed. The folder is returned also when a creation failed part-way; *created (may be null)
// then says which folder could not be made and why.
std::optional<DataFolder> GetDataFolder(Env& env, Status* created = nullptr);

}  // namespace kestrune
