// A power cut at every point of one conversion and of a Master.Key save, through the
// unsynced-data model: whatever was not flushed is lost, and what stays must hold the source
// or a complete output. Also checks the model itself drops what a careless writer leaves
// unflushed, so a passing run means something.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "batch/batch_run.h"
#include "batch/target_list.h"
#include "engine/file_conversion.h"
#include "engine/output_writer.h"
#include "engine/text.h"
#include "keys/data_folder.h"
#include "keys/master_key_store.h"
#include "tests/support/cipher_oracle.h"
#include "tests/support/fault_env.h"
#include "tests/support/recording_context.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/support/unsynced_data.h"

namespace kestrune {
namespace {

using testing::Bytes;
using testing::kTestHeaderKey;
using Image = std::map<std::string, Bytes>;

constexpr char kPassword[] = "correct horse";

std::string Normal(const testing::TempFolder& folder, const std::string& name) {
  return std::filesystem::absolute(folder / name).lexically_normal().string();
}

// The plain content a .psw image holds, or nothing when it is not a complete .psw file.
std::optional<Bytes> Decoded(const Bytes& psw) {
  try {
    return testing::OracleDecodeFile(psw, kTestHeaderKey);
  } catch (...) {
    return std::nullopt;
  }
}

// Names other than `allowed` must be the writer's own (temporaries, kept copies).
void ExpectOnlyTemporariesBesides(const Image& image, std::initializer_list<std::string> allowed,
                                  int crash_point) {
  for (const auto& [path, bytes] : image) {
    if (std::find(allowed.begin(), allowed.end(), path) != allowed.end()) continue;
    EXPECT_TRUE(IsWriterFileName(PathBaseName(path)))
        << path << " survives the crash after change " << crash_point;
  }
}

TEST(UnsyncedDataTest, DropsWhatWasNotFlushed) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "kept", {1, 2, 3});
  UnsyncedData model(folder.path().string());
  FaultEnv env(DefaultEnv());
  env.faults().unsynced_data = &model;

  // The file stays open (as a writer's temporary does) so that its own flush comes last.
  std::unique_ptr<OutputFile> file;
  ASSERT_TRUE(env.CreateOutput(folder / "new", 0600, &file).ok());
  const std::uint8_t bytes[] = {7, 8, 9};
  ASSERT_TRUE(file->Append(bytes, 3).ok());
  ASSERT_TRUE(env.RenameFile(folder / "new", folder / "renamed").ok());
  ASSERT_TRUE(env.RemoveFile(folder / "kept").ok());
  // Nothing flushed: the crash finds the folder as it was.
  EXPECT_EQ(model.AfterCrash(), (Image{{Normal(folder, "kept"), {1, 2, 3}}}));
  // Or the names reached the disk without the contents: an empty file under the new name.
  EXPECT_EQ(model.AfterCrash(UnsyncedData::Crash::kNamesKept),
            (Image{{Normal(folder, "renamed"), {}}}));

  // The folder flushed but not the file: the new name holds nothing.
  ASSERT_TRUE(env.SyncFolder(folder / "").ok());
  EXPECT_EQ(model.AfterCrash(), (Image{{Normal(folder, "renamed"), {}}}));

  // Then the file's own flush (a whole file system's: durable_group_test.cc).
  ASSERT_TRUE(file->Sync().ok());
  ASSERT_TRUE(file->Close().ok());
  EXPECT_EQ(model.AfterCrash(), (Image{{Normal(folder, "renamed"), {7, 8, 9}}}));
}

TEST(UnsyncedDataTest, StoppedMachineRefusesEveryLaterChange) {
  testing::TempFolder folder;
  UnsyncedData model(folder.path().string());
  FaultEnv env(DefaultEnv());
  env.faults().unsynced_data = &model;
  model.StopAfter(1);
  ASSERT_TRUE(env.CreateFolder(folder / "a", 0700).ok());
  EXPECT_FALSE(env.CreateFolder(folder / "b", 0700).ok());
  EXPECT_FALSE(env.RemoveFile(folder / "a").ok());
  EXPECT_EQ(model.changes(), 1);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a"});
}

struct ConversionCase {
  std::size_t size;
  bool earlier_output;  // the output's name already holds a file
};

class ConversionCrashTest : public ::testing::TestWithParam<ConversionCase> {
 protected:
  // Runs one conversion in a fresh folder with the machine stopping after `crash_point`
  // changes (-1: never) and returns the changes made and what a restart would find.
  int Run(bool encrypting, int crash_point, Image* image,
          UnsyncedData::Crash crash = UnsyncedData::Crash::kUnflushedLost) {
    testing::TempFolder folder;
    const Bytes plain = testing::RandomBytes(GetParam().size, 7);
    plain_path_ = Normal(folder, "doc.txt");
    psw_path_ = Normal(folder, "doc.txt.psw");
    psw_ = testing::OracleEncodeFile(plain, kTestHeaderKey, kPassword, "", kNoDeadline);
    plain_ = plain;
    testing::WriteFile(encrypting ? plain_path_ : psw_path_, encrypting ? plain_ : psw_);
    earlier_ = testing::RandomBytes(300, 9);
    if (GetParam().earlier_output)
      testing::WriteFile(encrypting ? psw_path_ : plain_path_, earlier_);

    UnsyncedData model(folder.path().string());
    FaultEnv env(DefaultEnv());
    env.faults().unsynced_data = &model;
    if (crash_point >= 0) model.StopAfter(crash_point);
    BatchCounters counters;
    const ConversionContext context{.env = env, .header_key = kTestHeaderKey, .counters = counters};
    if (encrypting) {
      (void)EncryptFile(plain_path_, EncryptInputs{SecretText(kPassword), {}, kNoDeadline},
                        context);
    } else {
      (void)DecryptFile(psw_path_, DecryptInputs{SecretText(kPassword), "20260101"}, context);
    }
    *image = model.AfterCrash(crash);
    return model.changes();
  }

  // The source intact or its complete output there; an output name holds the complete output
  // or what it held before, never a part.
  void Check(const Image& image, bool encrypting, int crash_point) {
    SCOPED_TRACE("crash after change " + std::to_string(crash_point));
    const auto plain = image.find(plain_path_);
    const auto psw = image.find(psw_path_);
    const bool plain_intact = plain != image.end() && plain->second == plain_;
    const bool psw_intact = psw != image.end() && Decoded(psw->second) == plain_;
    EXPECT_TRUE(plain_intact || psw_intact);
    const auto& output = encrypting ? psw : plain;
    if (output != image.end()) {
      const bool complete = encrypting ? psw_intact : plain_intact;
      EXPECT_TRUE(complete || (GetParam().earlier_output && output->second == earlier_))
          << "a part of the output under its final name";
    }
    ExpectOnlyTemporariesBesides(image, {plain_path_, psw_path_}, crash_point);
  }

  void RunEveryCrashPoint(bool encrypting) {
    Image image;
    const int changes = Run(encrypting, -1, &image);
    ASSERT_GT(changes, 3);
    for (int crash_point = 0; crash_point <= changes; ++crash_point) {
      for (auto crash : {UnsyncedData::Crash::kUnflushedLost, UnsyncedData::Crash::kNamesKept}) {
        Run(encrypting, crash_point, &image, crash);
        Check(image, encrypting, crash_point);
      }
    }
  }

  std::string plain_path_, psw_path_;
  Bytes plain_, psw_, earlier_;
};

TEST_P(ConversionCrashTest, EncryptionLeavesSourceOrCompleteOutput) { RunEveryCrashPoint(true); }
TEST_P(ConversionCrashTest, DecryptionLeavesSourceOrCompleteOutput) { RunEveryCrashPoint(false); }

INSTANTIATE_TEST_SUITE_P(Sizes, ConversionCrashTest,
                         ::testing::Values(ConversionCase{1, false}, ConversionCase{255, false},
                                           ConversionCase{256, true}, ConversionCase{257, false},
                                           ConversionCase{70'000, true}),
                         [](const auto& info) {
                           return "Bytes" + std::to_string(info.param.size) +
                                  (info.param.earlier_output ? "OverAnEarlierOutput" : "");
                         });

// A batch of small files is made durable as a group (one flush for the data, one for the
// names, then the sources go). A power cut at every point of the batch still leaves each file
// intact or its complete output, and an earlier file under an output's name whole.
TEST(BatchCrashTest, GroupedFilesLeaveEachSourceOrItsCompleteOutput) {
  const std::vector<std::size_t> sizes = {1, 255, 256, 4'000, 70'000};
  struct File {
    std::string plain_path, psw_path;
    Bytes plain;
  };
  const Bytes earlier = testing::RandomBytes(300, 99);
  auto run = [&](int crash_point, UnsyncedData::Crash crash, Image* image,
                 std::vector<File>* files) {
    testing::TempFolder folder;
    files->clear();
    TargetList targets;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const std::string name = "doc" + std::to_string(i);
      File file{Normal(folder, name), Normal(folder, name + ".psw"),
                testing::RandomBytes(sizes[i], static_cast<std::uint32_t>(i))};
      testing::WriteFile(file.plain_path, file.plain);
      targets.AppendTarget(file.plain_path);
      files->push_back(file);
    }
    testing::WriteFile(files->front().psw_path, earlier);  // replaced only on success
    UnsyncedData model(folder.path().string());
    FaultEnv env(DefaultEnv());
    env.faults().unsynced_data = &model;
    if (crash_point >= 0) model.StopAfter(crash_point);
    FixedBatchInputs inputs(EncryptInputs{SecretText(kPassword), {}, kNoDeadline}, DecryptInputs{});
    BatchSettings settings;
    settings.inputs = &inputs;
    settings.header_key = kTestHeaderKey;
    BatchCounters counters;
    testing::RecordingContext context;
    RunBatch(env, targets, counters, settings, context);
    *image = model.AfterCrash(crash);
    return model.changes();
  };

  Image image;
  std::vector<File> files;
  const int changes = run(-1, UnsyncedData::Crash::kUnflushedLost, &image, &files);
  ASSERT_GT(changes, 10);
  for (int point = 0; point <= 2 * changes + 1; ++point) {
    const int crash_point = point / 2;
    const auto crash =
        point % 2 == 0 ? UnsyncedData::Crash::kUnflushedLost : UnsyncedData::Crash::kNamesKept;
    SCOPED_TRACE("crash after change " + std::to_string(crash_point) +
                 (point % 2 == 0 ? ", unflushed changes lost" : ", names kept"));
    run(crash_point, crash, &image, &files);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const File& file = files[i];
      const auto plain = image.find(file.plain_path);
      const auto psw = image.find(file.psw_path);
      const bool plain_intact = plain != image.end() && plain->second == file.plain;
      const bool psw_intact = psw != image.end() && Decoded(psw->second) == file.plain;
      EXPECT_TRUE(plain_intact || psw_intact) << file.plain_path;
      if (psw != image.end()) {
        EXPECT_TRUE(psw_intact || (i == 0 && psw->second == earlier))
            << "a part of the output under " << file.psw_path;
      }
      names.push_back(file.plain_path);
      names.push_back(file.psw_path);
    }
    for (const auto& [path, bytes] : image) {
      if (std::find(names.begin(), names.end(), path) != names.end()) continue;
      EXPECT_TRUE(IsWriterFileName(PathBaseName(path))) << path << " survives the crash";
    }
  }
}

TEST(MasterKeyCrashTest, SaveLeavesTheEarlierKeyOrTheNewOne) {
  for (int crash_point = 0;; ++crash_point) {
    SCOPED_TRACE("crash after change " + std::to_string(crash_point));
    testing::TempFolder folder;
    FaultEnv env(DefaultEnv());
    env.faults().environment = testing::DataFolderVariables(folder / "data");
    ASSERT_TRUE(SaveMasterKey(env, kTestHeaderKey, SecretText("earlier key")).ok());
    const std::string key_path = MasterKeyPath(*GetDataFolder(env));
    const Bytes earlier = testing::ReadFile(key_path);

    UnsyncedData model(folder.path().string());
    env.faults().unsynced_data = &model;
    model.StopAfter(crash_point);
    const bool saved = SaveMasterKey(env, kTestHeaderKey, SecretText("later key")).ok();
    const Image image = model.AfterCrash();
    const auto key = image.find(std::filesystem::path(key_path).lexically_normal().string());
    ASSERT_NE(key, image.end()) << "Master.Key is gone";
    MasterKeyRecord record{};
    ASSERT_EQ(key->second.size(), record.size());
    std::copy(key->second.begin(), key->second.end(), record.begin());
    const std::string survivor(UnsealMasterKeyRecord(record, kTestHeaderKey).view());
    EXPECT_TRUE(survivor == "earlier key" || survivor == "later key") << survivor;
    ExpectOnlyTemporariesBesides(image, {key->first}, crash_point);
    if (saved) break;  // the machine never stopped: every point has been tried
  }
}

}  // namespace
}  // namespace kestrune
