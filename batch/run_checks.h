// The checks of a run before any file is touched, shared by every front end: the paths, then
// the password and the deadline, then (after the front end has built its list) the targets.
// Each stage answers with the first check that fails, in the fixed order of RunCheck; a front
// end calls the stages in order and says the refusal in its own words or with RefusalText
// (texts/run_wording.h). Pure functions (the paths are looked up through Env); safe from any
// thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "batch/run_mode.h"
#include "batch/target_list.h"
#include "platform/env.h"

namespace kestrune {

// The checks, in the order they run.
enum class RunCheck {
  kNoPath,               // a path is empty
  kPathMissing,          // a path names nothing
  kNoPassword,           // the password of the mode is empty
  kUnusableCharacters,   // it has a character CP932 lacks, or a zero byte
  kPasswordTooLong,      // it does not fit the header's field (31 bytes in CP932)
  kPasswordIsMasterKey,  // encrypting under the master key in force
  kDeadlineBeforeToday,  // the deadline lies before today
  kNoFiles,              // the list holds no file of the mode
};

struct RunRefusal {
  RunCheck check;
  std::string path;  // kPathMissing: the path that names nothing
};

// A path of a run: the text given, and the name it is looked up by (the window drops blanks
// and quotes around a typed path; the command line looks paths up as given).
struct GivenPath {
  std::string_view given;
  std::string_view name;
};

// Every path given (none empty), then every name looked up (none missing; an empty name
// names nothing).
[[nodiscard]] std::optional<RunRefusal> CheckRunPaths(Env& env, std::span<const GivenPath> paths);
// The first half of CheckRunPaths alone, for a front end whose paths are files it was handed and
// that exist as it holds them (the offline page): every path given.
[[nodiscard]] std::optional<RunRefusal> CheckPathsGiven(std::span<const GivenPath> paths);

struct RunPassword {
  RunMode mode = RunMode::kEncrypt;
  // The password of the mode in CP932, or nothing when its text has a character CP932 lacks.
  std::optional<std::string_view> password;
  std::string_view master_key;  // in force; empty when none is set
  std::string_view deadline;    // YYYYMMDD
  std::string_view today;       // YYYYMMDD
};

// The password of the mode, then the deadline (the last day the password opens the files;
// today passes). Eight-digit stamps compare as dates.
[[nodiscard]] std::optional<RunRefusal> CheckRunPassword(const RunPassword& run);

// The list the front end built from the paths.
[[nodiscard]] std::optional<RunRefusal> CheckRunTargets(const TargetList& targets);

}  // namespace kestrune
