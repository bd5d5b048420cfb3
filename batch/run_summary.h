// The summary shown at the end of a run: a title line for the run's direction and one line
// per non-zero counter. The window and the command line show the same text. Pure; safe from
// any thread.
#pragma once

#include <string>

#include "batch/run_mode.h"
#include "engine/file_outcome.h"

namespace kestrune {

// UTF-8 text, lines separated by "\n", no line ending after the last. The processed line is
// always present; the error lines follow in counter order, each only when its count is not 0.
// Counts have thousands separators and are right-aligned in at least three characters.
std::string FormatRunSummary(RunMode mode, const BatchCounters& counters);

// The summary's words for files the password did not open and files past their deadline; other
// reports on .psw files use the same.
inline constexpr char kNotAuthorisedLabel[] = "認証誤り";
inline constexpr char kExpiredLabel[] = "期限切れ";

}  // namespace kestrune
