// What the output writer leaves beside its outputs, as tests look for it: its own files
// (temporaries and kept copies) in one folder, and temporaries anywhere below a folder.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace kestrune::testing {

// Names of the writer's files in the folder itself, sorted.
std::vector<std::string> WriterFileNames(const TempFolder& folder);
// Paths of the temporary outputs in the folder and every folder below it.
std::vector<std::string> TemporaryOutputsBelow(const std::string& folder);

}  // namespace kestrune::testing
