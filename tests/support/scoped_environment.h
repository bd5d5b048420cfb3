// ScopedEnvironment: environment variables, the umask and the working folder changed for one
// test, each put back as it was when the object goes. Tests that use it run on one thread, and
// nothing else reads or changes those settings while the object lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::testing {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // Sets the variable, or removes it when `value` is none.
  void Set(const std::string& name, const std::optional<std::string>& value);
  // Sets the variables of DataFolderVariables(base).
  void PlaceDataFolderBelow(const std::string& base);
  void SetUmask(std::uint32_t mask);
  // Makes `folder` the process's working folder.
  void SetWorkingFolder(const std::filesystem::path& folder);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::optional<std::uint32_t> saved_umask_;
  std::optional<std::filesystem::path> saved_working_folder_;
};

// The variables that put the data folder below `base` on this system: XDG_DATA_HOME, with
// ProgramData unset, where the per-user folder applies; ProgramData where the system has a
// machine-wide data folder of its own (Windows), which the per-user variables never reach.
std::map<std::string, std::optional<std::string>> DataFolderVariables(const std::string& base);

}  // namespace kestrune::testing
