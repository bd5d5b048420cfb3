// ScopedEnvironment: environment variables and the umask changed for one test, each put back
// as it was when the object goes. Tests that use it run on one thread, and nothing else reads
// or changes those settings while the object lives.
#pragma once

#include <cstdint>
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

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::optional<std::uint32_t> saved_umask_;
};

// The variables that put the data folder below `base` on this system: XDG_DATA_HOME, with
// ProgramData unset, where the per-user folder applies; ProgramData where the system has a
// machine-wide data folder of its own (Windows), which the per-user variables never reach.
std::map<std::string, std::optional<std::string>> DataFolderVariables(const std::string& base);

}  // namespace kestrune::testing
