#include "keys/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/fault_env.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace kestrune {
namespace {

using testing::ModeOf;
using Variable = std::optional<std::string>;

class DataFolderTest : public ::testing::Test {
 protected:
  DataFolderTest() { environment_.SetUmask(0); }

  void Place(const Variable& program_data, const Variable& xdg_data_home, const Variable& home) {
    environment_.Set(kMachineDataVariable, program_data);
    environment_.Set(kUserDataVariable, xdg_data_home);
    environment_.Set(kHomeVariable, home);
  }

  testing::ScopedEnvironment environment_;
  testing::TempFolder folder_;
  FaultEnv env_{DefaultEnv()};
};

TEST_F(DataFolderTest, LocationFollowsTheEnvironment) {
  struct Case {
    Variable program_data, xdg_data_home, home;
    Variable expected;  // none: no data folder
    bool machine_wide;
  };
  const Case cases[] = {
      {"/srv/shared", "/x/data", "/home/u", "/srv/shared/Brevanta/Kestrune", true},
      {"/srv/shared/", {}, {}, "/srv/shared/Brevanta/Kestrune", true},
      {"/", {}, {}, "/Brevanta/Kestrune", true},
      {"", "/x/data", "/home/u", "/x/data/Brevanta/Kestrune", false},
      // A relative value would move with the working folder: it counts as unset.
      {"shared", "/x/data/", "/home/u", "/x/data/Brevanta/Kestrune", false},
      {{}, "", "/home/u", "/home/u/.local/share/Brevanta/Kestrune", false},
      {{}, "data", "/home/u/", "/home/u/.local/share/Brevanta/Kestrune", false},
      {{}, {}, "/", "/.local/share/Brevanta/Kestrune", false},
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
    if (!located) continue;
    EXPECT_EQ(located->path, *c.expected);
    EXPECT_EQ(located->machine_wide, c.machine_wide);
    EXPECT_EQ(located->folder_permissions, c.machine_wide ? 0755u : 0700u);
    EXPECT_EQ(located->key_file_permissions, c.machine_wide ? 0644u : 0600u);
  }
}

TEST_F(DataFolderTest, LocatingCreatesNothing) {
  Place({}, folder_ / "data", {});
  ASSERT_TRUE(LocateDataFolder(env_).has_value());
  EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(DataFolderTest, EveryMissingFolderIsMadeWithTheLocationsMode) {
  for (bool machine_wide : {false, true}) {
    SCOPED_TRACE(machine_wide ? "machine-wide" : "per-user");
    testing::TempFolder folder;
    FaultEnv env(DefaultEnv());
    const std::string base = folder / "base/deeper";
    if (machine_wide) {
      Place(base, "/unused", "/unused");
    } else {
      Place({}, base, "/unused");
    }
    Status created = Status::Error(Status::Code::kOther, "not set");
    std::optional<DataFolder> data = GetDataFolder(env, &created);
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(created.ok()) << created.message();
    EXPECT_EQ(data->path, base + "/Brevanta/Kestrune");
    const std::uint32_t expected = machine_wide ? 0755 : 0700;
    for (const char* made :
         {"base", "base/deeper", "base/deeper/Brevanta", "base/deeper/Brevanta/Kestrune"}) {
      EXPECT_EQ(ModeOf(folder / made), expected) << made;
    }
    EXPECT_EQ(env.calls("create_folder"), 4);
  }
}

TEST_F(DataFolderTest, ExistingFoldersAreLeftAsTheyAre) {
  Place({}, folder_ / "data", {});
  std::filesystem::create_directories(folder_ / "data/Brevanta");
  ASSERT_EQ(::chmod((folder_ / "data/Brevanta").c_str(), 0711), 0);

  ASSERT_TRUE(GetDataFolder(env_).has_value());
  EXPECT_EQ(env_.trace(),
            std::vector<std::string>{"mkdir " + (folder_ / "data/Brevanta/Kestrune")});
  EXPECT_EQ(ModeOf(folder_ / "data/Brevanta"), 0711u);
  EXPECT_EQ(ModeOf(folder_ / "data/Brevanta/Kestrune"), 0700u);

  ASSERT_EQ(::chmod((folder_ / "data/Brevanta/Kestrune").c_str(), 0750), 0);
  ASSERT_TRUE(GetDataFolder(env_).has_value());
  EXPECT_EQ(ModeOf(folder_ / "data/Brevanta/Kestrune"), 0750u)
      << "an existing folder keeps its mode";
  EXPECT_EQ(env_.calls("create_folder"), 1);
}

TEST_F(DataFolderTest, AFailedCreationStopsThereAndStillGivesThePath) {
  Place({}, folder_ / "data", {});
  env_.faults().create_folder = FaultSwitch::Nth(2);
  Status created;
  std::optional<DataFolder> data = GetDataFolder(env_, &created);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->path, folder_ / "data/Brevanta/Kestrune");
  EXPECT_FALSE(created.ok());
  EXPECT_NE(created.message().find(folder_ / "data/Brevanta"), std::string::npos)
      << created.message();
  EXPECT_EQ(env_.calls("create_folder"), 2) << "nothing is tried past the failure";
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"data"});
  EXPECT_FALSE(std::filesystem::exists(folder_ / "data/Brevanta"));
}

}  // namespace
}  // namespace kestrune
