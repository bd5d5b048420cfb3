// Reading back through an Env under test: a file's bytes and a folder's names as that Env gives
// them, each failure reported as a test failure at the caller's call.
#pragma once

#include <string>
#include <vector>

#include "platform/env.h"

namespace kestrune::testing {

// The file at `path` read whole through `env` (empty, with a test failure, when it cannot be
// opened).
std::string ReadThroughEnv(Env& env, const std::string& path);

// The sorted names of the entries of `kind` that `env` lists in `folder`.
std::vector<std::string> ListedThroughEnv(Env& env, const std::string& folder, FileInfo::Kind kind);

}  // namespace kestrune::testing
