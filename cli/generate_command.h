// The generate command, and the one generated password `encrypt --generate` runs under.
#pragma once

#include <ostream>
#include <string>

#include "cli/cli.h"
#include "platform/env.h"
#include "platform/secure_wipe.h"

namespace kestrune {

// A password from the system's random source. False, with *error saying why, when the source
// fails; *password is then unchanged.
[[nodiscard]] bool GenerateOnePassword(Env& env, SecretText* password, std::string* error);

// Prints one generated password on `out`. Returns kExitOk, or kExitFailures with the reason on
// `err` when no password could be made.
int RunGenerateCommand(std::ostream& out, std::ostream& err, CliServices& services);

}  // namespace kestrune
