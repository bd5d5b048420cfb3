// The core meeting what only POSIX file systems make freely: symbolic links and FIFOs. The
// Windows counterparts (reparse points, folders as sources, the program's own spellings) are
// in windows_env_test.cc.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/folder_expansion.h"
#include "engine/abandoned_writer_files.h"
#include "engine/file_conversion.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_context.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

using testing::Bytes;
using testing::kTestHeaderKey;

constexpr char kPassword[] = "posix pass";

class FileConversionPosixTest : public ::testing::Test {
 protected:
  FileReport Encrypt(const std::string& path) {
    return EncryptFile(path, EncryptInputs{SecretText(kPassword), {}, kNoDeadline}, Context());
  }
  FileReport Decrypt(const std::string& path) {
    return DecryptFile(path, DecryptInputs{SecretText(kPassword), "20261216"}, Context());
  }
  ConversionContext Context() { return ConversionContext{env_, kTestHeaderKey, counters_}; }

  testing::TempFolder folder_;
  FaultEnv env_{DefaultEnv()};
  BatchCounters counters_;
};

TEST_F(FileConversionPosixTest, SourcesThatAreNotRegularFilesAreLeftAlone) {
  const std::string target = folder_ / "target.txt";
  const Bytes plain = testing::RandomBytes(100, 1);
  testing::WriteFile(target, plain);
  const std::string link = folder_ / "link.txt";
  std::filesystem::create_symlink(target, link);
  const std::string fifo = folder_ / "fifo";
  testing::MakeFifo(fifo);

  EXPECT_EQ(Encrypt(link).outcome, FileOutcome::kReadError);
  EXPECT_EQ(Encrypt(fifo).outcome, FileOutcome::kReadError);
  std::filesystem::create_symlink(target, folder_ / "link.psw");
  EXPECT_EQ(Decrypt(folder_ / "link.psw").outcome, FileOutcome::kReadError);
  EXPECT_EQ(testing::ReadFile(target), plain);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(folder_.Names(),
            (std::vector<std::string>{"fifo", "link.psw", "link.txt", "target.txt"}));
  EXPECT_EQ(counters_.readErrorCount, 3);
}

TEST_F(FileConversionPosixTest, TheRunningProgramIsNeverEncryptedThroughALinkToItsFolder) {
  const std::string program = folder_ / "kestrune-cli";
  testing::WriteFile(program, testing::RandomBytes(10, 1));
  ConversionContext context = Context();
  context.program_path = program;
  std::filesystem::create_directory_symlink(folder_.path(), folder_ / "via-link");
  FileReport report =
      EncryptFile(folder_ / "via-link/kestrune-cli",
                  EncryptInputs{SecretText("pw"), SecretText(""), kNoDeadline}, context);
  EXPECT_EQ(report.outcome, FileOutcome::kPassedOver);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"kestrune-cli", "via-link"}));
}

// A link and a folder of a temporary's name are never followed, never removed.
TEST(AbandonedWriterFilesPosixTest, ALinkOfAWriterFilesNameIsLeftAlone) {
  testing::TempFolder folder;
  const std::string only_copy = folder / ".kestrune-00000000000000b2.old";
  testing::WriteFile(only_copy, {3});
  std::filesystem::create_symlink(only_copy, folder / ".kestrune-00000000000000c1.tmp");
  FaultEnv env(DefaultEnv());
  EXPECT_EQ(RemoveAbandonedWriterFiles(env, folder.path().string()), 0);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{".kestrune-00000000000000b2.old",
                                                      ".kestrune-00000000000000c1.tmp"}));
  EXPECT_EQ(testing::ReadFile(only_copy), Bytes{3});
}

// A typed path that is a link to a folder is scanned as that folder, under the typed name.
TEST(RebuildPosixTest, ALinkToAFolderCountsAsTheFolder) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "docs");
  testing::WriteFile(folder / "docs/one", {1});
  std::filesystem::create_directory_symlink(folder / "docs", folder / "link");
  TargetList targets;
  std::string scan_root;
  testing::RecordingContext context;
  RebuildTargetList(*DefaultEnv(), folder / "link", targets, scan_root, context);
  EXPECT_EQ(scan_root, folder / "link");
  ASSERT_EQ(targets.count(), 1);
  EXPECT_EQ(targets[0], folder / "link/one");
}

}  // namespace
}  // namespace kestrune
