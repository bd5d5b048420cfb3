// The words of a run's outcome, for every front end alike: a refusal before any file is touched
// (the check's code in the catalogue's words), each file's outcome, and the summary at the end.
// In the process's language. Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "batch/run_checks.h"
#include "batch/run_mode.h"
#include "engine/file_outcome.h"
#include "texts/text_catalogue.h"

namespace kestrune {

// The text of a refusal (UTF-8), as the window says it.
std::string_view RefusalText(RunCheck check, RunMode mode);

// The catalogue's word for a file's outcome (the command line's and the page's lines begin with
// it).
TextId OutcomeTextId(FileOutcome outcome);

// The summary: a title line for the run's direction and one line per non-zero counter, UTF-8,
// lines separated by "\n", no line ending after the last. The processed line is always present;
// the error lines follow in counter order, each only when its count is not 0. Counts have
// thousands separators and are right-aligned in at least three characters.
std::string FormatRunSummary(RunMode mode, const BatchCounters& counters);

}  // namespace kestrune
