// The command line meeting what only POSIX file systems make: names holding control
// characters, and mount points (made in a mount namespace of the test's own).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/cli_test_fixture.h"
#include "tests/support/cli_process.h"
#include "tests/support/scoped_language.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

using ::kestrune::testing::WriteFile;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

// A name that would erase the line it is printed on and write a fake one in its place: an
// escape sequence, a carriage return, and C1's CSI in UTF-8.
constexpr char kCraftedName[] =
    "a\x1b[2K\rprocessed\xC2\x9B"
    "1m.txt";
constexpr char kCraftedShown[] = "a?[2K?processed?1m.txt";

// Every line naming a file is cleaned: a per-file cause, a folder that cannot be read, a
// skipped path, a missing path.
TEST_F(CliTest, NamesAreWrittenWithoutControlCharacters) {
  const testing::ScopedLanguage english(Language::kEnglish);  // the lines' words
  const std::string crafted = kCraftedName;
  std::filesystem::create_directories(folder_ / ("tree/" + crafted));
  WriteFile(folder_ / ("tree/" + crafted + "/empty"), {});
  MakeFile("tree/" + crafted + ".psw", 10);
  env_.faults().list_folder = FaultSwitch::Nth(2);  // the crafted folder
  Result run =
      Run({"encrypt", "--password-stdin", folder_ / "tree", folder_ / ("tree/" + crafted + ".psw")},
          "pw\n");
  env_.faults().list_folder = {};
  WriteFile(folder_ / kCraftedName, {});
  Result passed_over = Run({"encrypt", "--password-stdin", folder_ / kCraftedName}, "pw\n");
  Result missing = Run({"encrypt", "--password-stdin", folder_ / ("gone/" + crafted)}, "pw\n");

  EXPECT_THAT(run.err, HasSubstr(kCraftedShown + std::string(": cannot read the folder")));
  EXPECT_THAT(run.err, HasSubstr(kCraftedShown + std::string(".psw: skipped: already")));
  EXPECT_THAT(passed_over.err, HasSubstr(kCraftedShown + std::string(": passed over")));
  EXPECT_EQ(missing.status, 2);
  EXPECT_THAT(missing.err, HasSubstr(kCraftedShown));
  for (const Result& result : {run, passed_over, missing}) {
    EXPECT_THAT(result.err, Not(HasSubstr("\x1b"))) << result.err;
    EXPECT_THAT(result.err, Not(HasSubstr("\r")));
    EXPECT_THAT(result.err, Not(HasSubstr("\xC2\x9B")));
  }
}

// Runs the shell `script` with `args` ($1, $2, ...) in a user and mount namespace of its own
// (unshare -rm), where what it mounts is seen by nothing else. Returns its exit status and
// what it wrote on both streams.
std::pair<int, std::string> RunInOwnMountNamespace(const std::string& script,
                                                   const std::vector<std::string>& args) {
  std::string command = "unshare -rm sh -c '" + script + "' sh";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  std::string output;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The real program, handed a mount point (a tmpfs of the test's own) or a link to one, refuses
// with exit status 2 before it asks for a password, and touches nothing; a folder inside the
// same file system is converted as usual.
TEST(CliMountPointTest, TheRootOfAMountedFileSystemIsRefusedBeforeThePassword) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "mounted");
  std::filesystem::create_directory(folder / "data");
  std::filesystem::create_directory_symlink(folder / "mounted", folder / "link");
  const std::string script = R"(
    mount -t tmpfs kestrune-test "$1" || exit 77
    printf secret > "$1/top.txt" && mkdir "$1/sub" && printf inner > "$1/sub/in.txt"
    export XDG_DATA_HOME="$4" KESTRUNE_LANG=en; unset ProgramData
    "$2" encrypt "$1" </dev/null; echo "mount point: $?"
    "$2" decrypt "$3/" </dev/null; echo "link: $?"
    printf "pw\n" | "$2" encrypt --password-stdin "$1/sub" >/dev/null; echo "inside: $?"
    cd "$1" && find . | sort)";
  const auto [status, output] = RunInOwnMountNamespace(
      script, {folder / "mounted", testing::CliProgramPath(), folder / "link", folder / "data"});
  if (status == 77) GTEST_SKIP() << "no tmpfs can be mounted here: " << output;
  ASSERT_EQ(status, 0) << output;
  const std::string refusal =
      ": the root of a whole file system (a drive or a mount point) is never converted; name "
      "the folders or files inside it instead\n";
  EXPECT_THAT(output,
              HasSubstr("kestrune-cli: " + (folder / "mounted") + refusal + "mount point: 2\n"));
  EXPECT_THAT(output, HasSubstr("kestrune-cli: " + (folder / "link/") + refusal + "link: 2\n"));
  EXPECT_THAT(output, HasSubstr("inside: 0\n"));
  EXPECT_THAT(output, Not(ContainsRegex("[Pp]assword")));
  EXPECT_THAT(output, HasSubstr(".\n./sub\n./sub/in.txt.psw\n./top.txt\n"));
}

// True when the kernel tells mounts apart by id (statx's STATX_MNT_ID, Linux 5.8 on), so that
// a bind mount of a folder of the same file system is told from that file system.
bool KernelGivesMountIds(const std::string& path) {
  struct statx st {};
  return ::statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &st) == 0 &&
         (st.stx_mask & STATX_MNT_ID) != 0;
}

// How many times `part` occurs in `text`.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Below the folder the real program is handed, a tmpfs of the test's own and, where the kernel
// gives mount ids, a bind mount of a sibling folder (the same device, another mount) are never
// entered: the folder's own file is converted, the mounts' files stay as they were, each mount
// is named once, and the exit status is 1 with each counted as a read error. The bind mount is
// also a root the command line refuses.
TEST(CliMountPointTest, MountsBelowTheFolderAreNamedOnceAndNeverEntered) {
  testing::TempFolder folder;
  for (const char* name : {"tree/mounted", "tree/bound", "sibling", "data"}) {
    std::filesystem::create_directories(folder / name);
  }
  WriteFile(folder / "tree/plain.txt", {1, 2, 3});
  WriteFile(folder / "sibling/beside.txt", {4, 5, 6});
  const bool bind = KernelGivesMountIds(folder.path().string());
  const std::string script = R"(
    mount -t tmpfs kestrune-test "$1/mounted" || exit 77
    printf secret > "$1/mounted/top.txt" && mkdir "$1/mounted/sub" && printf inner > "$1/mounted/sub/in.txt"
    if [ "$5" = bind ]; then mount --bind "$3" "$1/bound" || exit 78; fi
    export XDG_DATA_HOME="$4" KESTRUNE_LANG=en; unset ProgramData
    printf "pw
" | "$2" encrypt --password-stdin "$1"; echo "tree: $?"
    "$2" encrypt "$1/bound" </dev/null; echo "bound: $?"
    cd "$1" && find . | sort)";
  const auto [status, output] = RunInOwnMountNamespace(
      script, {folder / "tree", testing::CliProgramPath(), folder / "sibling", folder / "data",
               bind ? "bind" : "no-bind"});
  if (status == 77) GTEST_SKIP() << "no tmpfs can be mounted here: " << output;
  if (status == 78) GTEST_SKIP() << "no folder can be bind-mounted here: " << output;
  ASSERT_EQ(status, 0) << output;
  const std::string not_entered =
      ": folder not entered: a mount point (another file system, or a bind mount)\n";
  EXPECT_EQ(Occurrences(output, folder / "tree/mounted"), 1u) << output;
  EXPECT_THAT(output, HasSubstr("kestrune-cli: " + (folder / "tree/mounted") + not_entered));
  EXPECT_THAT(output, HasSubstr("tree: 1\n"));
  EXPECT_THAT(output, HasSubstr("Read errors [  " + std::string(bind ? "2" : "1") + "]"));
  EXPECT_THAT(output, HasSubstr("./mounted/sub/in.txt\n./mounted/top.txt\n./plain.txt.psw\n"));
  if (bind) {
    EXPECT_EQ(Occurrences(output, folder / "tree/bound"), 2u) << "the walk's line, the refusal";
    EXPECT_THAT(output, HasSubstr("kestrune-cli: " + (folder / "tree/bound") + not_entered));
    EXPECT_THAT(output, HasSubstr("bound: 2\n"));
    EXPECT_THAT(output, HasSubstr(".\n./bound\n./bound/beside.txt\n./mounted\n"));
  }
  EXPECT_EQ(testing::ReadFile(folder / "sibling/beside.txt"), testing::Bytes({4, 5, 6}));
}

}  // namespace
}  // namespace kestrune
