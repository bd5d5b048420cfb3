/*
 * Drives an output writer against real temporary folders and checks what is left on disk after
 * success, failure and revert. Bytes pass from WriteOutput into a buffer, then into a hidden
 * temporary beside the target, and take the target's name only through the rename in Commit, which
 * follows CloseOutput. Finish then settles the commit, while Revert undoes it by bringing back the
 * earlier file or removing the output. The environment wraps the real system, counting and tracing
 * calls and failing chosen ones, so the order of steps can be checked as well as the files.
 */
#include "engine/output_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <sstream>

#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/writer_files.h"

namespace kestrune {
namespace {

using testing::Bytes;
using testing::ReadFile;
using testing::WriteFile;

class OutputWriterTest : public ::testing::Test {
 protected:
  // Stops short of settling the commit, so the caller still chooses between Finish and Revert. The
  // checks are EXPECT rather than ASSERT because a fatal assertion cannot be used in a function
  // that returns a value.
  Bytes WriteAndCommit(OutputWriter& writer, const Bytes& bytes) {
    EXPECT_TRUE(writer.WriteOutput(bytes.data(), static_cast<std::int32_t>(bytes.size())).ok());
    EXPECT_TRUE(writer.CloseOutput().ok());
    EXPECT_TRUE(writer.Commit().ok());
    return ReadFile(writer.path());
  }

  testing::TempFolder folder_;
  // GoogleTest builds a new fixture for each test, so call counts, trace and faults start afresh;
  // within one test they run on across its writers.
  FaultEnv env_{DefaultEnv()};
};

TEST_F(OutputWriterTest, CreatesMissingFoldersThenTheFile) {
  const std::string path = folder_ / "new/deeper/x.psw";
  OutputWriter writer(env_, path);
  EXPECT_EQ(WriteAndCommit(writer, {1, 2, 3}), (Bytes{1, 2, 3}));
  writer.Finish();
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "new/deeper"));
}

TEST_F(OutputWriterTest, EmptyFirstWriteOpensTheOutput) {
  OutputWriter writer(env_, folder_ / "empty");
  EXPECT_TRUE(writer.CloseOutput().ok()) << "closing before any write is no failure";
  EXPECT_FALSE(writer.opened());
  // A write of no bytes still creates the temporary; without that, an empty output would never
  // become a file. The null pointer is acceptable because the length is zero.
  EXPECT_TRUE(writer.WriteOutput(nullptr, 0).ok());
  EXPECT_TRUE(writer.opened());
  EXPECT_EQ(testing::WriterFileNames(folder_).size(), 1u);
  ASSERT_TRUE(writer.CloseOutput().ok());
  ASSERT_TRUE(writer.Commit().ok());
  writer.Finish();
  EXPECT_EQ(ReadFile(folder_ / "empty"), Bytes{});
  EXPECT_TRUE(testing::WriterFileNames(folder_).empty());
}

TEST_F(OutputWriterTest, SmallWritesStayBufferedUntilClose) {
  OutputWriter writer(env_, folder_ / "x.psw");
  Bytes chunk(256, 0x5A);
  // 100 writes of 256 bytes make 25,600 bytes, which fit in the default buffer. The first write
  // creates the temporary, yet its size stays 0 until the close.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(writer.WriteOutput(chunk.data(), 256).ok());
  ASSERT_EQ(testing::WriterFileNames(folder_).size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(folder_ / testing::WriterFileNames(folder_)[0]), 0u);
  EXPECT_EQ(env_.calls(FaultOperation::kWrite), 0);
  ASSERT_TRUE(writer.CloseOutput().ok());
  EXPECT_EQ(env_.calls(FaultOperation::kWrite), 1) << "one write for the whole buffer";
  EXPECT_EQ(std::filesystem::file_size(folder_ / testing::WriterFileNames(folder_)[0]), 25600u);
}

TEST_F(OutputWriterTest, AFullBufferGoesOutWithTheNewBytes) {
  OutputWriter writer(env_, folder_ / "x", /*buffer_bytes=*/300);
  Bytes bytes = testing::RandomBytes(1000, 7);
  // Three writes of 100 bytes fill the 300-byte buffer, so the fourth finds no room and forces
  // bytes out. Ten writes cross that edge more than once, and random content would show a lost,
  // repeated or misplaced piece.
  for (std::size_t at = 0; at < bytes.size(); at += 100) {
    ASSERT_TRUE(writer.WriteOutput(bytes.data() + at, 100).ok());
  }
  // The empty list adds nothing; this only closes, commits and reads back the 1000 bytes already
  // given.
  EXPECT_EQ(WriteAndCommit(writer, {}), bytes);
}

TEST_F(OutputWriterTest, CommitOrderIsWriteSyncRenameCloseSyncFolder) {
  const std::string path = folder_ / "x.psw";
  OutputWriter writer(env_, path);
  WriteAndCommit(writer, {9});
  writer.Finish();
  std::vector<std::string> trace = env_.trace();
  // The byte's own write has no entry in the trace, so five entries cover the whole commit. The
  // sync must come before the rename, or a crash could leave the final name on incomplete data.
  ASSERT_EQ(trace.size(), 5u);
  EXPECT_TRUE(trace[0].starts_with("create " + (folder_ / ".kestrune-")));
  EXPECT_TRUE(trace[1].starts_with("sync "));
  // The temporary stays open (its lock held) until it has been renamed.
  EXPECT_TRUE(trace[2].starts_with("rename ") && trace[2].ends_with(" -> " + path));
  EXPECT_TRUE(trace[3].starts_with("close "));
  EXPECT_EQ(trace[4], "sync-folder " + (folder_ / ""));
}

TEST_F(OutputWriterTest, ExistingReadOnlyFileIsReplaced) {
  const std::string path = folder_ / "x.psw";
  WriteFile(path, {1, 1, 1, 1});
  // Opening this file for writing would normally be refused. The new bytes go to a temporary of
  // another name, so the old file's mode need not stop the replacement.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  OutputWriter writer(env_, path);
  EXPECT_EQ(WriteAndCommit(writer, {2}), Bytes{2});
  writer.Finish();
  // Neither the temporary nor a kept copy of the earlier file may outlive Finish.
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"x.psw"});
}

TEST_F(OutputWriterTest, EarlierFileComesBackOnRevert) {
  const std::string path = folder_ / "x.psw";
  WriteFile(path, {1, 1});
  OutputWriter writer(env_, path);
  EXPECT_EQ(WriteAndCommit(writer, {2, 2, 2}), (Bytes{2, 2, 2}));
  writer.Revert();
  EXPECT_EQ(ReadFile(path), (Bytes{1, 1}));
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"x.psw"});
}

TEST_F(OutputWriterTest, RevertWithoutEarlierFileRemovesTheOutput) {
  OutputWriter writer(env_, folder_ / "x.psw");
  WriteAndCommit(writer, {2});
  writer.Revert();
  EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(OutputWriterTest, EarlierFileIsMovedAsideWhereLinksFail) {
  const std::string path = folder_ / "x.psw";
  WriteFile(path, {1});
  // Fails each link call from the first on, so the earlier file cannot be kept under a second name
  // while the new one takes its place.
  env_.faults().link = FaultSwitch::FromNth(1);
  OutputWriter writer(env_, path);
  WriteAndCommit(writer, {2});
  writer.Revert();
  EXPECT_EQ(ReadFile(path), Bytes{1});
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"x.psw"});
}

TEST_F(OutputWriterTest, FailedCommitLeavesTheEarlierFileAndNoTemporary) {
  struct Case {
    const char* name;
    // A pointer to member lets one loop body arm a different fault for each case.
    FaultSwitch Faults::*fault;
  };
  // A failed rename never puts the new file at the path. The folder sync comes after the rename,
  // so when it fails the new file is already there and Commit itself has to bring the earlier one
  // back.
  const Case cases[] = {{"rename", &Faults::rename}, {"sync-folder", &Faults::sync_folder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    FaultEnv env(DefaultEnv());
    // The member access in c.fault binds tighter than the pointer-to-member operator, so this
    // picks the case's switch from the faults.
    env.faults().*c.fault = FaultSwitch::FromNth(1);
    const std::string path = folder / "x.psw";
    WriteFile(path, {1, 1});
    OutputWriter writer(env, path);
    ASSERT_TRUE(writer.WriteOutput(Bytes{2}.data(), 1).ok());
    ASSERT_TRUE(writer.CloseOutput().ok());
    EXPECT_FALSE(writer.Commit().ok());
    EXPECT_EQ(ReadFile(path), (Bytes{1, 1}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"x.psw"});
  }
}

// An output of this run is never replaced by a later one of the same run, whatever path
// names it (here also through a second hard link); an earlier file made elsewhere still is.
TEST_F(OutputWriterTest, AnOutputOfThisRunIsNeverReplaced) {
  const std::string path = folder_ / "x";
  WriteFile(path, {1});  // made before the run: replaced
  // Stands for one run: every writer here shares this record, and it is declared before them so
  // that it outlives them.
  ProducedOutputs produced;
  OutputWriter first(env_, path);
  first.RecordOutputsIn(&produced);
  EXPECT_EQ(WriteAndCommit(first, {2}), Bytes{2});
  first.Finish();
  std::filesystem::create_hard_link(path, folder_ / "alias");
  // The second and third spellings would slip past a plain comparison of path text, so the refusal
  // has to recognise the file itself.
  for (const std::string& spelling : {path, folder_ / "alias", folder_ / "./x"}) {
    SCOPED_TRACE(spelling);
    OutputWriter later(env_, spelling);
    later.RecordOutputsIn(&produced);
    ASSERT_TRUE(later.WriteOutput(Bytes{3}.data(), 1).ok());
    ASSERT_TRUE(later.CloseOutput().ok());
    // The refusal comes only here: writing and closing succeed, and the temporary must then be
    // gone without any call to Discard.
    const Cause cause = later.Commit();
    EXPECT_EQ(cause.code, FileCause::kConvertedByThisRun) << cause;
    EXPECT_EQ(cause.subject, spelling);
    EXPECT_EQ(ReadFile(path), Bytes{2});
    EXPECT_TRUE(testing::WriterFileNames(folder_).empty());
  }
  // An output taken back (Revert) is no output of the run any more.
  std::filesystem::remove(folder_ / "alias");
  OutputWriter reverted(env_, folder_ / "y");
  reverted.RecordOutputsIn(&produced);
  WriteAndCommit(reverted, {4});
  reverted.Revert();
  // Made without a writer, so it counts as a file from elsewhere. An entry left behind by Revert
  // could match it by path, or by a reused file number, and wrongly refuse the next commit.
  WriteFile(folder_ / "y", {5});
  OutputWriter after(env_, folder_ / "y");
  after.RecordOutputsIn(&produced);
  EXPECT_EQ(WriteAndCommit(after, {6}), Bytes{6});
  after.Finish();
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"x", "y"}));
}

TEST_F(OutputWriterTest, OpenFailuresAreReported) {
  const std::string path = folder_ / "x.psw";
  // Fails the first creation alone, which lets the second write below succeed.
  env_.faults().create_output = FaultSwitch::Nth(1);
  OutputWriter writer(env_, path);
  const Cause failed = writer.WriteOutput(Bytes{1}.data(), 1);
  EXPECT_EQ(failed.code, FileCause::kCannotCreateOutput) << failed;
  EXPECT_EQ(failed.subject, path) << "the output, whose folder the words name";
  EXPECT_EQ(failed.status.code(), Status::Code::kAccessDenied) << "the system's failure";
  EXPECT_NE(failed.status.message().find("injected fault"), std::string::npos);
  // The writer still needs opening: the next write tries again.
  EXPECT_TRUE(writer.WriteOutput(Bytes{1}.data(), 1).ok());
}

TEST_F(OutputWriterTest, AFolderOfTheOutputsNameCannotBeOpened) {
  std::filesystem::create_directory(folder_ / "x");
  OutputWriter writer(env_, folder_ / "x");
  // The clash is reported at the first write, well before Commit, where renaming a file onto a
  // folder could not succeed.
  const Cause failed = writer.WriteOutput(Bytes{1}.data(), 1);
  EXPECT_EQ(failed.code, FileCause::kOutputNameIsFolder) << failed;
  EXPECT_EQ(failed.subject, folder_ / "x");
  EXPECT_TRUE(testing::WriterFileNames(folder_).empty());
}

TEST_F(OutputWriterTest, NoBufferMeansNoResources) {
  // No allocator hands out buffers this large, at any of the sizes tried.
  OutputWriter writer(env_, folder_ / "x", std::size_t{1} << 62);
  const Cause failed = writer.WriteOutput(Bytes{1}.data(), 1);
  EXPECT_EQ(failed.code, FileCause::kNoWriteBuffer) << failed;
  EXPECT_EQ(failed.subject, folder_ / "x");
  const Cause closed = writer.CloseOutput();
  EXPECT_EQ(closed.code, FileCause::kNoWriteBuffer) << "the failure is kept: " << closed;
  // Called while the writer is still in scope, so the folder can be checked before the destructor
  // runs.
  writer.Discard();
  EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(OutputWriterTest, ShortWritesMeanTheDiskIsFull) {
  {
    env_.faults().write = FaultSwitch::Nth(1);
    OutputWriter writer(env_, folder_ / "a", 300);
    // 400 bytes exceed the 300-byte buffer, so the system write, and its failure, happen inside
    // WriteOutput rather than at the close.
    Bytes bytes(400, 1);
    const Cause failed = writer.WriteOutput(bytes.data(), 400);
    EXPECT_EQ(failed.code, FileCause::kCannotWrite) << failed;
    EXPECT_TRUE(failed.status.code() == Status::Code::kNoSpace) << failed;
    EXPECT_FALSE(writer.WriteOutput(bytes.data(), 1).ok()) << "a failed file takes no more bytes";
    EXPECT_FALSE(writer.CloseOutput().ok()) << "a failed file never closes as complete";
  }
  {
    // The count carries on from the block above, whose failed file made one write and no more. The
    // second write is therefore the one made by this writer's close.
    env_.faults().write = FaultSwitch::Nth(2);
    OutputWriter writer(env_, folder_ / "b");
    // Ten bytes fit in the buffer, so success here says nothing about the disk. The vector is
    // destroyed at the end of this statement, so the writer must hold its own copy until the
    // close.
    EXPECT_TRUE(writer.WriteOutput(Bytes(10, 1).data(), 10).ok());
    const Cause closed = writer.CloseOutput();
    EXPECT_EQ(closed.code, FileCause::kCannotWrite) << closed;
    EXPECT_TRUE(closed.status.code() == Status::Code::kNoSpace) << closed;
  }
  // Both writers have left their scopes by now, with no call to Discard, so their destructors had
  // to remove the temporaries.
  EXPECT_TRUE(folder_.Names().empty()) << "discarded outputs leave no temporary behind";
}

TEST_F(OutputWriterTest, FinalAttributesAreApplied) {
  const std::string path = folder_ / "x";
  OutputWriter writer(env_, path);
  writer.SetFinalAttributes({1'500'000'000, 123'456'789}, 0640);
  ASSERT_TRUE(writer.WriteOutput(Bytes{1, 2}.data(), 2).ok());
  ASSERT_TRUE(writer.CloseOutput().ok());
  ASSERT_TRUE(writer.Commit().ok());
  writer.Finish();
  // The expected time and mode pass through helpers because file systems differ in the time
  // precision and permission bits they keep.
  const FileTime expected = testing::TimeAsKept({1'500'000'000, 123'456'789});
  EXPECT_EQ(testing::ModifiedTimeOf(path), expected);
  // Only whole seconds are compared. Nothing reads the file beforehand, since a read may move its
  // access time.
  EXPECT_EQ(testing::AccessTimeOf(path).seconds, expected.seconds);
  EXPECT_EQ(testing::ModeOf(path) & 0777, testing::ModeAsKept(0640));
}

TEST_F(OutputWriterTest, FinalPermissionsAloneLeaveTheTimesAsWritten) {
  const std::string path = folder_ / "x";
  // Taken before the first write, as the lower bound for the file's time. If this is 1000, a
  // modification time of 999 still passes and 998 fails.
  const std::time_t before = std::time(nullptr);
  OutputWriter writer(env_, path);
  writer.SetFinalPermissions(0644);
  ASSERT_TRUE(writer.WriteOutput(Bytes{1, 2}.data(), 2).ok());
  ASSERT_EQ(testing::WriterFileNames(folder_).size(), 1u);
  EXPECT_EQ(testing::ModeOf(folder_ / testing::WriterFileNames(folder_)[0]) & 0777,
            testing::ModeAsKept(0600))
      << "private until closed";
  ASSERT_TRUE(writer.CloseOutput().ok());
  ASSERT_TRUE(writer.Commit().ok());
  writer.Finish();
  EXPECT_EQ(testing::ModeOf(path) & 0777, testing::ModeAsKept(0644));
  // File-system clocks may lag the system clock by a tick.
  EXPECT_GE(testing::ModifiedTimeOf(path).seconds, before - 1)
      << "the modification time is the write's own";
}

// The first three rejected names each break one part of the accepted form: upper-case digits, four
// digits instead of sixteen, and no leading dot. The last shares only the ending, as a user's own
// file might.
TEST(TemporaryOutputNameTest, RecognisesOnlyOurNames) {
  EXPECT_TRUE(IsTemporaryOutputName(".kestrune-0123456789abcdef.tmp"));
  EXPECT_FALSE(IsTemporaryOutputName(".kestrune-0123456789ABCDEF.tmp"));
  EXPECT_FALSE(IsTemporaryOutputName(".kestrune-0123.tmp"));
  EXPECT_FALSE(IsTemporaryOutputName("kestrune-0123456789abcdef.tmp"));
  EXPECT_FALSE(IsTemporaryOutputName("report.tmp"));
}

}  // namespace
}  // namespace kestrune
