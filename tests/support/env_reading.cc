/*
 * Reads through the Env's own calls rather than the file system directly, so a test sees what code
 * using that Env would see.
 */
#include "tests/support/env_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace kestrune::testing {

std::string ReadThroughEnv(Env& env, const std::string& path) {
  std::unique_ptr<SourceFile> file;
  const Status status = env.OpenSource(path, &file);
  EXPECT_TRUE(status.ok()) << path << ": " << status.message();
  if (!status.ok()) return {};
  std::string bytes;
  std::uint8_t buffer[4096];
  std::size_t got = 0;
  // A short read only means another turn; the end of the file is a read that succeeds with 0
  // bytes.
  while (file->Read(buffer, sizeof buffer, &got).ok() && got > 0) {
    bytes.append(reinterpret_cast<const char*>(buffer), got);
  }
  return bytes;
}

std::vector<std::string> ListedThroughEnv(Env& env, const std::string& folder,
                                          FileInfo::Kind kind) {
  std::vector<FolderEntry> entries;
  EXPECT_TRUE(env.ListFolder(folder, &entries).ok()) << folder;
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) {
    if (entry.kind == kind) names.push_back(entry.name);
  }
  // File systems list in no fixed order, so sorting lets a test compare with a written-out list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestrune::testing
