// The generate command, and the one generated password `encrypt --generate` runs under.
#pragma once

#include <ostream>
#include <string>

#include "cli/cli.h"
#include "cli/cli_status.h"
#include "platform/env.h"
#include "platform/secure_wipe.h"

namespace kestrune {

// A password from the system's random source; or why not, when the source fails (*password is
// then unchanged).
CliStatus GenerateOnePassword(Env& env, SecretText* password);

// Prints one generated password on `out`. Returns kExitOk, or kExitFailures with the reason on
// `err` when no password could be made.
int RunGenerateCommand(std::ostream& out, std::ostream& err, CliServices& services);

}  // namespace kestrune
