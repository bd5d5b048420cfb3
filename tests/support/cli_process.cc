/*
 * Starts the built kestrune-cli as a child process and waits for its exit status.
 */
#include "tests/support/cli_process.h"

namespace kestrune::testing {

int RunCliProcess(const CliProcessOptions& options) {
  CliProcess process(CliProgramPath(), options);
  return process.Wait();
}

}  // namespace kestrune::testing
