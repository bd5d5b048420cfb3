// WriteSmallFileDurably: a small file (a sealed key record, a desktop entry) replaced whole or
// not at all. The bytes go to a temporary file beside the final name, which is flushed to disk,
// renamed onto the name and followed by a flush of the folder (OutputWriter does each step).
// On failure the name holds what it held before and no temporary file stays behind. Runs on the
// caller's thread; the Env need only outlive the call.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/file_outcome.h"
#include "platform/env.h"

namespace kestrune {

// Writes `bytes` as the file `path` with the permission bits `permissions`. Its folder should
// exist: the writer makes a missing one with its own permissions. On failure, the output
// writer's cause (the layers above word it, and say the writer's lines for it).
Cause WriteSmallFileDurably(Env& env, const std::string& path, std::span<const std::uint8_t> bytes,
                            std::uint32_t permissions);

// A failure of WriteSmallFileDurably as a Status: the system's (its message names the call and
// the file), or for a failure of the writer's own a short reason (callers name the file in their
// own words). Ok for kNone.
Status StatusOfWriteFailure(const Cause& failure);

}  // namespace kestrune
