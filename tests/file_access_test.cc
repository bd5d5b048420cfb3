// An output is never readable by anyone who could not read its source: conversions on the real
// file system, in folders whose default access list grants another user read access, with the
// lists set by setfacl, read back by getfacl, and a real other user (nobody) trying to read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_conversion.h"
#include "tests/support/cli_process.h"
#include "tests/support/fault_env.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_keys.h"
#include "tests/support/writer_files.h"

namespace kestrune {
namespace {

using testing::kTestHeaderKey;

constexpr std::uint32_t kNobody = 65534;  // also the id of its group, nogroup
constexpr std::uint32_t kDaemon = 1;
constexpr char kPassword[] = "correct horse";

// Runs a command line through the shell and returns its standard output; a failure fails the
// test. The paths given to it never hold a quote.
std::string Shell(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, got);
  }
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return out;
}

// The file's whole access (owner, group and other bits, named entries, mask) as getfacl shows
// it: numeric ids, no header, no effective-rights comments.
std::string AccessOf(const std::string& path) { return Shell("getfacl -cpnE -- '" + path + "'"); }

void SetAccessList(const std::string& arguments, const std::string& path) {
  Shell("setfacl " + arguments + " -- '" + path + "'");
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// True when `user`, with no group but its own, can read the file: head run as that user.
bool ReadableBy(std::uint32_t user, const std::string& path) {
  testing::TempFolder capture;
  testing::CliProcessOptions options;
  options.args = {"-c", "1", "--", path};
  options.run_as_user = user;
  options.capture_folder = capture.path().string();
  return testing::CliProcess("/usr/bin/head", options).Wait() == 0;
}

class FileAccessTest : public ::testing::Test {
 protected:
  // nobody and daemon may pass through the folder (and list nothing in it). Giving files to
  // other users and groups, and running programs as them, takes root.
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away and run as nobody";
    SetAccessList("-m u:65534:x,u:1:x", folder_.path().string());
  }

  // Files made in the folder from now on get an entry granting `user` read access.
  void FolderGrantsReadTo(std::uint32_t user) {
    SetAccessList("-m d:u:" + std::to_string(user) + ":r", folder_.path().string());
  }

  // A plain file with `mode` and the group `group`, without the list the folder's default gave
  // it, then with `entries` (setfacl -m) when there are any.
  std::string MakeSource(const std::string& name, std::uint32_t mode, std::uint32_t group = 0,
                         const std::string& entries = "") {
    const std::string path = folder_ / name;
    testing::WriteFile(path, testing::RandomBytes(3 * 256 + 20, 7));
    SetAccessList("-b", path);
    EXPECT_EQ(::chown(path.c_str(), 0, group), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    if (!entries.empty()) SetAccessList("-m " + entries, path);
    return path;
  }

  // Converts through the engine in pieces of one chunk, so bytes reach the temporary file from
  // the first chunk on; after every read each temporary file must already have `access` and be
  // unreadable by nobody when `nobody_reads` is false.
  FileOutcome Convert(const std::string& path, bool decrypt, const std::string& access,
                      bool nobody_reads) {
    FaultEnv env(DefaultEnv());
    int temporaries_seen = 0;
    env.faults().after_read = [&](const std::string&) {
      for (const std::string& name : testing::WriterFileNames(folder_)) {
        ++temporaries_seen;
        EXPECT_EQ(AccessOf(folder_ / name), access) << "while it is written";
        EXPECT_EQ(ReadableBy(kNobody, folder_ / name), nobody_reads) << "while it is written";
      }
    };
    BatchCounters counters;
    ConversionContext context{env, kTestHeaderKey, counters, nullptr, {}, 256};
    const FileReport report =
        decrypt ? DecryptFile(path, DecryptInputs{SecretText(kPassword), "20261216"}, context)
                : EncryptFile(path, EncryptInputs{SecretText(kPassword), {}, kNoDeadline}, context);
    EXPECT_GT(temporaries_seen, 0);
    EXPECT_TRUE(report.cause.ok()) << report.cause;
    return report.outcome;
  }

  testing::TempFolder folder_;
};

// The folder's default list is the widening: a file made there with group read access gets
// the entry for nobody. A source readable by its owner alone, or by its owner and its group
// (root, which nobody is not in), gives outputs in both directions that nobody cannot read, with
// the source's bits and group and no list.
TEST_F(FileAccessTest, SourceWithoutAListGivesAnOutputTheFoldersDefaultDoesNotWiden) {
  FolderGrantsReadTo(kNobody);
  const std::string made_here = folder_ / "made-here";
  const int fd = ::open(made_here.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0640);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "x", 1), 1);
  ::close(fd);
  ASSERT_TRUE(ReadableBy(kNobody, made_here)) << "the folder's default grants nobody read";

  for (std::uint32_t mode : {0600u, 0640u}) {
    SCOPED_TRACE(mode);
    const std::string plain = MakeSource("doc" + std::to_string(mode), mode);
    const std::string access = AccessOf(plain);
    ASSERT_EQ(access.find("65534"), std::string::npos) << access;
    ASSERT_FALSE(ReadableBy(kNobody, plain));

    ASSERT_EQ(Convert(plain, /*decrypt=*/false, access, false), FileOutcome::kProcessed);
    EXPECT_EQ(AccessOf(plain + ".psw"), access);
    EXPECT_EQ(StatOf(plain + ".psw").st_mode & 07777, mode);
    EXPECT_FALSE(ReadableBy(kNobody, plain + ".psw"));

    ASSERT_EQ(Convert(plain + ".psw", /*decrypt=*/true, access, false), FileOutcome::kProcessed);
    EXPECT_EQ(AccessOf(plain), access);
    EXPECT_FALSE(ReadableBy(kNobody, plain));
  }
}

// A source's own list and group go to its outputs as they are, whatever the folder's default
// grants (daemon here); only write access for others is taken away, as from the bits.
TEST_F(FileAccessTest, SourcesListAndGroupGoToTheOutput) {
  FolderGrantsReadTo(kDaemon);
  struct Case {
    const char* name;
    std::uint32_t mode;
    std::uint32_t group;
    const char* entries;
    bool nobody_reads;
  };
  const Case cases[] = {
      {"a named user", 0600, 0, "u:65534:r", true},
      {"a named group, the file's group users", 0640, 100, "g:65534:r,g:0:rw", true},
      {"group nogroup with read access", 0640, kNobody, "", true},
      {"a named user without access, others may write", 0646, 0, "u:65534:-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plain = MakeSource("doc", c.mode, c.group, c.entries);
    const std::string access = AccessOf(plain);
    std::string output_access = access;
    if (const std::size_t at = output_access.find("other::rw-"); at != std::string::npos) {
      output_access.replace(at, 10, "other::r--");
    }
    ASSERT_EQ(ReadableBy(kNobody, plain), c.nobody_reads);

    ASSERT_EQ(Convert(plain, false, output_access, c.nobody_reads), FileOutcome::kProcessed);
    EXPECT_EQ(AccessOf(plain + ".psw"), output_access);
    EXPECT_EQ(StatOf(plain + ".psw").st_gid, c.group);
    EXPECT_EQ(ReadableBy(kNobody, plain + ".psw"), c.nobody_reads);

    ASSERT_EQ(Convert(plain + ".psw", true, output_access, c.nobody_reads),
              FileOutcome::kProcessed);
    EXPECT_EQ(AccessOf(plain), output_access);
    EXPECT_EQ(StatOf(plain).st_gid, c.group);
    ASSERT_EQ(::unlink(plain.c_str()), 0);
  }
}

class FileAccessCliTest : public FileAccessTest {
 protected:
  void SetUp() override {
    FileAccessTest::SetUp();
    if (IsSkipped()) return;
    ::chmod(outside_.path().c_str(), 0755);
    testing::WriteText(pw_, kPassword);
    ::chmod(pw_.c_str(), 0644);
    std::filesystem::create_directory(data_);
    ::chown(data_.c_str(), kNobody, kNobody);
  }

  // The real kestrune-cli over `paths`, as root or as `user`; its exit status.
  int RunCli(const std::string& command, const std::vector<std::string>& paths,
             std::optional<std::uint32_t> user = {}) {
    testing::CliProcessOptions options;
    options.args = {command, "--password-file", pw_, "--"};
    options.environment = {
        {"KESTRUNE_HEADER_KEY", kTestHeaderKey}, {"XDG_DATA_HOME", data_}, {"ProgramData", ""}};
    options.run_as_user = user;
    options.capture_folder = capture_.path().string();
    options.args.insert(options.args.end(), paths.begin(), paths.end());
    testing::CliProcess cli(testing::CliProgramPath(), options);
    const int status = cli.Wait();
    EXPECT_EQ(status, 0) << command << ": " << cli.err();
    return status;
  }

  testing::TempFolder outside_;  // the password and the data folder, readable by nobody
  testing::TempFolder capture_;
  const std::string pw_ = outside_ / "pw";
  const std::string data_ = outside_ / "data";
};

TEST_F(FileAccessCliTest, TheRealProgramGivesOutputsTheirSourcesAccess) {
  FolderGrantsReadTo(kNobody);
  const std::string owner_only = MakeSource("owner-only", 0600);
  const std::string listed = MakeSource("listed", 0640, 0, "u:1:r");
  const std::string owner_only_access = AccessOf(owner_only);
  const std::string listed_access = AccessOf(listed);

  ASSERT_EQ(RunCli("encrypt", {folder_.path().string()}), 0);
  EXPECT_EQ(AccessOf(owner_only + ".psw"), owner_only_access);
  EXPECT_EQ(AccessOf(listed + ".psw"), listed_access);
  EXPECT_FALSE(ReadableBy(kNobody, owner_only + ".psw"));
  EXPECT_FALSE(ReadableBy(kNobody, listed + ".psw"));
  EXPECT_TRUE(ReadableBy(kDaemon, listed + ".psw"));

  ASSERT_EQ(RunCli("decrypt", {folder_.path().string()}), 0);
  EXPECT_EQ(AccessOf(owner_only), owner_only_access);
  EXPECT_EQ(AccessOf(listed), listed_access);
  EXPECT_FALSE(ReadableBy(kNobody, listed));
}

// A user outside the source's group cannot give the output that group: the output keeps the
// user's own group, which gets nothing (nor do the folder default's named entries, through the
// mask), rather than what the source gave its group.
TEST_F(FileAccessCliTest, AGroupTheUserIsNotInLeavesTheGroupClassEmpty) {
  const std::string own = folder_ / "nobodys";
  std::filesystem::create_directory(own);
  ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
  SetAccessList("-m d:u:1:r", own);
  const std::string plain = own + "/doc";
  testing::WriteFile(plain, testing::RandomBytes(1000, 3));
  SetAccessList("-b", plain);
  ASSERT_EQ(::chown(plain.c_str(), kNobody, 0), 0);
  ASSERT_EQ(::chmod(plain.c_str(), 0640), 0);

  ASSERT_EQ(RunCli("encrypt", {plain}, kNobody), 0);
  const struct stat output = StatOf(plain + ".psw");
  EXPECT_EQ(output.st_uid, kNobody);
  EXPECT_EQ(output.st_gid, kNobody);
  EXPECT_EQ(output.st_mode & 07777, 0600u);
  EXPECT_EQ(AccessOf(plain + ".psw"), "user::rw-\ngroup::---\nother::---\n\n");
  EXPECT_FALSE(ReadableBy(kDaemon, plain + ".psw"));
}

}  // namespace
}  // namespace kestrune
