#include "tests/support/cli_process.h"

namespace kestrune::testing {

std::string CliProgramPath() { return KESTRUNE_CLI_PATH; }

int RunCliProcess(const CliProcessOptions& options) {
  CliProcess process(CliProgramPath(), options);
  return process.Wait();
}

}  // namespace kestrune::testing
