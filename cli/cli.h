// The command line front end: `kestrune-cli encrypt|decrypt [options] PATH...`,
// `inspect [options] PATH...`, `master-key set|status`, `generate` and `--version`. RunCli holds
// everything but the process itself, so tests drive it with string streams, a scripted
// prompt and a test Env.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/run_checks.h"
#include "batch/run_mode.h"
#include "batch/target_list.h"
#include "platform/env.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"

namespace kestrune {

inline constexpr char kCliName[] = "kestrune-cli";

inline constexpr int kExitOk = 0;        // every target converted (or passed over)
inline constexpr int kExitFailures = 1;  // at least one target was not converted
inline constexpr int kExitUsage = 2;     // a usage error or a refused run: no file touched
// A run stopped by a signal exits with 128 + the signal's number, as shells report it:
// 130 for Ctrl-C (SIGINT), 143 for SIGTERM.
inline constexpr int kExitSignalBase = 128;

// What the front end takes from its process. All must outlive the RunCli call.
struct CliServices {
  Env& env;
  SecretPrompt& prompt;
  std::string header_key;  // resolved once at start (ResolveHeaderKey)
  // The width of the terminal standard error writes to, for live progress; 0 when it is not
  // a terminal (progress then comes as plain lines).
  int terminal_columns = 0;
  // How many files one run takes at most.
  std::int32_t target_capacity = kTargetListCapacity;
  // Where a run learns that the user asked it to stop; listened to only once the password is
  // in, so Ctrl-C at a prompt still ends the process at once. Null: a run cannot be stopped.
  StopSignals* stop_signals = nullptr;
};

// Runs one command. `args` are the arguments after the program name; `in` is standard input
// (read only for --password-stdin). The run's summary goes to `out`, every message to `err`.
// Returns the exit status.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, CliServices& services);

// Says why a run is refused ("kestrune-cli: MESSAGE") and returns kExitUsage.
int Refuse(std::ostream& err, std::string_view message);

// The words for a refused run: the command line's own for the checks it words itself (a
// missing path named, the password's faults in bytes), the window's for the rest.
std::string RefusalMessage(const RunRefusal& refusal, RunMode mode);

// The text --help prints.
std::string CliHelpText();

}  // namespace kestrune
