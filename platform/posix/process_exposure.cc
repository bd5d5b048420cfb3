// No dumps through prctl and setrlimit; argv blanked in place, where the kernel's view of the
// command line (/proc/PID/cmdline) reads it.
#include "platform/process_exposure.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstring>

#include "platform/secure_wipe.h"

namespace kestrune {

void KeepSecretsOutOfDumps() {
  (void)::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  struct rlimit no_core {};
  (void)::setrlimit(RLIMIT_CORE, &no_core);
}

void BlankCommandLineArgument(int argc, char** argv, int index) {
  if (argv == nullptr || index < 0 || index >= argc || argv[index] == nullptr) return;
  SecureWipe(argv[index], std::strlen(argv[index]));
}

}  // namespace kestrune
