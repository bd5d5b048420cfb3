/*
 * Reads folders from environment variables, treating a value that is not absolute as if it were
 * unset.
 */
#include "platform/path_variables.h"

namespace kestrune {

std::optional<std::string> AbsolutePathVariable(Env& env, const std::string& name) {
  std::optional<std::string> value = env.GetEnvironment(name);
  if (!value || !IsAbsolutePath(*value)) return std::nullopt;
  return value;
}

std::optional<std::string> UserBaseFolder(Env& env, const std::string& variable,
                                          std::string_view home_tail) {
  // An unset, empty or relative variable is no error; the lookup falls through to HOME.
  if (std::optional<std::string> base = AbsolutePathVariable(env, variable)) return base;
  std::optional<std::string> home = AbsolutePathVariable(env, kHomeVariable);
  if (!home) return std::nullopt;
  return JoinPath(*home, home_tail);
}

}  // namespace kestrune
