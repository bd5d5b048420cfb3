// The inspect command: for each .psw file named or found below a folder (the walk encrypt and
// decrypt use), its original size, deadline and days left, whether a master key is recorded in
// it and whether the master key in force opens it, and with a password given whether that
// password opens it today; as a table for people or one JSON object per line. Reads only sizes
// and headers through the Env: it writes nothing, not even the data folder, and it never asks
// on the terminal. No password, master key or any part of them reaches the output.
#pragma once

#include <istream>
#include <ostream>
#include <span>

#include "cli/cli.h"
#include "cli/options.h"

namespace kestrune {

// --json and --expiring-within DAYS, which inspect takes beside PasswordOptions.
std::span<const CliOption> InspectOptions();

// Returns the exit status: kExitOk when every file could be read, kExitFailures when any could
// not (or a folder could not be listed, or the list was cut), kExitUsage for a refused run.
int RunInspectCommand(const CliOptions& options, std::istream& in, std::ostream& out,
                      std::ostream& err, CliServices& services);

}  // namespace kestrune
