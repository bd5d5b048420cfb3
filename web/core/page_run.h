// The offline page's runs as its core keeps them between the script's calls: the files picked
// (the mode they ask for), the checks before a run (the window's, in their order), each file's
// result as a row shows it, and the counters behind the summary. The rules are the window's and
// the words the catalogue's, in the process's language (web/core/page_language.cc). The page
// runs on one thread; so does a PageRun.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "batch/run_checks.h"
#include "batch/run_mode.h"
#include "batch/target_list.h"
#include "engine/file_outcome.h"
#include "texts/text_catalogue.h"

namespace kestrune {

class PageRun {
 public:
  // A new selection of the files' names; the mode it asks for, none for a mix or nothing (the
  // mode then stays as it is), as in the window.
  std::optional<RunMode> Select(std::span<const std::string_view> names);
  // The first check a run with `password` (its mode, CP932 text, deadline, today; the page has no
  // master key) fails, or none. No file picked is the window's empty path.
  [[nodiscard]] std::optional<RunRefusal> Check(const RunPassword& password) const;

  // A run begins: its counters start from 0.
  void Begin() { counters_ = {}; }
  // Counts a file's final report.
  void Count(const FileReport& report) { counters_.Count(report.outcome); }
  // The window's summary of the run so far.
  std::string Summary(RunMode mode) const;

 private:
  TargetList selection_;
  BatchCounters counters_;
};

// The handle a result row carries for an outcome (its data-outcome): scripts and tests read it.
std::string_view PageOutcomeWord(FileOutcome outcome);

// A file's line in the results: the outcome's word, then its cause when it has one. A processed
// file's line ends with the name it was offered under, as the catalogue's {name} placeholder, for
// the script to put in isolated from the words.
std::string PageResultLine(const FileReport& report);

// Why a file of this name is passed over unread in `mode` (a .psw name when encrypting, any other
// when decrypting, as the command line says it), or none.
std::optional<std::string_view> PageSkipReason(RunMode mode, std::string_view name);

}  // namespace kestrune
