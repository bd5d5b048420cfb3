/*
 * Checks how the data folder is chosen from three environment variables and the system's own
 * machine-wide folder, and what is then made on disk. The tests set the variables with Place, call
 * LocateDataFolder or GetDataFolder through a FaultEnv, and compare the returned DataFolder with
 * expected paths and modes. The creation tests also look at the real temporary folder and at the
 * calls the FaultEnv recorded, so that a folder needlessly created shows up as well as a missing
 * one.
 */
#include "keys/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/path_syntax.h"
#include "tests/support/fault_env.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

using testing::FolderModeAsKept;
using testing::ModeOf;
using Variable = std::optional<std::string>;

class DataFolderTest : public ::testing::Test {
 protected:
  // A umask takes bits out of the mode of each new folder: under 077, a requested 0755 would
  // arrive as 0700. Zero lets the mode checks see exactly what was asked for.
  DataFolderTest() { environment_.SetUmask(0); }

  // Sets all three variables on each call, so no value from an earlier case or from the shell
  // running the tests can decide a result.
  void Place(const Variable& program_data, const Variable& xdg_data_home, const Variable& home) {
    environment_.Set(kMachineDataVariable, program_data);
    environment_.Set(kUserDataVariable, xdg_data_home);
    environment_.Set(kHomeVariable, home);
  }

  testing::ScopedEnvironment environment_;
  testing::TempFolder folder_;
  FaultEnv env_{DefaultEnv()};
};

// Paths spelled from the system's own root ("/" or "C:\\"), '/' written as its separator.
std::string Absolute(std::string_view tail) {
  // The root comes from the temporary folder's path, so "/tmp" gives "/" and
  // Absolute("srv/shared") gives "/srv/shared". The tail must not begin with '/', since the root
  // already ends in a separator; an empty tail gives the root itself.
  std::string path = std::filesystem::temp_directory_path().root_path().string();
  for (char byte : tail) path.push_back(byte == '/' ? PreferredPathSeparator() : byte);
  return path;
}

// The per-user data folder below a home folder: the home's tail as it is spelled, then the
// maker's and the product's folders.
std::string BelowHome(const std::string& home) {
  return JoinPath(JoinPath(JoinPath(home, kUserDataHomeTail), kMakerFolderName),
                  kProductFolderName);
}

TEST_F(DataFolderTest, LocationFollowsTheEnvironment) {
  // The per-user variables count where the system names no machine-wide folder of its own.
  env_.faults().machine_data_folder = std::optional<std::string>();
  struct Case {
    Variable program_data, xdg_data_home, home;
    Variable expected;  // none: no data folder
    bool machine_wide;
  };
  // The rows go down the order of preference: the machine-wide variable, then the per-user one,
  // then the home folder, then nothing. Values ending in a separator, and the bare root, must not
  // yield a doubled separator.
  const Case cases[] = {
      {Absolute("srv/shared"), Absolute("x/data"), Absolute("home/u"),
       Absolute("srv/shared/Brevanta/Kestrune"), true},
      {Absolute("srv/shared/"), {}, {}, Absolute("srv/shared/Brevanta/Kestrune"), true},
      {Absolute(""), {}, {}, Absolute("Brevanta/Kestrune"), true},
      {"", Absolute("x/data"), Absolute("home/u"), Absolute("x/data/Brevanta/Kestrune"), false},
      // A relative value would move with the working folder: it counts as unset.
      {"shared", Absolute("x/data/"), Absolute("home/u"), Absolute("x/data/Brevanta/Kestrune"),
       false},
      {{}, "", Absolute("home/u"), BelowHome(Absolute("home/u")), false},
      {{}, "data", Absolute("home/u/"), BelowHome(Absolute("home/u")), false},
      {{}, {}, Absolute(""), BelowHome(Absolute("")), false},
      {{}, {}, {}, {}, false},
      {{}, "", "", {}, false},
      {"shared", "data", "home", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program_data.value_or("(unset)") + " " + c.xdg_data_home.value_or("(unset)") +
                 " " + c.home.value_or("(unset)"));
    Place(c.program_data, c.xdg_data_home, c.home);
    std::optional<DataFolder> located = LocateDataFolder(env_);
    ASSERT_EQ(located.has_value(), c.expected.has_value());
    // Rows that expect no folder end here; the assertion above has already matched presence, so
    // the expected path can be read below.
    if (!located) continue;
    EXPECT_EQ(located->path, *c.expected);
    EXPECT_EQ(located->machine_wide, c.machine_wide);
    EXPECT_EQ(located->folder_permissions, c.machine_wide ? 0755u : 0700u);
    EXPECT_EQ(located->key_file_permissions, c.machine_wide ? 0644u : 0600u);
  }
}

// Where the system names a machine-wide folder of its own (Windows' ProgramData), it stands in
// for an unusable variable, and the per-user variables never count.
TEST_F(DataFolderTest, TheSystemsMachineFolderStandsInForAnUnusableVariable) {
  const std::string system_folder = Absolute("ProgramData");
  env_.faults().machine_data_folder = system_folder;
  for (const Variable& program_data : {Variable(), Variable(""), Variable("shared")}) {
    SCOPED_TRACE(program_data.value_or("(unset)"));
    // Both per-user values are usable here, so the expected path also proves that they were passed
    // over.
    Place(program_data, Absolute("x/data"), Absolute("home/u"));
    std::optional<DataFolder> located = LocateDataFolder(env_);
    ASSERT_TRUE(located.has_value());
    EXPECT_EQ(located->path, Absolute("ProgramData/Brevanta/Kestrune"));
    EXPECT_TRUE(located->machine_wide);
    EXPECT_EQ(located->folder_permissions, 0755u);
    EXPECT_EQ(located->key_file_permissions, 0644u);
  }
  Place(Absolute("srv/shared"), {}, {});
  EXPECT_EQ(LocateDataFolder(env_)->path, Absolute("srv/shared/Brevanta/Kestrune"))
      << "a usable variable comes first";
}

TEST_F(DataFolderTest, LocatingCreatesNothing) {
  env_.faults().machine_data_folder = std::optional<std::string>();
  // The location is usable but "data" does not exist yet, so any folder made while locating would
  // appear in the listing.
  Place({}, folder_ / "data", {});
  ASSERT_TRUE(LocateDataFolder(env_).has_value());
  EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(DataFolderTest, EveryMissingFolderIsMadeWithTheLocationsMode) {
  for (bool machine_wide : {false, true}) {
    SCOPED_TRACE(machine_wide ? "machine-wide" : "per-user");
    // Each round takes its own folder and FaultEnv, so all levels are missing again and the call
    // count starts from zero.
    testing::TempFolder folder;
    FaultEnv env(DefaultEnv());
    if (!machine_wide) env.faults().machine_data_folder = std::optional<std::string>();
    const std::string base = folder / "base/deeper";
    if (machine_wide) {
      Place(base, "/unused", "/unused");
    } else {
      Place({}, base, "/unused");
    }
    // Starts as an error, so an ok status afterwards can only have been written by GetDataFolder.
    Status created = Status::Error(Status::Code::kOther, "not set");
    std::optional<DataFolder> data = GetDataFolder(env, &created);
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(created.ok()) << created.message();
    EXPECT_EQ(data->path, folder / "base/deeper/Brevanta/Kestrune");
    const std::uint32_t expected = FolderModeAsKept(machine_wide ? 0755 : 0700);
    for (const char* made :
         {"base", "base/deeper", "base/deeper/Brevanta", "base/deeper/Brevanta/Kestrune"}) {
      EXPECT_EQ(ModeOf(folder / made), expected) << made;
    }
    // One call for each missing level: two of the base, then the maker's and the product's. The
    // temporary folder itself already exists and costs none.
    EXPECT_EQ(env.calls(FaultOperation::kCreateFolder), 4);
  }
}

TEST_F(DataFolderTest, ExistingFoldersAreLeftAsTheyAre) {
  env_.faults().machine_data_folder = std::optional<std::string>();
  Place({}, folder_ / "data", {});
  std::filesystem::create_directories(folder_ / "data/Brevanta");
  // 0711 differs from the 0700 given to new per-user folders, so a mode reset on the existing
  // folder would be noticed.
  std::filesystem::permissions(folder_ / "data/Brevanta", std::filesystem::perms(0711));

  ASSERT_TRUE(GetDataFolder(env_).has_value());
  // The whole trace is one creation: for the levels already there, none is even attempted.
  EXPECT_EQ(env_.trace(),
            std::vector<std::string>{"mkdir " + (folder_ / "data/Brevanta/Kestrune")});
  EXPECT_EQ(ModeOf(folder_ / "data/Brevanta"), FolderModeAsKept(0711));
  EXPECT_EQ(ModeOf(folder_ / "data/Brevanta/Kestrune"), FolderModeAsKept(0700));

  std::filesystem::permissions(folder_ / "data/Brevanta/Kestrune", std::filesystem::perms(0750));
  ASSERT_TRUE(GetDataFolder(env_).has_value());
  EXPECT_EQ(ModeOf(folder_ / "data/Brevanta/Kestrune"), FolderModeAsKept(0750))
      << "an existing folder keeps its mode";
  // Still the one creation from the first call; the second found the full path in place.
  EXPECT_EQ(env_.calls(FaultOperation::kCreateFolder), 1);
}

TEST_F(DataFolderTest, AFailedCreationStopsThereAndStillGivesThePath) {
  env_.faults().machine_data_folder = std::optional<std::string>();
  Place({}, folder_ / "data", {});
  // The first creation, "data", succeeds and the second, "data/Brevanta", fails, so the product's
  // folder is never reached.
  env_.faults().create_folder = FaultSwitch::Nth(2);
  Status created;
  std::optional<DataFolder> data = GetDataFolder(env_, &created);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->path, folder_ / "data/Brevanta/Kestrune");
  EXPECT_FALSE(created.ok());
  EXPECT_NE(created.message().find(folder_ / "data/Brevanta"), std::string::npos)
      << created.message();
  EXPECT_EQ(env_.calls(FaultOperation::kCreateFolder), 2) << "nothing is tried past the failure";
  // The level made before the failure stays; nothing is rolled back.
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"data"});
  EXPECT_FALSE(std::filesystem::exists(folder_ / "data/Brevanta"));
}

}  // namespace
}  // namespace kestrune
