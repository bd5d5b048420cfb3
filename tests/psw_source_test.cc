// Opening a .psw source, and decryption and inspection agreeing on what they meet there: a
// header that cannot be read is a read error for both (counted as one by the run), a header that
// comes in two short reads is read whole by both, and too short a file is no .psw file to either.
#include "engine/psw_source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_conversion.h"
#include "engine/file_inspection.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

using testing::Bytes;
using testing::kTestHeaderKey;

constexpr char kPassword[] = "source pw";
constexpr char kToday[] = "20261216";

class PswSourceTest : public ::testing::Test {
 protected:
  // A .psw file made by EncryptFile from `size` random bytes; the plain bytes.
  Bytes MakePsw(std::size_t size) {
    const Bytes plain = testing::RandomBytes(size, 7);
    testing::WriteFile(plain_path_, plain);
    FaultEnv env(DefaultEnv());
    BatchCounters counters;
    const FileReport report =
        EncryptFile(plain_path_, EncryptInputs{SecretText(kPassword), {}, kNoDeadline},
                    ConversionContext{env, kTestHeaderKey, counters});
    EXPECT_EQ(report.outcome, FileOutcome::kProcessed) << report.cause;
    return plain;
  }

  FileReport Decrypt(FaultEnv& env, BatchCounters& counters) {
    return DecryptFile(psw_path_, DecryptInputs{SecretText(kPassword), kToday},
                       ConversionContext{env, kTestHeaderKey, counters});
  }

  FileInspection Inspect(FaultEnv& env) {
    const SecretText password(kPassword);
    return InspectFile(env, psw_path_, InspectionKeys{kTestHeaderKey, "", &password, kToday});
  }

  testing::TempFolder folder_;
  const std::string plain_path_ = folder_ / "doc.txt";
  const std::string psw_path_ = folder_ / "doc.txt.psw";
};

TEST_F(PswSourceTest, OpensHeaderWholeThroughFolderAndPath) {
  const Bytes plain = MakePsw(1000);
  FaultEnv env(DefaultEnv());
  std::unique_ptr<Folder> folder;
  ASSERT_TRUE(env.OpenFolder(folder_.path().string(), &folder).ok());
  PswSource by_name = OpenPswSource(*folder, "doc.txt.psw", kTestHeaderKey);
  PswSource by_path = OpenPswSource(env, psw_path_, kTestHeaderKey);
  for (PswSource* source : {&by_name, &by_path}) {
    ASSERT_TRUE(source->ok()) << source->cause;
    EXPECT_EQ(source->header.original_size, 1000);
    EXPECT_EQ(FileHeader::FieldText(source->header.password), kPassword);
    EXPECT_EQ(source->info.size, ProtectedFileSize(1000));
    // The file stands right after the header: the next bytes are the body's first.
    std::uint8_t first[16];
    std::size_t got = 0;
    ASSERT_TRUE(source->file->Read(first, sizeof first, &got).ok());
    const Bytes file = testing::ReadFile(psw_path_);
    EXPECT_EQ(Bytes(first, first + got), Bytes(file.begin() + 80, file.begin() + 96));
  }
}

TEST_F(PswSourceTest, WhatCannotBeOpenedIsNamedAlikeByBothWays) {
  struct Case {
    const char* name;
    Bytes content;
    SourceFault expected;
    FileCause cause;
  };
  const Case cases[] = {
      {"empty", {}, SourceFault::kEmpty, FileCause::kEmptyFile},
      {"shorter than a header", Bytes(79, 1), SourceFault::kShorterThanHeader,
       FileCause::kShorterThanHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::WriteFile(psw_path_, c.content);
    FaultEnv env(DefaultEnv());
    std::unique_ptr<Folder> folder;
    ASSERT_TRUE(env.OpenFolder(folder_.path().string(), &folder).ok());
    const PswSource sources[] = {OpenPswSource(*folder, "doc.txt.psw", kTestHeaderKey),
                                 OpenPswSource(env, psw_path_, kTestHeaderKey)};
    for (const PswSource& source : sources) {
      EXPECT_EQ(source.fault, c.expected);
      EXPECT_EQ(source.cause.code, c.cause) << source.cause;
    }
  }
  // A folder where the file should be is no regular file.
  std::filesystem::remove(psw_path_);
  std::filesystem::create_directory(psw_path_);
  FaultEnv env(DefaultEnv());
  const PswSource source = OpenPswSource(env, psw_path_, kTestHeaderKey);
  EXPECT_EQ(source.fault, SourceFault::kUnreadable);
  EXPECT_EQ(source.cause.code, FileCause::kNotRegularFile) << source.cause;
}

// Decryption once took a failed header read for "not a .psw file" and a short one for a file
// too short; inspection called the first a read error and read on after the second. Both now
// read the header the same way.
TEST_F(PswSourceTest, DecryptionAndInspectionAgreeOnAHeaderReadThatFailsOrComesShort) {
  const Bytes plain = MakePsw(3 * 256 + 20);
  const Bytes psw = testing::ReadFile(psw_path_);

  // The first read of the file is the header's.
  FaultEnv failing(DefaultEnv());
  failing.faults().read_error = FaultSwitch::Nth(1);
  BatchCounters counters;
  const FileReport decrypted = Decrypt(failing, counters);
  EXPECT_EQ(decrypted.outcome, FileOutcome::kReadError);
  EXPECT_EQ(decrypted.cause.code, FileCause::kReadFailed) << decrypted.cause;
  EXPECT_FALSE(decrypted.cause.status.ok()) << "the system's reason follows";
  EXPECT_EQ(counters.readErrorCount, 1);
  EXPECT_EQ(counters.processedCount, 0);
  EXPECT_EQ(testing::ReadFile(psw_path_), psw);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"doc.txt.psw"});

  FaultEnv failing_inspect(DefaultEnv());
  failing_inspect.faults().read_error = FaultSwitch::Nth(1);
  const FileInspection failed = Inspect(failing_inspect);
  EXPECT_EQ(failed.cause.code, decrypted.cause.code) << failed.cause;
  EXPECT_EQ(failed.cause.status.message(), decrypted.cause.status.message());

  FaultEnv short_inspect(DefaultEnv());
  short_inspect.faults().short_read = FaultSwitch::Nth(1);
  const FileInspection inspected = Inspect(short_inspect);
  EXPECT_FALSE(inspected.failed()) << inspected.cause;
  EXPECT_EQ(inspected.original_size, static_cast<std::int64_t>(plain.size()));
  EXPECT_EQ(inspected.password_opens, PasswordAnswer::kYes);
  EXPECT_EQ(short_inspect.calls(FaultOperation::kShortRead), 2) << "the header took two reads";

  FaultEnv short_decrypt(DefaultEnv());
  short_decrypt.faults().short_read = FaultSwitch::Nth(1);
  BatchCounters short_counters;
  const FileReport restored = Decrypt(short_decrypt, short_counters);
  EXPECT_EQ(restored.outcome, FileOutcome::kProcessed) << restored.cause;
  EXPECT_EQ(short_counters.processedCount, 1);
  EXPECT_EQ(testing::ReadFile(plain_path_), plain);
}

}  // namespace
}  // namespace kestrune
