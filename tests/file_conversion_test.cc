/*
 * Runs EncryptFile and DecryptFile on real files in temporary folders and checks what they leave
 * on disk: contents, names, times, permissions, outcomes and counters. The usual path is that
 * MakeSource writes a plain file, Encrypt turns it into a .psw file beside it, and Decrypt turns
 * that back, with the testing oracle decoding or building .psw files independently of the engine.
 * The fixture's helpers share one environment, one set of counters and one progress recorder, so
 * counts add up over a test. Tests that need counts or faults to start from zero build their own
 * context. Failure rows go through Check, which plants an earlier output first and then expects
 * both files to be unchanged.
 */
#include "engine/file_conversion.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/cipher_oracle.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"

namespace kestrune {
namespace {

using testing::Bytes;
using ::testing::ElementsAre;
using testing::kOtherHeaderKey;
using testing::kTestHeaderKey;
using testing::ReadFile;
using testing::WriteFile;

// The decryption rules table holds variants of this text, one with another letter case and one
// with a character added. Change those rows together with it, or they stop testing near misses.
constexpr char kPassword[] = "correct horse";
constexpr char kMasterKey[] = "machine master";
// Nanoseconds in whole 100 ns steps, the finest every system's file times hold.
constexpr FileTime kSourceTime{1'600'000'000, 987'654'300};

// Keeps the reported positions in order, so a test can compare the whole sequence and not just the
// last value. It is not cleared between conversions; a test that looks at one run clears it first.
class RecordingProgress : public FileProgress {
 public:
  void SetFilePosition(int position) override { positions.push_back(position); }
  std::vector<int> positions;
};

FileTime ModifiedTime(const std::string& path) { return testing::ModifiedTimeOf(path); }

void SetModifiedTime(const std::string& path, FileTime time) { testing::SetFileTimes(path, time); }

// Shared set-up for the conversion tests. GoogleTest builds a new fixture for each test, so
// folder, faults and counters never carry over from one test to the next, though they do carry
// over between loop rows inside one test.
class FileConversionTest : public ::testing::Test {
 protected:
  // The context works on the fixture's own members, which is how Counts() and progress_ see the
  // result of a conversion. A smaller buffer_bytes changes how the file is read and written, but
  // must not change the output.
  ConversionContext Context(std::size_t buffer_bytes = kWriteBufferBytes) {
    return ConversionContext{env_, kTestHeaderKey, counters_, &progress_, {}, buffer_bytes};
  }

  // By default no master key is recorded and no deadline is set, so a test names only the input it
  // is about.
  FileReport Encrypt(const std::string& path, std::string_view password = kPassword,
                     std::string_view master_key = "", std::string deadline = kNoDeadline) {
    return EncryptFile(
        path, EncryptInputs{SecretText(password), SecretText(master_key), std::move(deadline)},
        Context());
  }

  // The typed text may be either the password or the master key; DecryptFile gets just one secret
  // and has to find out which it matches. The day is passed in, so results do not depend on the
  // system clock.
  FileReport Decrypt(const std::string& path, std::string_view typed = kPassword,
                     std::string today = "20261216") {
    return DecryptFile(path, DecryptInputs{SecretText(typed), std::move(today)}, Context());
  }

  // A plain file with a known modification time.
  Bytes MakeSource(const std::string& path, std::size_t size, std::uint32_t seed = 1) {
    Bytes bytes = testing::RandomBytes(size, seed);
    WriteFile(path, bytes);
    // The time has to be set after the write, because writing the file would replace it with the
    // current time.
    SetModifiedTime(path, kSourceTime);
    return bytes;
  }

  // Every counter, in the summary's order.
  std::vector<int> Counts() const {
    // Tests compare this list by position: {1, 0, 0, 2, 0, 0} means one file processed and two
    // read errors.
    return {counters_.processedCount, counters_.authFailCount,   counters_.expiredCount,
            counters_.readErrorCount, counters_.writeErrorCount, counters_.deleteErrorCount};
  }

  testing::TempFolder folder_;
  // Passes calls on to the real environment, recording them, and fails those that a test selects
  // through faults().
  FaultEnv env_{DefaultEnv()};
  BatchCounters counters_;
  RecordingProgress progress_;
};

// ---- The round trip, read independently with OpenSSL ----------------------------------------

TEST_F(FileConversionTest, RoundTripRestoresEveryByteAndTheModificationTime) {
  // The sizes sit around the 16-byte cipher block and the 256-byte chunk. 255 is all tail, 256 is
  // one chunk with no tail, 257 adds a one-byte tail, and 272 adds a tail of exactly one block.
  // 1,000,000 is 3,906 chunks and 64 bytes.
  const std::size_t sizes[] = {1, 15, 16, 255, 256, 257, 272, 4096, 1'000'000};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string plain_path = folder_ / ("file" + std::to_string(size) + ".bin");
    Bytes plain = MakeSource(plain_path, size, static_cast<std::uint32_t>(size));

    ASSERT_EQ(Encrypt(plain_path).outcome, FileOutcome::kProcessed);
    const std::string psw_path = plain_path + ".psw";
    EXPECT_FALSE(std::filesystem::exists(plain_path));
    Bytes sealed = ReadFile(psw_path);
    EXPECT_EQ(static_cast<std::int64_t>(sealed.size()),
              ProtectedFileSize(static_cast<std::int64_t>(size)));
    // A round trip alone would also pass if both directions shared the same mistake. Decoding with
    // the oracle ties the bytes to the format itself.
    EXPECT_EQ(testing::OracleDecodeFile(sealed, kTestHeaderKey), plain);
    EXPECT_EQ(ModifiedTime(psw_path), kSourceTime);

    ASSERT_EQ(Decrypt(psw_path).outcome, FileOutcome::kProcessed);
    EXPECT_FALSE(std::filesystem::exists(psw_path));
    EXPECT_EQ(ReadFile(plain_path), plain);
    EXPECT_EQ(ModifiedTime(plain_path), kSourceTime);
  }
  // Each of the nine sizes is converted twice, once in each direction, which makes 18.
  EXPECT_EQ(counters_.processedCount, 2 * static_cast<int>(std::size(sizes)));
}

TEST_F(FileConversionTest, HundredMegabyteRoundTrip) {
  const std::string path = folder_ / "large.bin";
  // 100,000,000 bytes are exactly 390,625 chunks of 256, so this file has no tail and stresses the
  // chunk loop alone.
  Bytes plain = MakeSource(path, 100'000'000, 99);
  ASSERT_EQ(Encrypt(path).outcome, FileOutcome::kProcessed);
  Bytes sealed = ReadFile(path + ".psw");
  EXPECT_EQ(testing::OracleDecodeFile(sealed, kTestHeaderKey), plain);
  sealed.clear();
  ASSERT_EQ(Decrypt(path + ".psw").outcome, FileOutcome::kProcessed);
  EXPECT_EQ(ReadFile(path), plain);
  EXPECT_EQ(ModifiedTime(path), kSourceTime);
}

TEST_F(FileConversionTest, HeaderRecordsTheInputsOfTheRun) {
  const std::string path = folder_ / "a.txt";
  MakeSource(path, 300);
  ASSERT_EQ(Encrypt(path, "pw", kMasterKey, "20270131").outcome, FileOutcome::kProcessed);
  testing::OracleHeader header =
      testing::OracleUnsealHeader(ReadFile(path + ".psw"), kTestHeaderKey);
  // The header holds the true size, not the stored one. 300 bytes are one chunk and a tail of 44,
  // and the tail takes 48 bytes in the file, so decryption needs this number to drop the last 4.
  EXPECT_EQ(header.original_size, 300);
  EXPECT_EQ(header.deadline, "20270131");
  EXPECT_EQ(header.password, "pw");
  EXPECT_EQ(header.master_key, kMasterKey);
}

TEST_F(FileConversionTest, FileMadeElsewhereOpens) {
  Bytes plain = testing::RandomBytes(1000, 5);
  const std::string path = folder_ / "foreign.PSW";
  // The upper-case extension is deliberate: it must be recognised and removed just like ".psw",
  // leaving the name "foreign".
  WriteFile(path, testing::OracleEncodeFile(plain, kTestHeaderKey, "pw", "", "99991231"));
  ASSERT_EQ(Decrypt(path, "pw").outcome, FileOutcome::kProcessed);
  EXPECT_EQ(ReadFile(folder_ / "foreign"), plain);
}

TEST_F(FileConversionTest, OutputKeepsTheSourcesPermissions) {
  const std::string path = folder_ / "private.txt";
  // The mode is set after the file exists, so the process's umask has no say in it. The .psw file
  // must not become readable to more users than its source was.
  MakeSource(path, 10);
  ::chmod(path.c_str(), 0600);
  ASSERT_EQ(Encrypt(path).outcome, FileOutcome::kProcessed);
  EXPECT_EQ(testing::ModeOf(path + ".psw") & 0777, testing::ModeAsKept(0600));
}

// ---- Progress ------------------------------------------------------------------------------

TEST_F(FileConversionTest, ProgressPositionsPerChunk) {
  // Encrypts and then decrypts a file of the given size and returns the positions seen while
  // encrypting. The recorder is emptied before each direction, since otherwise the second
  // comparison would see both sequences joined.
  auto run = [&](std::size_t size) {
    progress_.positions.clear();
    const std::string path = folder_ / ("p" + std::to_string(size));
    MakeSource(path, size);
    EXPECT_EQ(Encrypt(path).outcome, FileOutcome::kProcessed);
    std::vector<int> on_encrypt = progress_.positions;
    progress_.positions.clear();
    EXPECT_EQ(Decrypt(path + ".psw").outcome, FileOutcome::kProcessed);
    EXPECT_EQ(progress_.positions, on_encrypt) << "both directions move the bar alike";
    return on_encrypt;
  };
  // Builds step, 2 * step and so on up to last; range(1, 51) is 1, 2, ... 51.
  auto range = [](int step, int last) {
    std::vector<int> positions;
    for (int p = step; p <= last; p += step) positions.push_back(p);
    return positions;
  };
  // Only whole chunks move the bar. One byte is all tail and reports nothing, and in the 4 * 256 +
  // 7 case the four chunks already reach 100 without the tail.
  EXPECT_THAT(run(1), ElementsAre());
  EXPECT_THAT(run(512), ElementsAre(50, 100));
  EXPECT_THAT(run(4 * 256 + 7), ElementsAre(25, 50, 75, 100));
  // The step is a whole number, 100 / 3 = 33, so three chunks end at 99 and not at 100.
  EXPECT_THAT(run(3 * 256), ElementsAre(33, 66, 99));
  // Above 100 chunks a step of one percent per chunk would overrun the bar, so several chunks
  // share a step. 51 is 101 / 2 rounded up, and 84 is 250 / 3 rounded up; the bar stops well short
  // of 100.
  EXPECT_EQ(run(101 * 256), range(1, 51));
  EXPECT_EQ(run(250 * 256), range(1, 84));
}

// ---- Reading in pieces ---------------------------------------------------------------------

// The source is read in pieces of many chunks. With a 256-byte buffer every piece is one
// chunk: the chunk-by-chunk reading of the format. Larger pieces, also ones that do not
// divide the chunks evenly, give the same .psw bytes, the same bar positions and the same
// outcome when the file changes under the reader or a read comes back short.
TEST_F(FileConversionTest, ReadingInPiecesEqualsChunkByChunk) {
  // The first three are 1, 3 and 16 chunks. The first entry also serves as the reference the
  // others are compared with, so 256 has to stay in front.
  const std::size_t pieces[] = {256, 768, 4096, kWriteBufferBytes};
  struct Result {
    FileOutcome outcome;
    Bytes psw;
    std::vector<int> positions;
  };
  // Does one encryption in a folder, environment and set of counters of its own. Fault switches
  // count calls, so a shared environment would make "the first read" depend on the runs before it.
  // MakeSource uses its default seed here, so equal sizes give equal plain bytes and the .psw
  // files can be compared.
  auto encrypt = [&](std::size_t size, std::size_t piece, const Faults& faults) {
    testing::TempFolder folder;
    const std::string path = folder / "doc";
    const Bytes plain = MakeSource(path, size);
    FaultEnv env(DefaultEnv());
    env.faults() = faults;
    BatchCounters counters;
    RecordingProgress progress;
    ConversionContext context{env, kTestHeaderKey, counters, &progress, {}, piece};
    const FileReport report =
        EncryptFile(path, EncryptInputs{SecretText(kPassword), {}, kNoDeadline}, context);
    Result result{report.outcome, {}, progress.positions};
    if (report.outcome == FileOutcome::kProcessed) {
      result.psw = ReadFile(path + ".psw");
      EXPECT_EQ(testing::OracleDecodeFile(result.psw, kTestHeaderKey), plain);
    } else {
      // After a failure neither a .psw file nor a temporary one may remain beside the source.
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc"}) << "source kept, nothing else";
    }
    return result;
  };

  // Several sizes leave a last piece that is only partly filled: 101 chunks read 3 at a time are
  // 33 full pieces and 2 chunks, and 4,099 chunks read 16 at a time are 256 full pieces and 3
  // chunks.
  for (std::size_t size : {1, 255, 256, 257, 3 * 256 + 20, 101 * 256 + 9, 4099 * 256 + 1}) {
    const Result chunk_by_chunk = encrypt(size, pieces[0], {});
    for (std::size_t piece : pieces) {
      SCOPED_TRACE("size " + std::to_string(size) + ", piece " + std::to_string(piece));
      const Result result = encrypt(size, piece, {});
      EXPECT_EQ(result.outcome, FileOutcome::kProcessed);
      // The reference size is run again within this loop, so this also requires that two
      // encryptions with the same inputs give identical bytes.
      EXPECT_EQ(result.psw, chunk_by_chunk.psw);
      EXPECT_EQ(result.positions, chunk_by_chunk.positions);
    }
  }

  // The file changes after the first read, or reads come back short: each a read error in
  // both readings. 10 chunks and a tail of 20 bytes.
  struct Change {
    const char* name;
    // A pointer to a member of Faults, so that a row can say which switch to set; the loop applies
    // it with faults.*change.fault.
    FaultSwitch Faults::*fault;
    FaultSwitch when;
    // Signed number of bytes for the resize. -276 takes away the 20-byte tail and one whole chunk.
    int size_change;
  };
  const Change changes[] = {
      {"grows by a byte", &Faults::resize_source, FaultSwitch::Nth(1), 1},
      {"grows by a chunk", &Faults::resize_source, FaultSwitch::Nth(1), 256},
      {"loses its tail", &Faults::resize_source, FaultSwitch::Nth(1), -20},
      {"loses a chunk and its tail", &Faults::resize_source, FaultSwitch::Nth(1), -276},
      {"every read short", &Faults::short_read, FaultSwitch::FromNth(1), 0},
      {"every read fails", &Faults::read_error, FaultSwitch::FromNth(1), 0},
  };
  for (const Change& change : changes) {
    Faults faults;
    faults.*change.fault = change.when;
    faults.size_change = change.size_change;
    for (std::size_t piece : pieces) {
      SCOPED_TRACE(std::string(change.name) + ", piece " + std::to_string(piece));
      // The source is 2,580 bytes. With 256-byte pieces a lost chunk shows up in a later chunk
      // read; with 4,096-byte pieces all ten chunks are read before the change, and only the tail
      // read can notice it. Both must end in the same outcome.
      EXPECT_EQ(encrypt(10 * 256 + 20, piece, faults).outcome, FileOutcome::kReadError);
    }
  }
}

// ---- Decryption rules ----------------------------------------------------------------------

TEST_F(FileConversionTest, PasswordIsBoundByTheDeadlineAndTheMasterKeyIsNot) {
  // One row of the rule table: what the file records, what the user types, and on which day. The
  // password and the deadline are the same for all rows.
  struct Case {
    const char* name;
    const char* master_in_file;
    const char* typed;
    const char* today;
    FileOutcome expected;
  };
  const Case cases[] = {
      {"deadline day", "", kPassword, "20261231", FileOutcome::kProcessed},
      {"day after", "", kPassword, "20270101", FileOutcome::kExpired},
      {"master key past deadline", kMasterKey, kMasterKey, "20990101", FileOutcome::kProcessed},
      {"no master key recorded", "", "", "20261216", FileOutcome::kNotAuthorised},
      {"master key not recorded", "", kMasterKey, "20261216", FileOutcome::kNotAuthorised},
      {"letter case differs", "", "Correct horse", "20261216", FileOutcome::kNotAuthorised},
      {"longer text", kMasterKey, "correct horse!", "20261216", FileOutcome::kNotAuthorised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    const std::string path = folder / "doc.txt";
    Bytes plain = MakeSource(path, 700);
    ASSERT_EQ(Encrypt(path, kPassword, c.master_in_file, "20261231").outcome,
              FileOutcome::kProcessed);
    Bytes sealed = ReadFile(path + ".psw");
    // The deadline day itself still counts as valid, and the master key works after it. With no
    // master key recorded the header field is empty, and empty typed text must not be taken as a
    // match for it.
    EXPECT_EQ(Decrypt(path + ".psw", c.typed, c.today).outcome, c.expected);
    if (c.expected == FileOutcome::kProcessed) {
      EXPECT_EQ(ReadFile(path), plain);
    } else {
      // A refusal must leave the .psw file byte for byte as it was, so the user can try again with
      // the right text.
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.txt.psw"});
      EXPECT_EQ(ReadFile(path + ".psw"), sealed);
    }
  }
  // These are totals over the whole table: one row is expired and four are not authorised. Adding
  // a row of either kind means changing the number here.
  EXPECT_EQ(counters_.expiredCount, 1);
  EXPECT_EQ(counters_.authFailCount, 4);
}

// Three files with different passwords and contents but the same master key. Each must open with
// that key alone, and each must give back its own bytes, which the different seeds tell apart.
TEST_F(FileConversionTest, MasterKeyOpensFilesOfDifferentPasswords) {
  std::vector<Bytes> plains;
  for (int i = 0; i < 3; ++i) {
    const std::string path = folder_ / ("f" + std::to_string(i));
    plains.push_back(MakeSource(path, 100 + i, i));
    ASSERT_EQ(Encrypt(path, "pw" + std::to_string(i), kMasterKey).outcome, FileOutcome::kProcessed);
  }
  for (int i = 0; i < 3; ++i) {
    const std::string path = folder_ / ("f" + std::to_string(i));
    ASSERT_EQ(Decrypt(path + ".psw", kMasterKey).outcome, FileOutcome::kProcessed);
    EXPECT_EQ(ReadFile(path), plains[static_cast<std::size_t>(i)]);
  }
}

// ---- Failure tables: every row leaves the source as it was and no output behind ------------

struct FaultCase {
  const char* name;
  FaultSwitch Faults::*fault;
  FaultSwitch when;
  FileOutcome expected;
};

// Adds the check that the failure tables share; the fixture's own environment stays without faults
// here and is used just for preparing files.
class FileConversionFaultTest : public FileConversionTest {
 protected:
  // Runs one conversion under one fault and checks the files afterwards: the source as it
  // was, the earlier output of the same name untouched, nothing else in the folder.
  void Check(const FaultCase& c, bool decrypt, std::size_t size) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    const std::string plain_path = folder / "doc.txt";
    const std::string psw_path = plain_path + ".psw";
    Bytes plain = MakeSource(plain_path, size);
    std::string source = plain_path, output = psw_path;
    if (decrypt) {
      // This preparing step runs in the fixture's environment and counters, so it neither uses up
      // the fault's call count nor appears in the counts compared below.
      ASSERT_EQ(Encrypt(plain_path).outcome, FileOutcome::kProcessed);
      std::swap(source, output);
    }
    Bytes source_bytes = ReadFile(source);
    // Written after the preparing encryption, which has just removed the plain file of this name.
    // Its content shows later whether a failed conversion touched an output that was already
    // there.
    WriteFile(output, {'e', 'a', 'r', 'l', 'i', 'e', 'r'});

    FaultEnv env(DefaultEnv());
    env.faults().*c.fault = c.when;
    BatchCounters counters;
    ConversionContext context{env, kTestHeaderKey, counters, nullptr, {}, 4096};
    FileReport report =
        decrypt
            ? DecryptFile(source, DecryptInputs{SecretText(kPassword), "20261216"}, context)
            : EncryptFile(source, EncryptInputs{SecretText(kPassword), SecretText(""), kNoDeadline},
                          context);
    EXPECT_EQ(report.outcome, c.expected) << report.cause;
    EXPECT_FALSE(report.cause.ok());
    Bytes source_after = ReadFile(source);
    // A source the fault itself made grow keeps its first bytes.
    if (c.fault == &Faults::resize_source) source_after.resize(source_bytes.size());
    EXPECT_EQ(source_after, source_bytes);
    // This matters most for the late faults. In the durable-order trace the close, the folder
    // flush and the delete follow the rename, and even when one of those fails the earlier output
    // must be found here with its old content.
    EXPECT_EQ(ReadFile(output), Bytes({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(folder.Names().size(), 2u) << "no temporary file is left";
    BatchCounters expected;
    // Counting the expected outcome once gives the expected numbers, so a failure that is counted
    // twice, or under a second heading as well, is caught.
    expected.Count(c.expected);
    EXPECT_EQ(std::vector<int>({counters.readErrorCount, counters.writeErrorCount,
                                counters.deleteErrorCount, counters.processedCount}),
              std::vector<int>({expected.readErrorCount, expected.writeErrorCount,
                                expected.deleteErrorCount, expected.processedCount}));
  }
};

// Faults both directions share. Sizes of 3 chunks and a tail: the chunks come in one read,
// then the tail's read (decryption reads the header first). With a 4,096-byte buffer the
// chunks are buffered and the first write to the file comes at close.
const FaultCase kSharedFaults[] = {
    {"size cannot be read", &Faults::stat_path, FaultSwitch::Nth(1), FileOutcome::kReadError},
    {"source cannot be opened", &Faults::open_source, FaultSwitch::Nth(1), FileOutcome::kReadError},
    {"opened source cannot be examined", &Faults::stat_source, FaultSwitch::Nth(1),
     FileOutcome::kReadError},
    {"output cannot be opened", &Faults::create_output, FaultSwitch::FromNth(1),
     FileOutcome::kWriteError},
    {"source's access cannot be read", &Faults::read_access, FaultSwitch::Nth(1),
     FileOutcome::kReadError},
    // The temporary file would be more open than its source: it goes before a byte is written.
    {"output cannot be given the source's access", &Faults::set_access, FaultSwitch::Nth(1),
     FileOutcome::kWriteError},
    {"chunk read fails", &Faults::read_error, FaultSwitch::FromNth(2), FileOutcome::kReadError},
    {"chunk read is short", &Faults::short_read, FaultSwitch::FromNth(2), FileOutcome::kReadError},
    {"final write fails", &Faults::write, FaultSwitch::Nth(1), FileOutcome::kWriteError},
    {"flush to disk fails", &Faults::sync, FaultSwitch::Nth(1), FileOutcome::kWriteError},
    {"close fails", &Faults::close, FaultSwitch::Nth(1), FileOutcome::kWriteError},
    {"rename fails", &Faults::rename, FaultSwitch::Nth(1), FileOutcome::kWriteError},
    {"folder flush fails", &Faults::sync_folder, FaultSwitch::Nth(1), FileOutcome::kWriteError},
    {"delete fails even after the retry", &Faults::remove, FaultSwitch::Nth(1) /*set below*/,
     FileOutcome::kDeleteError},
};

TEST_F(FileConversionFaultTest, EncryptionFailuresKeepTheSource) {
  for (FaultCase c : kSharedFaults) {
    // The two numbers are the first call to fail and how many calls fail, with -1 for no end. {1,
    // 2} makes both the first delete and its retry fail; with a single failure the retry would
    // succeed and the conversion with it.
    if (c.fault == &Faults::remove) c.when = {1, 2};
    // Encryption reads no header, so its first read is already the chunk read. Starting at the
    // second call would let the chunks through and hit just the tail.
    if (c.fault == &Faults::read_error || c.fault == &Faults::short_read) c.when = {1, -1};
    Check(c, /*decrypt=*/false, 3 * 256 + 20);
  }
  // A source that grows between its size check and the tail read stays unencrypted.
  Check({"tail longer than expected", &Faults::resize_source, FaultSwitch::Nth(1),
         FileOutcome::kReadError},
        false, 3 * 256 + 20);
  // With exactly three chunks there is no tail to read, so the growth is noticed only if the end
  // of the file is still checked after the last chunk.
  Check({"source grows, no tail expected", &Faults::resize_source, FaultSwitch::Nth(1),
         FileOutcome::kReadError},
        false, 3 * 256);
  // 40 chunks overflow the 4,096-byte buffer: the first write goes out during the chunks.
  Check({"write during the chunks fails", &Faults::write, FaultSwitch::Nth(1),
         FileOutcome::kWriteError},
        false, 40 * 256);
}

TEST_F(FileConversionFaultTest, DecryptionFailuresKeepThePswFile) {
  for (FaultCase c : kSharedFaults) {
    if (c.fault == &Faults::remove) c.when = {1, 2};
    // Here the first read is the header. It has to succeed, or the row would test an unreadable
    // header instead of a failing chunk read.
    if (c.fault == &Faults::read_error || c.fault == &Faults::short_read) c.when = {2, -1};
    Check(c, /*decrypt=*/true, 3 * 256 + 20);
  }
  // 40 chunks restore 10,240 bytes, more than the 4,096-byte buffer holds, so a write is needed
  // before the conversion reaches its close.
  Check({"write during the chunks fails", &Faults::write, FaultSwitch::Nth(1),
         FileOutcome::kWriteError},
        true, 40 * 256);
}

TEST_F(FileConversionTest, SourceThatShrinksByItsTailIsNotEncrypted) {
  // The tail read finds the end of the file where the size promised 20 more bytes: a .psw
  // file made now would lack them for ever.
  const std::string path = folder_ / "shrinking.txt";
  MakeSource(path, 3 * 256 + 20);
  env_.faults().resize_source = FaultSwitch::Nth(1);  // after the chunks' read
  // Exactly the tail, so the file still ends on a chunk boundary and the chunks themselves give no
  // sign of the loss.
  env_.faults().size_change = -20;
  EXPECT_EQ(Encrypt(path).outcome, FileOutcome::kReadError);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"shrinking.txt"});
}

TEST_F(FileConversionTest, DeleteRetryGrantsTheOwnerWriteAccessOnly) {
  const std::string path = folder_ / "stubborn.txt";
  MakeSource(path, 50);
  // 0404 gives the owner no write permission and the group nothing at all, so any permission the
  // retry adds beyond the owner's becomes visible.
  ASSERT_EQ(::chmod(path.c_str(), 0404), 0);
  env_.faults().remove = FaultSwitch::Nth(1);
  EXPECT_EQ(Encrypt(path).outcome, FileOutcome::kProcessed);
  EXPECT_THAT(env_.trace(), ::testing::Contains("chmod u+rw " + path));
  EXPECT_FALSE(std::filesystem::exists(path));

  // When the retry fails too, the source stays with only u+rw added.
  const std::string kept = folder_ / "kept.txt";
  MakeSource(kept, 50);
  ASSERT_EQ(::chmod(kept.c_str(), 0404), 0);
  // Calls are counted over the life of env_, and the first half of the test has already made some
  // deletes. Starting at the next call and failing two covers the delete and its retry for this
  // file.
  env_.faults().remove = FaultSwitch{env_.calls(FaultOperation::kRemove) + 1, 2};
  EXPECT_EQ(Encrypt(kept).outcome, FileOutcome::kDeleteError);
  // 0404 with read and write added for the owner is 0604; group and others must be as before.
  EXPECT_EQ(testing::ModeOf(kept) & 0777, testing::ModeAsKept(0604));
  EXPECT_FALSE(std::filesystem::exists(kept + ".psw"));
}

TEST_F(FileConversionTest, RulesThatPassFilesOverCountNothing) {
  const std::string empty = folder_ / "empty.txt";
  WriteFile(empty, {});
  // The skip rule has to ignore letter case and also match a longer name that starts with the
  // listed one.
  const std::string on_skip_list = folder_ / "MASTER.KEY.backup";
  MakeSource(on_skip_list, 10);
  std::filesystem::create_directory(folder_ / "master.key");
  // A plain name inside a folder whose name is on the list: the rule looks at the folders in the
  // path as well as at the file's own name.
  const std::string inside_skipped_folder = folder_ / "master.key/notes.txt";
  MakeSource(inside_skipped_folder, 10);

  EXPECT_EQ(Encrypt(empty).outcome, FileOutcome::kPassedOver);
  EXPECT_EQ(Encrypt(on_skip_list).outcome, FileOutcome::kPassedOver);
  EXPECT_EQ(Encrypt(inside_skipped_folder).outcome, FileOutcome::kPassedOver);
  WriteFile(folder_ / "empty.psw", {});
  EXPECT_EQ(Decrypt(folder_ / "empty.psw").outcome, FileOutcome::kPassedOver);
  EXPECT_EQ(Counts(), std::vector<int>(6, 0));
  // Names() shows the top level of the folder, so notes.txt does not appear and its own check is
  // the outcome above.
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"MASTER.KEY.backup", "empty.psw",
                                                       "empty.txt", "master.key"}));
}

// A file with a second name is converted under neither: the other name would keep the plain
// text (encrypting) or the .psw file (decrypting). Nothing is written, every name stays.
TEST_F(FileConversionTest, AFileWithOtherNamesIsLeftAloneInBothDirections) {
  const std::string name = folder_ / "pay.txt";
  const Bytes plain = MakeSource(name, 600);
  std::filesystem::create_hard_link(name, folder_ / "backup of pay.txt");

  FileReport encrypted = Encrypt(name);
  EXPECT_EQ(encrypted.outcome, FileOutcome::kReadError);
  EXPECT_EQ(encrypted.cause.code, FileCause::kOtherNamesEncrypting) << encrypted.cause;
  // The count includes the name being converted: the file and one hard link make 2, and the .psw
  // file with two links makes 3 below.
  EXPECT_EQ(encrypted.cause.count, 2u);
  EXPECT_EQ(ReadFile(name), plain);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"backup of pay.txt", "pay.txt"}));

  // A .psw file with three names.
  std::filesystem::remove(folder_ / "backup of pay.txt");
  ASSERT_EQ(Encrypt(name).outcome, FileOutcome::kProcessed);
  const Bytes sealed = ReadFile(name + ".psw");
  std::filesystem::create_hard_link(name + ".psw", folder_ / "backup.psw");
  std::filesystem::create_hard_link(name + ".psw", folder_ / "copy.psw");
  FileReport decrypted = Decrypt(name + ".psw");
  EXPECT_EQ(decrypted.outcome, FileOutcome::kReadError);
  EXPECT_EQ(decrypted.cause.code, FileCause::kOtherNamesDecrypting) << decrypted.cause;
  EXPECT_EQ(decrypted.cause.count, 3u);
  EXPECT_EQ(ReadFile(name + ".psw"), sealed);
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"backup.psw", "copy.psw", "pay.txt.psw"}));
  EXPECT_EQ(Counts(), (std::vector<int>{1, 0, 0, 2, 0, 0}));
}

TEST_F(FileConversionTest, TheRunningProgramIsNeverEncrypted) {
  const std::string program = folder_ / "kestrune-cli";
  // The file is given 10 bytes because an empty one would be passed over anyway, whatever the
  // program rule did.
  MakeSource(program, 10);
  ConversionContext context = Context();
  context.program_path = program;
  // Also when the path spells it another way (posix_links_test.cc and windows_env_test.cc try
  // the system's own other spellings).
  for (const std::string& spelling : {program, folder_ / "./kestrune-cli"}) {
    FileReport report = EncryptFile(
        spelling, EncryptInputs{SecretText("pw"), SecretText(""), kNoDeadline}, context);
    EXPECT_EQ(report.outcome, FileOutcome::kPassedOver) << spelling;
  }
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"kestrune-cli"}));
}

TEST_F(FileConversionTest, UnusableHeadersAreRefusedUncounted) {
  struct Case {
    const char* name;
    Bytes file;
  };
  // Builds a correctly sealed header with any size in it, followed by one chunk of zeros: 336
  // bytes in all. The key and layout are right, so just the size can cause the refusal; 10,000
  // plain bytes would need a far longer file.
  auto sealed_with_size = [](std::int64_t size) {
    SealedHeader header =
        SealHeader(MakeFileHeader(size, kNoDeadline, kPassword, ""), kTestHeaderKey);
    Bytes file(header.begin(), header.end());
    file.resize(80 + 256, 0);
    return file;
  };
  const Case cases[] = {
      {"shorter than a header", Bytes(50, 1)},
      {"sealed under another header key",
       testing::OracleEncodeFile(Bytes(300, 7), kOtherHeaderKey, kPassword, "", "99991231")},
      {"larger size than the file holds", sealed_with_size(10'000)},
      // Sizes no encryption writes: refused rather than restored as an empty or broken file.
      {"size zero", sealed_with_size(0)},
      {"negative size", sealed_with_size(-5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    const std::string path = folder / "x.psw";
    WriteFile(path, c.file);
    FileReport report = Decrypt(path);
    EXPECT_EQ(report.outcome, FileOutcome::kNotProtected);
    // The outcome is a failure for the caller, yet it belongs to none of the six counters, as the
    // check after the loop confirms.
    EXPECT_TRUE(report.IsFailure());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"x.psw"});
    EXPECT_EQ(ReadFile(path), c.file);
  }
  EXPECT_EQ(Counts(), std::vector<int>(6, 0));
}

TEST_F(FileConversionTest, DamagedBodiesAreReadErrorsAndKeepThePswFile) {
  struct Case {
    const char* name;
    std::size_t plain_size;
    std::size_t keep_bytes;  // the .psw file cut to this size; 0: not cut
    std::size_t add_bytes;   // bytes appended after the last chunk
    FileOutcome expected;
  };
  const Case cases[] = {
      // Ends right after its last whole chunk although the header records a tail: restoring
      // it would lose the last bytes.
      {"tail missing", 300, 80 + 256, 0, FileOutcome::kReadError},
      {"cut inside the tail", 300, 80 + 256 + 20, 0, FileOutcome::kReadError},
      {"cut inside the last chunk", 512, 80 + 256 + 200, 0, FileOutcome::kReadError},
      // No tail recorded, yet bytes follow the last chunk.
      {"bytes after the last chunk", 512, 0, 16, FileOutcome::kWriteError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    const std::string path = folder / "d.bin";
    MakeSource(path, c.plain_size);
    ASSERT_EQ(Encrypt(path).outcome, FileOutcome::kProcessed);
    Bytes file = ReadFile(path + ".psw");
    // The cut comes first and the appended bytes second. A 300-byte source makes a .psw file of 80
    // + 256 + 48 = 384 bytes, so keeping 336 removes exactly the tail, and keeping 356 leaves 20
    // of its 48 bytes.
    if (c.keep_bytes > 0) file.resize(c.keep_bytes);
    file.resize(file.size() + c.add_bytes, 0x33);
    WriteFile(path + ".psw", file);
    EXPECT_EQ(Decrypt(path + ".psw").outcome, c.expected);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"d.bin.psw"});
  }
}

TEST_F(FileConversionTest, HeaderTextFieldsAreReadWithinTheirBytes) {
  // A foreign header whose password field has no zero byte: the password is its 32 bytes,
  // never those bytes followed by the master key field.
  const std::string password(32, 'A');
  Bytes raw(80, 0);
  // Fills in the 80-byte header by hand: the size from byte 0, lowest byte first, the deadline
  // from byte 8, the password from byte 16 and the master key from byte 48. The password takes up
  // all 32 bytes of its field, so no zero separates it from the next one.
  raw[0] = 20;
  std::copy_n("99991231", 8, raw.begin() + 8);
  std::fill(raw.begin() + 16, raw.begin() + 48, 'A');
  std::copy_n("XYZ", 3, raw.begin() + 48);
  // The recorded size is 20, but the body is 32 bytes, because 20 is rounded up to two cipher
  // blocks of 16.
  const Bytes plain = testing::RandomBytes(32, 3);
  Bytes body = testing::OracleCipher(true, password, plain);
  Bytes file = testing::OracleCipher(true, kTestHeaderKey, raw);
  file.insert(file.end(), body.begin(), body.end());

  const std::string path = folder_ / "f.psw";
  WriteFile(path, file);
  // This is the text that a read running past the field would produce. It is tried first because
  // the right password removes the .psw file.
  EXPECT_EQ(Decrypt(path, password + "XYZ").outcome, FileOutcome::kNotAuthorised);
  EXPECT_EQ(Decrypt(path, password).outcome, FileOutcome::kProcessed);
  // The 12 bytes after the recorded size are filling and must not reach the restored file.
  EXPECT_EQ(ReadFile(folder_ / "f"), Bytes(plain.begin(), plain.begin() + 20));
}

TEST_F(FileConversionTest, OverlongPasswordIsRefusedBeforeAnyFileIsTouched) {
  const std::string path = folder_ / "a.txt";
  Bytes plain = MakeSource(path, 100);
  // The password field has 32 bytes and one is kept for the closing zero, so 31 characters is the
  // longest password that can be written. The last line of the test checks that 31 still works.
  FileReport report = Encrypt(path, std::string(32, 'p'));
  EXPECT_EQ(report.outcome, FileOutcome::kRefused);
  EXPECT_EQ(ReadFile(path), plain);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"a.txt"});
  // Must stand before the accepted encryption below, which opens the source and raises this count.
  EXPECT_EQ(env_.calls(FaultOperation::kOpenSource), 0);
  EXPECT_EQ(Encrypt(path, std::string(31, 'p')).outcome, FileOutcome::kProcessed);
}

TEST_F(FileConversionTest, PathsTooLongForTheFormatAreLeftAlone) {
  // Folders of 200 bytes each: the file's path is 1,021 bytes, its .psw name 1,025.
  std::string folder = folder_.path().string();
  // Adds folders of 201 bytes, separator included, while at least 10 bytes stay free for the file
  // name. From a 20-byte start it stops at 824, and the name then gets 1021 - 824 - 1 = 196 bytes,
  // short enough for the usual limit of 255 on a single name.
  while (folder.size() + 201 + 10 < 1021) {
    folder += "/" + std::string(200, 'd');
    std::filesystem::create_directory(folder);
  }
  std::string name(1021 - folder.size() - 1, 'n');
  const std::string path = folder + "/" + name;
  ASSERT_EQ(path.size(), 1021u);
  Bytes plain = MakeSource(path, 10);
  // Unlike a file passed over by a rule, this one is reported and counted as a read error, so the
  // user learns that it is still plain.
  EXPECT_EQ(Encrypt(path).outcome, FileOutcome::kReadError);
  EXPECT_EQ(ReadFile(path), plain);
  EXPECT_FALSE(std::filesystem::exists(path + ".psw"));
  EXPECT_EQ(counters_.readErrorCount, 1);
}

TEST_F(FileConversionTest, EarlierOutputIsReplacedOnlyOnSuccess) {
  const std::string path = folder_ / "a.txt";
  Bytes plain = MakeSource(path, 100);
  // The old output is also made read-only. Renaming over a file needs write access to the folder
  // and not to the file, so this must not stop the replacement.
  WriteFile(path + ".psw", {1, 2, 3});
  ::chmod((path + ".psw").c_str(), 0444);
  ASSERT_EQ(Encrypt(path).outcome, FileOutcome::kProcessed);
  EXPECT_EQ(testing::OracleDecodeFile(ReadFile(path + ".psw"), kTestHeaderKey), plain);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"a.txt.psw"});
}

TEST_F(FileConversionTest, DurableOrderBeforeTheSourceGoes) {
  const std::string path = folder_ / "a.txt";
  MakeSource(path, 1000);
  ASSERT_EQ(Encrypt(path).outcome, FileOutcome::kProcessed);
  std::vector<std::string> trace = env_.trace();
  // An exact count, so an extra or missing step fails here, and the indexing below stays within
  // the list.
  ASSERT_EQ(trace.size(), 7u);
  EXPECT_TRUE(trace[0].starts_with("create "));
  // The source's access comes at once, before the first byte.
  EXPECT_EQ(trace[1], "access " + trace[0].substr(7));
  EXPECT_TRUE(trace[2].starts_with("sync "));
  // The temporary stays open (its lock held) until it has been renamed.
  EXPECT_TRUE(trace[3].ends_with("-> " + path + ".psw"));
  EXPECT_TRUE(trace[4].starts_with("close "));
  // The folder flush makes the new name durable, as the sync before the rename did for the bytes.
  // The source may go only after both; otherwise a power cut could leave neither file.
  EXPECT_TRUE(trace[5].starts_with("sync-folder "));
  EXPECT_EQ(trace[6], "remove " + path);
}

TEST_F(FileConversionTest, EachFileHasItsOwnWriterAcrossThreads) {
  // Two conversions at once never mix their bytes.
  std::vector<Bytes> plains;
  for (int i = 0; i < 2; ++i) plains.push_back(MakeSource(folder_ / std::to_string(i), 300'000, i));
  // Despite its name, it encrypts and decrypts the same file five times, each round starting from
  // the plain file the last one restored. Both threads use env_, but each has its own counters and
  // context, and no progress is reported.
  auto encrypt = [&](int i) {
    BatchCounters counters;
    // A buffer of 1,000 bytes is not a multiple of the 256-byte chunk, and it is small enough for
    // 300,000 bytes to need many reads and writes, which gives the two threads many chances to
    // interleave.
    ConversionContext context{env_, kTestHeaderKey, counters, nullptr, {}, 1000};
    for (int round = 0; round < 5; ++round) {
      std::string path = folder_ / std::to_string(i);
      EXPECT_EQ(
          EncryptFile(path, EncryptInputs{SecretText("p" + std::to_string(i)), {}, "99991231"},
                      context)
              .outcome,
          FileOutcome::kProcessed);
      EXPECT_EQ(DecryptFile(path + ".psw",
                            DecryptInputs{SecretText("p" + std::to_string(i)), "20260101"}, context)
                    .outcome,
                FileOutcome::kProcessed);
    }
  };
  std::thread first(encrypt, 0);
  std::thread second(encrypt, 1);
  // Both threads must have finished before the files are compared, and before the fixture they
  // refer to is destroyed.
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(ReadFile(folder_ / std::to_string(i)), plains[static_cast<std::size_t>(i)]);
}

}  // namespace
}  // namespace kestrune
