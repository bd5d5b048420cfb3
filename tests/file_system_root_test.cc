// IsFileSystemRoot against the real file system: the system's own roots and mount points, and
// folders, files and names that are none. The POSIX mount points a test makes itself (a tmpfs
// in a mount namespace of its own) are in cli_posix_test.cc.
#include "platform/file_system_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/path_syntax.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

struct RootCase {
  std::string path;
  bool root;
};

TEST(FileSystemRootTest, RootsAndMountPointsAreRootsAndNothingElseIs) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "file", {1});
  std::filesystem::create_directory(folder / "sub");
  std::vector<RootCase> cases = {
      {folder.path().string(), false},
      {folder / "sub", false},
      {folder / "file", false},
      {folder / "missing", false},
      {"", false},
  };
  if (PreferredPathSeparator() == '/') {
    // /proc is a file system of its own on every Linux system; a link is followed to what it
    // names.
    std::filesystem::create_directory_symlink("/", folder / "to-root");
    std::filesystem::create_directory_symlink("/proc", folder / "to-proc");
    std::filesystem::create_directory_symlink(folder / "sub", folder / "to-sub");
    cases.insert(cases.end(), {{"/", true},
                               {"//", true},
                               {"/proc", true},
                               {"/proc/", true},
                               {"/proc/self/..", true},
                               {"/usr/..", true},
                               {folder / "to-root", true},
                               {folder / "to-proc", true},
                               {folder / "to-sub", false}});
  } else {
    cases.insert(cases.end(), {{"C:\\", true},
                               {"C:/", true},
                               {"c:\\.", true},
                               {"C:\\windows\\..", true},
                               {"\\\\?\\C:\\", true},
                               {"C:\\windows", false},
                               {"\\\\server\\share\\", true},
                               {"\\\\server\\share", true},
                               {"\\\\server\\share\\folder", false}});
  }
  for (const RootCase& test : cases) {
    EXPECT_EQ(IsFileSystemRoot(test.path), test.root) << test.path;
  }
}

}  // namespace
}  // namespace kestrune
