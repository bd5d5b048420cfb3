/*
 * Saves and loads the master key through real files in a temporary folder and checks the bytes on
 * disk with a separate cipher implementation. The fixture points the data and home variables below
 * that folder before a test starts, and its helpers all work on the one Master.Key path there.
 * Failures come from switches on a FaultEnv, whose call counters also show how far a save got
 * before it stopped.
 */
#include "keys/master_key_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/output_writer.h"
#include "platform/path_syntax.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/fault_env.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

using testing::Bytes;
using testing::FolderModeAsKept;
using testing::kOtherHeaderKey;
using testing::kTestHeaderKey;
using testing::ModeAsKept;
using testing::ModeOf;
using testing::ReadFile;
using testing::WriteFile;

// "マスターキー" in CP932.
constexpr char kCp932Key[] = "\x83\x7D\x83\x58\x83\x5E\x81\x5B\x83\x4C\x81\x5B";
constexpr char kLongestKey[] = "0123456789abcdefghijklmnopqrst";  // 30 bytes

// The plain record of a key text: its bytes, then zero bytes to 32.
Bytes Record(std::string_view text) {
  // "abc" gives its three bytes and 29 zero bytes. The text must fit the record, since the copy
  // below has no bound of its own; the longest one passed here has 30 bytes.
  Bytes record(kMasterKeyRecordBytes, 0);
  std::copy(text.begin(), text.end(), record.begin());
  return record;
}

// Master.Key as OpenSSL seals a plain record.
Bytes OracleSeal(const Bytes& record, std::string_view header_key = kTestHeaderKey) {
  // The flag picks the direction: true seals here, and the tests pass false to decipher what the
  // store wrote.
  return testing::OracleCipher(true, header_key, record);
}

class MasterKeyStoreTest : public ::testing::Test {
 protected:
  MasterKeyStoreTest() {
    // Nothing the store makes may depend on the user's umask to stay private.
    environment_.SetUmask(0);
    environment_.PlaceDataFolderBelow(folder_ / "data");
    environment_.Set(kHomeVariable, folder_ / "home");
  }

  // Spelled out rather than asked of the store, so a change of the store's folder names fails
  // these tests.
  std::string DataPath() const { return folder_ / "data/Brevanta/Kestrune"; }
  std::string KeyPath() const { return JoinPath(DataPath(), "Master.Key"); }

  MasterKeySaved Save(std::string_view key, Env& env) {
    return SaveMasterKey(env, kTestHeaderKey, SecretText(key));
  }
  MasterKeySaved Save(std::string_view key) { return Save(key, env_); }
  // The copy is made while the loaded key still lives; a returned view would outlive it. An empty
  // result stands for no key.
  std::string Load() { return std::string(LoadMasterKey(env_, kTestHeaderKey).view()); }

  // Puts arbitrary bytes where the store looks, without going through a save, so that a load can
  // meet files no save would write.
  void WriteKeyFile(const Bytes& bytes) {
    std::filesystem::create_directories(DataPath());
    WriteFile(KeyPath(), bytes);
  }

  testing::ScopedEnvironment environment_;
  testing::TempFolder folder_;
  FaultEnv env_{DefaultEnv()};
};

TEST_F(MasterKeyStoreTest, SavedFileIsTheRecordSealedUnderTheHeaderKey) {
  for (std::string_view key :
       {std::string_view("abc"), std::string_view(kLongestKey), std::string_view(kCp932Key)}) {
    // Each pass saves over the file of the pass before.
    SCOPED_TRACE(key);
    ASSERT_TRUE(Save(key).ok());
    Bytes file = ReadFile(KeyPath());
    ASSERT_EQ(file.size(), kMasterKeyRecordBytes);
    // Comparing the whole record also proves the zero bytes after the key, which a load alone
    // would not show.
    EXPECT_EQ(testing::OracleCipher(false, kTestHeaderKey, file), Record(key));
    EXPECT_EQ(Load(), key);
  }
}

TEST_F(MasterKeyStoreTest, LoadTakesTheFirst32BytesAsTheyDecipher) {
  const Bytes sealed_abc = OracleSeal(Record("abc"));
  Bytes longer = sealed_abc;
  Bytes tail = testing::RandomBytes(100, 3);
  longer.insert(longer.end(), tail.begin(), tail.end());
  const Bytes no_zero_byte = OracleSeal(Bytes(kMasterKeyRecordBytes, 'K'));
  // Under another header key the record deciphers to noise: whatever comes out before its
  // first zero byte, and nothing when it holds none.
  const Bytes other_header = OracleSeal(Record("abc"), kOtherHeaderKey);
  // The expected text is worked out from the deciphered bytes: a zero at index 5 gives the five
  // bytes before it, a zero at index 0 gives an empty key, and no zero at all gives an empty key
  // too.
  Bytes noise = testing::OracleCipher(false, kTestHeaderKey, other_header);
  auto zero = std::find(noise.begin(), noise.end(), 0);
  const std::string from_noise = zero == noise.end() ? "" : std::string(noise.begin(), zero);

  struct Case {
    const char* name;
    Bytes file;
    std::string expected;
  };
  // The limits are exact: 132 bytes still load as "abc" because only the first 32 count, while 31
  // bytes give no key, even though the text itself would fit.
  const Case cases[] = {
      {"sealed elsewhere", sealed_abc, "abc"},
      {"longer than 32 bytes", longer, "abc"},
      {"31 bytes", Bytes(sealed_abc.begin(), sealed_abc.end() - 1), ""},
      {"empty", {}, ""},
      {"all zero record", OracleSeal(Record("")), ""},
      {"no zero byte", no_zero_byte, ""},
      {"another header key", other_header, from_noise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteKeyFile(c.file);
    EXPECT_EQ(Load(), c.expected);
  }
}

TEST_F(MasterKeyStoreTest, NoFileMeansNoKey) {
  EXPECT_EQ(Load(), "");
  // The path now exists but cannot be read as a file, which has to come out like a missing one.
  std::filesystem::create_directories(KeyPath());
  EXPECT_EQ(Load(), "") << "a folder named Master.Key";
}

TEST_F(MasterKeyStoreTest, ShortReadsAreReadOnTo32Bytes) {
  WriteKeyFile(OracleSeal(Record(kLongestKey)));
  // Only the first read is cut short. A load that took it for the end of the file would have less
  // than a full record and return no key; the count of at least two shows that it read on.
  env_.faults().short_read = FaultSwitch::Nth(1);
  EXPECT_EQ(Load(), kLongestKey);
  EXPECT_GE(env_.calls(FaultOperation::kShortRead), 2);
}

TEST_F(MasterKeyStoreTest, FoldersAndFileGetTheLocationsMode) {
  for (bool machine_wide : {false, true}) {
    SCOPED_TRACE(machine_wide ? "machine-wide" : "per-user");
    // A new folder for each pass, because folders that already exist keep their mode and would
    // show nothing.
    testing::TempFolder folder;
    const std::string base = folder / "base";
    // The per-user folder applies where the system names no machine-wide one of its own.
    if (!machine_wide) env_.faults().machine_data_folder = std::optional<std::string>();
    environment_.Set(kMachineDataVariable, machine_wide ? std::optional(base) : std::nullopt);
    // In the machine-wide pass both variables name the same base, so the modes tell which location
    // was taken: 0755 and 0644 against 0700 and 0600. With the umask at 0 they are exactly what
    // the store asked for.
    environment_.Set(kUserDataVariable, base);
    ASSERT_TRUE(Save("abc").ok());
    const std::string data = folder / "base/Brevanta/Kestrune";
    const std::uint32_t folder_mode = FolderModeAsKept(machine_wide ? 0755 : 0700);
    EXPECT_EQ(ModeOf(base), folder_mode);
    EXPECT_EQ(ModeOf(folder / "base/Brevanta"), folder_mode);
    EXPECT_EQ(ModeOf(data), folder_mode);
    EXPECT_EQ(ModeOf(JoinPath(data, "Master.Key")), ModeAsKept(machine_wide ? 0644 : 0600));
    EXPECT_EQ(Load(), "abc");
  }
}

TEST_F(MasterKeyStoreTest, AnExistingDataFolderKeepsItsMode) {
  std::filesystem::create_directories(DataPath());
  // 0750 is neither of the modes the store gives new folders, so any change by the store would be
  // seen.
  std::filesystem::permissions(DataPath(), std::filesystem::perms(0750));
  ASSERT_TRUE(Save("abc").ok());
  EXPECT_EQ(ModeOf(DataPath()), FolderModeAsKept(0750));
  EXPECT_EQ(env_.calls(FaultOperation::kCreateFolder), 0);
}

TEST_F(MasterKeyStoreTest, AShorterKeyLeavesNothingOfTheLongerOne) {
  ASSERT_TRUE(Save(kLongestKey).ok());
  ASSERT_TRUE(Save("xy").ok());
  // The bytes of the longer key from the third on must have become zero, not just be hidden behind
  // the end of "xy".
  EXPECT_EQ(testing::OracleCipher(false, kTestHeaderKey, ReadFile(KeyPath())), Record("xy"));
  EXPECT_EQ(std::filesystem::directory_iterator(DataPath())->path().filename(), "Master.Key");
}

TEST_F(MasterKeyStoreTest, AFailedSaveLeavesTheEarlierKeyAndNoTemporary) {
  ASSERT_TRUE(Save("earlier key").ok());
  const Bytes earlier = ReadFile(KeyPath());
  struct Case {
    const char* name;
    FaultSwitch Faults::*fault;
    FileCause writer;  // the writer's cause, which the front end's lines come from
  };
  const Case cases[] = {{"create_output", &Faults::create_output, FileCause::kCannotCreateOutput},
                        {"write", &Faults::write, FileCause::kCannotWrite},
                        {"sync", &Faults::sync, FileCause::kCannotFlushFile},
                        {"close", &Faults::close, FileCause::kCannotClose},
                        {"rename", &Faults::rename, FileCause::kCannotRename},
                        {"sync_folder", &Faults::sync_folder, FileCause::kCannotFlushFolder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate environment for each case keeps one fault from reaching the next, and leaves env_
    // without faults for the final load.
    FaultEnv env(DefaultEnv());
    // The member pointer picks the switch named by the case. The operation fails from its first
    // call on, so a retry cannot hide the fault.
    env.faults().*c.fault = FaultSwitch::FromNth(1);
    MasterKeySaved saved = Save("new key", env);
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.status.message().find("cannot save " + KeyPath() + ": "), std::string::npos)
        << saved.status.message();
    EXPECT_EQ(saved.writer.code, c.writer) << saved.writer;
    EXPECT_NE(saved.status.message().find("injected fault"), std::string::npos)
        << saved.status.message();
    // This holds for every step, including a failed flush of the folder.
    EXPECT_EQ(ReadFile(KeyPath()), earlier);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(DataPath())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Master.Key"}) << "no temporary file stays";
  }
  EXPECT_EQ(Load(), "earlier key");
}

TEST_F(MasterKeyStoreTest, AFolderThatCannotBeMadeFailsTheSave) {
  // The first folder, "data", is made and the one below it fails. The third is then not tried, so
  // the count stays at 2.
  env_.faults().create_folder = FaultSwitch::Nth(2);
  MasterKeySaved saved = Save("abc");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.status.message(), "cannot save " + KeyPath() + ": cannot create the folder " +
                                        (folder_ / "data/Brevanta") + ": injected fault: mkdir");
  // The writer never ran: it would have tried the missing folders again with its own mode.
  EXPECT_EQ(env_.calls(FaultOperation::kCreateFolder), 2);
  EXPECT_EQ(env_.calls(FaultOperation::kCreateOutput), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "data/Brevanta"));
}

TEST_F(MasterKeyStoreTest, KeysThatDoNotFitAreRefusedBeforeAnythingIsTouched) {
  // An empty key would load like no key, 31 bytes are one over the limit, and "ab\0cd" would load
  // as "ab". The explicit length 5 keeps the zero byte inside the string.
  const std::string keys[] = {"", std::string(kLongestKey) + "u", std::string("ab\0cd", 5)};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key.size());
    EXPECT_FALSE(Save(key).ok());
  }
  EXPECT_EQ(env_.calls(FaultOperation::kCreateFolder), 0);
  EXPECT_EQ(env_.calls(FaultOperation::kCreateOutput), 0);
  EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(MasterKeyStoreTest, WithoutADataFolderThereIsNoKeyAndNoSave) {
  // Every source has to be taken away, the home folder included, since the fixture has set one.
  env_.faults().machine_data_folder = std::optional<std::string>();
  environment_.Set(kMachineDataVariable, std::nullopt);
  environment_.Set(kUserDataVariable, std::nullopt);
  environment_.Set(kHomeVariable, std::nullopt);
  EXPECT_EQ(Load(), "");
  MasterKeySaved saved = Save("abc");
  ASSERT_FALSE(saved.ok());
  EXPECT_NE(saved.status.message().find("Master.Key"), std::string::npos) << saved.status.message();
  EXPECT_NE(saved.status.message().find("no data folder"), std::string::npos)
      << saved.status.message();
  EXPECT_EQ(env_.calls(FaultOperation::kCreateFolder), 0);
  EXPECT_TRUE(folder_.Names().empty());
}

}  // namespace
}  // namespace kestrune
