// FROZEN: the English value each cause code has in JSON (inspect --json, the page's results).
// Scripts read these values, so they never change, whatever the catalogue says: a new code
// gets a new value here, an old value is never reworded. Pure functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "engine/file_outcome.h"

namespace kestrune {

// The frozen value of `code`, with its placeholders ({subject}, {folder}, {count}).
std::string_view FrozenCauseText(FileCause code);

// The cause's JSON value: its frozen text filled in, then ": " and the system's reason where a
// Status caused it.
std::string FrozenCauseValue(const Cause& cause);

}  // namespace kestrune
