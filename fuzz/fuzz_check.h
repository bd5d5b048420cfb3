// What the fuzz targets share: a check that aborts (so libFuzzer keeps the input) and a
// scratch folder of the process's own. One fuzzing thread per process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kestrune::fuzzing {

// Ends the run with the broken promise when `holds` is false.
inline void Check(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

// A fresh folder for this process, under /dev/shm when there is one (files stay in memory).
std::string ScratchFolder();

// The header key the targets and their seeds use.
inline constexpr char kFuzzHeaderKey[] = "Fuzzhdrk";
inline constexpr char kFuzzPassword[] = "fuzz password";
inline constexpr char kFuzzMasterKey[] = "fuzz master";

}  // namespace kestrune::fuzzing
