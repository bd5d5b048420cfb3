/*
 * Creates a uniquely named folder and leaves its removal to the caller.
 */
#include "fuzz/fuzz_check.h"

#include <stdlib.h>

#include <filesystem>

namespace kestrune::fuzzing {

std::string ScratchFolder() {
  const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/kestrune-fuzz-XXXXXX";
  // mkdtemp fills in the X's in place, so pattern then holds the real path.
  Check(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
  return pattern;
}

}  // namespace kestrune::fuzzing
