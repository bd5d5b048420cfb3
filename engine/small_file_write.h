// WriteSmallFileDurably: a small file (a sealed key record, a desktop entry) replaced whole or
// not at all. The bytes go to a temporary file beside the final name, which is flushed to disk,
// renamed onto the name and followed by a flush of the folder (OutputWriter does each step).
// On failure the name holds what it held before and no temporary file stays behind. Runs on the
// caller's thread; the Env and the diagnostics stream need only outlive the call.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "platform/env.h"

namespace kestrune {

// Writes `bytes` as the file `path` with the permission bits `permissions`. Its folder should
// exist: the writer makes a missing one with its own permissions. The Status's message is the
// cause alone (callers name the file in their own words); `diagnostics` (may be null) gets the
// writer's messages.
[[nodiscard]] Status WriteSmallFileDurably(Env& env, const std::string& path,
                                           std::span<const std::uint8_t> bytes,
                                           std::uint32_t permissions, std::ostream* diagnostics);

}  // namespace kestrune
