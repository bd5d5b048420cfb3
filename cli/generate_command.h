// The generate command, and the one generated password `encrypt --generate` runs under.
#pragma once

#include <ostream>

#include "cli/cli.h"
#include "platform/secure_wipe.h"
#include "platform/env.h"

namespace kestrune {

// A password from a generator seeded with the local date and time, as the window seeds its own.
SecretText GenerateOnePassword(Env& env);

// Prints one generated password on `out`. Returns kExitOk.
int RunGenerateCommand(std::ostream& out, CliServices& services);

}  // namespace kestrune
