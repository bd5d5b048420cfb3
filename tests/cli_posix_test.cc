// The command line meeting what only POSIX file systems make: names holding control
// characters, and mount points (made in a mount namespace of the test's own).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/cli_test_fixture.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

using ::kestrune::testing::WriteFile;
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

}  // namespace
}  // namespace kestrune
