// Paths taken from environment variables (XDG_DATA_HOME, XDG_RUNTIME_DIR, HOME, ...): only
// absolute values count, since a relative one would move with the working folder. Plain
// functions over the Env; safe from any thread as far as the Env is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/env.h"
#include "platform/path_syntax.h"

namespace kestrune {

inline constexpr char kHomeVariable[] = "HOME";

// The variable's value when it is an absolute path; none when unset, empty or relative.
std::optional<std::string> AbsolutePathVariable(Env& env, const std::string& name);

// A per-user base folder of the XDG layout: `variable` when it holds an absolute path,
// otherwise $HOME joined with `home_tail` (e.g. ".local/share"); none when neither is absolute.
std::optional<std::string> UserBaseFolder(Env& env, const std::string& variable,
                                          std::string_view home_tail);

}  // namespace kestrune
