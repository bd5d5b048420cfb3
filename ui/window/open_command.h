// The window program's `--open PATH...` form, told apart from `[PATH [PASSWORD]]` by its first
// argument alone (nothing is guessed from the others). Its paths make one selection, as one drop
// of them does; a second start given it hands them to the running window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrune::ui {

inline constexpr char kOpenOption[] = "--open";

// The paths after `--open` (possibly none), or nothing when the arguments are of the plain form.
inline std::optional<std::vector<std::string>> OpenCommandPaths(
    const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0] != kOpenOption) return std::nullopt;
  return std::vector<std::string>(arguments.begin() + 1, arguments.end());
}

}  // namespace kestrune::ui
