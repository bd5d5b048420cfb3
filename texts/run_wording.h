// The words of a run, for every front end alike (the window, the command line, the page): a
// refusal before any file is touched (the check's code in the catalogue's words), a file's
// outcome, the note of a path passed over for its kind, and the summary at the end. In the
// process's language. Pure; safe from any thread.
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

// The word for a file's outcome ("processed", "read error", ...), and its row.
std::string_view OutcomeText(FileOutcome outcome);
TextId OutcomeTextId(FileOutcome outcome);

// Why a path given for a run of `mode` is passed over: already a .psw file when encrypting,
// not one when decrypting.
std::string_view SkipNoteText(RunMode mode);

// The summary: a title line for the run's direction and one line per non-zero counter, UTF-8,
// lines separated by "\n", no line ending after the last. The processed line is always present;
// the error lines follow in counter order, each only when its count is not 0. Counts have
// thousands separators and are right-aligned in at least three characters.
std::string FormatRunSummary(RunMode mode, const BatchCounters& counters);

}  // namespace kestrune
