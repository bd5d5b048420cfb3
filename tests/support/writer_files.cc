/*
 * Picks out the output writer's files by the engine's own name tests, so the helpers follow its
 * naming rules without repeating them.
 */
#include "tests/support/writer_files.h"

#include <filesystem>

#include "engine/output_writer.h"

namespace kestrune::testing {

std::vector<std::string> WriterFileNames(const TempFolder& folder) {
  std::vector<std::string> found;
  for (const std::string& name : folder.Names()) {
    if (IsWriterFileName(name)) found.push_back(name);
  }
  return found;
}

std::vector<std::string> TemporaryOutputsBelow(const std::string& folder) {
  std::vector<std::string> found;
  // Folder links are not entered by default, and the order of the entries is unspecified.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (IsTemporaryOutputName(entry.path().filename().string())) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

}  // namespace kestrune::testing
