// The encrypt and decrypt commands, one implementation for both directions. The run's checks
// come first, in the window's order and with its texts (no path, a missing path, no
// password, the master key as the password, a deadline before today), refusing the run before
// any file is touched; a file system's root as a path is refused right after the paths' own
// checks, before any password is asked. Folders are scanned on the worker into one list with the
// files given; the batch runs on the worker with live progress on standard error; every file not
// converted is named there, and the run's summary goes to standard output.
#pragma once

#include <istream>
#include <ostream>
#include <span>

#include "cli/cli.h"
#include "cli/options.h"

namespace kestrune {

// --generate and --deadline YYYY-MM-DD, which encrypt takes beside PasswordOptions (decrypt
// takes those alone).
std::span<const CliOption> EncryptOptions();

// Returns the exit status: kExitOk, kExitFailures or kExitUsage (a refused run).
int RunConvertCommand(const CliOptions& options, std::istream& in, std::ostream& out,
                      std::ostream& err, CliServices& services);

}  // namespace kestrune
