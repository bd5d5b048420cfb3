// CliTest: the command line's RunCli driven in-process over the real file system (through a
// FaultEnv), with a fixed today, a scripted terminal and a data folder of the test's own. Shared
// by the command line's suites that every system runs and those of one system only.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/target_list.h"
#include "cli/cli.h"
#include "tests/support/fault_env.h"
#include "tests/support/process_settings.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {

inline constexpr char kEncryptedTitle[] = "ファイルの暗号化が終了しました。";
inline constexpr char kDecryptedTitle[] = "ファイルの復号化が終了しました。";
inline constexpr char kNoMasterKeyNotice[] = "★マスタキーの適用なしで暗号化されます★";

class CliTest : public ::testing::Test {
 protected:
  struct Result {
    int status;
    std::string out;
    std::string err;
  };

  static void SetUpTestSuite() {
    // Typed text is read in the locale's encoding, as the product's main sets it up.
    ASSERT_TRUE(testing::UseUtf8TypedText());
  }

  CliTest() : env_(DefaultEnv()) {
    SetToday(2024, 2, 29);
    // The master key store lives in a folder of the test's own.
    env_.faults().environment = testing::DataFolderVariables(data_.path().string());
  }

  void SetToday(int year, int month, int day) { env_.faults().today = LocalDate{year, month, day}; }

  Result Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CliServices services{env_, prompt_, testing::kTestHeaderKey, terminal_columns_,
                         target_capacity_};
    int status = RunCli(args, in, out, err, services);
    return {status, out.str(), err.str()};
  }

  // A file of `size` random bytes named `name` in the folder; returns its content.
  testing::Bytes MakeFile(const std::string& name, std::size_t size, std::uint32_t seed = 1) {
    testing::Bytes bytes = testing::RandomBytes(size, seed);
    testing::WriteFile(folder_ / name, bytes);
    return bytes;
  }

  std::string PasswordFile(const std::string& content) {
    testing::WriteText(folder_ / "password.txt", content);
    return folder_ / "password.txt";
  }

  std::string KeyFile() const { return data_ / "Brevanta/Kestrune/Master.Key"; }

  testing::TempFolder folder_;
  testing::TempFolder data_;
  FaultEnv env_;
  testing::ScriptedPrompt prompt_;
  int terminal_columns_ = 0;
  std::int32_t target_capacity_ = kTargetListCapacity;
};

}  // namespace kestrune
