// Secrets and modes: a wipe that clears a text's whole buffer; no password in what the
// command line prints, whatever goes wrong; nothing the product creates is writable by others,
// even under umask 0.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "engine/output_writer.h"
#include "keys/data_folder.h"
#include "keys/master_key_store.h"
#include "platform/secure_wipe.h"
#include "tests/support/cli_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(SecureWipeTest, ClearsTheWholeBufferOfAText) {
  std::string text(40, 'x');
  text.reserve(100);
  text.assign("a password that will be wiped");
  const char* buffer = text.data();
  const std::size_t capacity = text.capacity();
  SecureWipe(text);
  EXPECT_TRUE(text.empty());
  ASSERT_EQ(text.data(), buffer) << "the buffer must still be the text's own";
  for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(buffer[i], '\0') << "byte " << i;
}

TEST(PasswordExposureTest, NoRunPrintsThePassword) {
  constexpr char kPassword[] = "Zebra-Quartz-77";
  testing::TempFolder root;
  testing::WriteFile(root / "pw", Bytes(kPassword, kPassword + sizeof kPassword - 1));
  testing::WriteFile(root / "other-pw", {'n', 'o', 'p', 'e'});
  testing::WriteFile(root / "doc", testing::RandomBytes(3'000, 1));
  struct Case {
    std::vector<std::string> args;
    std::optional<std::uint64_t> file_size_limit;
  };
  const std::vector<Case> cases = {
      {{"encrypt", "--password", kPassword, root / "doc"}, {}},
      {{"encrypt", std::string("--password=") + kPassword, root / "doc"}, {}},
      {{"encrypt", "--password-file", root / "pw", root / "doc"}, 1'000},  // write error
      {{"encrypt", "--password-file", root / "pw", root / "doc"}, {}},
      {{"decrypt", "--password-file", root / "other-pw", root / "doc.psw"}, {}},  // wrong one
      {{"encrypt", "--password-file", root / "pw", root / "missing"}, {}},
  };
  for (const Case& run : cases) {
    testing::CliProcess process(
        testing::CliProgramPath(),
        {.args = run.args,
         .environment = {{"XDG_DATA_HOME", root / "data"}, {"ProgramData", ""}},
         .file_size_limit = run.file_size_limit,
         .capture_folder = root.path().string()});
    (void)process.Wait();
    EXPECT_THAT(process.out() + process.err(), Not(HasSubstr(kPassword))) << run.args[1];
  }
}

struct ModeCase {
  const char* variable;  // the data folder's variable
  std::uint32_t key_mode;
};

class CreatedModesTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CreatedModesTest, NothingCreatedIsWritableByOthersUnderUmaskZero) {
  testing::TempFolder root;
  testing::ScopedEnvironment environment;
  environment.SetUmask(0);
  environment.Set(kMachineDataVariable, std::nullopt);
  environment.Set(GetParam().variable, root / "data/base");
  Env& env = *DefaultEnv();
  ASSERT_TRUE(SaveMasterKey(env, testing::kTestHeaderKey, SecretText("machine key"), nullptr).ok());

  // Sources as a umask of 0 makes them (rw for everyone), then a round trip through the CLI.
  fs::create_directories(root / "docs/inner");
  ::chmod((root / "docs").c_str(), 0755);  // the test's own folders are not in question
  ::chmod((root / "docs/inner").c_str(), 0755);
  for (const char* name : {"docs/a", "docs/inner/b"}) {
    testing::WriteFile(root / name, testing::RandomBytes(1'000, 3));
    ::chmod((root / name).c_str(), 0666);
  }
  testing::WriteFile(root / "pw", {'p', 'w'});
  testing::ScriptedPrompt prompt;
  prompt.available = false;
  CliServices services{env, prompt, testing::kTestHeaderKey, 0};
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(
      RunCli({"encrypt", "--password-file", root / "pw", root / "docs"}, in, out, err, services),
      kExitOk)
      << err.str();
  ASSERT_EQ(
      RunCli({"decrypt", "--password-file", root / "pw", root / "docs"}, in, out, err, services),
      kExitOk)
      << err.str();
  // An output whose folders are missing gets them made.
  OutputWriter writer(env, root / "made/on/the/way/out", nullptr, 1'000'000);
  const std::uint8_t byte = 1;
  ASSERT_EQ(writer.WriteOutput(&byte, 1), 1);
  ASSERT_EQ(writer.CloseOutput(), 0);
  ASSERT_TRUE(writer.Commit().ok());
  writer.Finish();

  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root.path())) {
    if (entry.path() == root / "pw") continue;  // the test's own
    EXPECT_EQ(testing::ModeOf(entry.path().string()) & 0002, 0u) << entry.path();
    ++checked;
  }
  EXPECT_GE(checked, 12);
  std::optional<DataFolder> data = GetDataFolder(env);
  ASSERT_TRUE(data);
  EXPECT_EQ(testing::ModeOf(MasterKeyPath(*data)), GetParam().key_mode);
}

INSTANTIATE_TEST_SUITE_P(DataFolders, CreatedModesTest,
                         ::testing::Values(ModeCase{kUserDataVariable, 0600},
                                           ModeCase{kMachineDataVariable, 0644}),
                         [](const auto& info) {
                           return std::string(info.param.variable) == kUserDataVariable
                                      ? "PerUser"
                                      : "MachineWide";
                         });

}  // namespace
}  // namespace kestrune
