// The master-key commands: `set` asks for the machine's master key twice on the terminal and
// stores it; `status` says whether one is set and where the store is, never the key.
#pragma once

#include <ostream>

#include "cli/cli.h"

namespace kestrune {

// Exit status: kExitOk (stored, or the key in force confirmed), kExitUsage (refused before
// anything was touched), kExitFailures (the store could not be written).
int RunMasterKeySet(std::ostream& out, std::ostream& err, CliServices& services);
int RunMasterKeyStatus(std::ostream& out, CliServices& services);

}  // namespace kestrune
