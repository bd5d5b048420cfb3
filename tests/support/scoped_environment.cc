/*
 * Changes process-wide settings and undoes the changes on destruction. Each setter records the old
 * value before or while replacing it, and only the first time, so repeated changes still return to
 * the state before the object touched that setting.
 */
#include "tests/support/scoped_environment.h"

#include <algorithm>
#include <system_error>

#include "keys/data_folder.h"
#include "platform/env.h"
#include "tests/support/process_settings.h"

namespace kestrune::testing {

ScopedEnvironment::~ScopedEnvironment() {
  for (const auto& [name, value] : saved_) SetProcessVariable(name, value);
  if (saved_umask_) (void)ReplaceFileCreationMask(*saved_umask_);
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing when the old folder is gone.
  if (saved_working_folder_) std::filesystem::current_path(*saved_working_folder_, ignored);
}

void ScopedEnvironment::Set(const std::string& name, const std::optional<std::string>& value) {
  bool saved = std::any_of(saved_.begin(), saved_.end(),
                           [&](const auto& entry) { return entry.first == name; });
  // For a variable that was "a", Set to "b" and then "c" saves only "a".
  if (!saved) saved_.emplace_back(name, ProcessVariable(name));
  SetProcessVariable(name, value);
}

void ScopedEnvironment::PlaceDataFolderBelow(const std::string& base) {
  for (const auto& [name, value] : DataFolderVariables(base)) Set(name, value);
}

void ScopedEnvironment::SetUmask(std::uint32_t mask) {
  // The old mask is known only by replacing it, so the change comes before the save.
  const std::uint32_t old = ReplaceFileCreationMask(mask);
  if (!saved_umask_) saved_umask_ = old;
}

void ScopedEnvironment::SetWorkingFolder(const std::filesystem::path& folder) {
  if (!saved_working_folder_) saved_working_folder_ = std::filesystem::current_path();
  std::filesystem::current_path(folder);
}

std::map<std::string, std::optional<std::string>> DataFolderVariables(const std::string& base) {
  if (DefaultEnv()->MachineDataFolder()) return {{kMachineDataVariable, base}};
  return {{kMachineDataVariable, std::nullopt}, {kUserDataVariable, base}};
}

}  // namespace kestrune::testing
