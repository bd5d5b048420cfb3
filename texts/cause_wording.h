// The words of a cause code (engine/file_outcome.h) in the user's language, from the catalogue,
// and the lines the output writer's failures have always put on standard error. A front end
// says a file's outcome, then WordCause: no front end compares the words themselves. Pure
// functions; safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "engine/file_outcome.h"
#include "texts/text_catalogue.h"

namespace kestrune {

// The catalogue row of a cause (kNone has none: kOutcomeFailed). A read or write failure the
// system's reason alone explains is said by the outcome's own word (kOutcomeReadError,
// kOutcomeWriteError), so a line does not say it twice.
TextId CauseTextId(FileCause cause);

// `pattern` (a cause's words, with the placeholders {subject}, {folder} and {count}) filled from
// the cause, then ": " and the system's reason where a Status caused it.
std::string FillCause(std::string_view pattern, const Cause& cause);

// The cause in `language`, then ": " and the system's reason where a Status caused it; "" for
// kNone.
std::string WordCause(const Cause& cause, Language language);
std::string WordCause(const Cause& cause);

// A file's outcome and why, in the process's language, as every front end's line says it:
// "label: cause: reason", the cause left out when the label says it already, the reason when no
// Status caused it.
std::string WordOutcome(const FileReport& report);

// The lines, each ended by "\n", the product says on standard error (before a file's own line)
// when an output could not be opened or written (kCannotCreateOutput and the other opening
// failures: "(PATH)が書き込み用にオープンできません"; kNoWriteBuffer: the lack of resources
// first; kCannotWrite: the full disk). Empty for other causes.
std::string WriterLines(const Cause& cause, Language language);

}  // namespace kestrune
